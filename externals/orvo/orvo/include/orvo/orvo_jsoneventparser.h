#pragma once
// The plain JSON reader: a character-at-a-time state machine that reports structure through a
// callback, drivers that feed it text and track the position, and the Variant builders.
// Beyond strict JSON it accepts unquoted keys, "//" and "/* */" comments, "0x" integers, a
// fraction without digits ("1.") and a trailing comma in objects. Nesting deeper than 64 levels is
// refused, and so are a NUL inside the text and anything after the closing one.

#include <cstddef>
#include <cstdint>
#include <string>

#include "orvo/orvo_string.h"
#include "orvo/orvo_variant.h"

namespace orvo {

enum class JsonEvent : int { BeginObject = 0, EndObject = 1, BeginArray = 2, EndArray = 3, Key = 4, Value = 5, None = 6 };

enum class JsonValueKind : int { None = 0, String = 1, Number = 2, True = 3, False = 4, Null = 5 };

class JsonEventParser
{
public:
    using Callback = void (*)(JsonEvent event, JsonEventParser& parser);
    static constexpr int MaxDepth = 64;

    explicit JsonEventParser(Callback callback = nullptr, void* user = nullptr);

    void init();
    /// 0 to go on; non-zero when the character is refused, and for every character after that.
    int feed(char ch);

    bool failed() const
    {
        return m_error;
    }
    /// Lets a callback refuse the document.
    void fail()
    {
        m_error = true;
    }
    int depth() const
    {
        return m_depth;
    }
    /// The string, number or key of the current event, as UTF-8 bytes.
    const std::string& text() const
    {
        return m_text;
    }
    JsonValueKind valueKind() const
    {
        return m_kind;
    }
    void* user() const
    {
        return m_user;
    }
    void setCallback(Callback callback, void* user)
    {
        m_callback = callback;
        m_user = user;
    }
    /// Bytes beyond the limit are dropped from text() without error (0: no limit).
    void setTextLimit(std::size_t limit)
    {
        m_textLimit = limit;
    }
    /// Whether the parser stands between values, where a document may end.
    bool atRest() const;

    // Position of the current character, kept by the driver.
    std::size_t offset = 0;
    int line = 1;
    int column = 0;

private:
    friend JsonParseResult JsonParseText(JsonEventParser& parser, const char* text, std::size_t size);
    /// How many bytes from text change nothing but the kept text (string bodies, digits, blanks,
    /// line comments); those are taken in one go, without events.
    std::size_t takeRun(const char* text, std::size_t size);
    int step(char ch);
    int delimiter(char ch);
    int startValue(char ch);
    int escape(char ch, int back);
    int open(bool array);
    int close(bool array);
    int endScalar(JsonValueKind kind, char ch);
    int keyword(char ch, char expected, int next);
    void keep(char ch);
    void appendUnit(std::uint32_t unit);
    void emit(JsonEvent event);
    int refuse()
    {
        m_error = true;
        return 1;
    }

    Callback m_callback = nullptr;
    void* m_user = nullptr;
    int m_state = 0;
    std::uint16_t m_depth = 0;
    std::uint64_t m_arrays = 0;
    bool m_error = false;
    bool m_unquotedKey = false;
    int m_escapeCount = 0;
    std::uint16_t m_escapeValue = 0;
    std::uint16_t m_highSurrogate = 0;
    std::size_t m_highSurrogateEnd = 0;
    int m_comment = 0;
    bool m_ended = false; ///< the closing NUL was fed
    JsonValueKind m_kind = JsonValueKind::None;
    std::string m_text;
    std::size_t m_textLimit = 0;
};

/// Feeds the bytes, then a closing NUL; result 1 when a byte is refused, the document is not
/// complete or nesting is still open. The position is that of the refused byte, or of the end.
JsonParseResult JsonParseText(JsonEventParser& parser, const char* text, std::size_t size);
/// The text is fed as UTF-8.
JsonParseResult JsonParseText(JsonEventParser& parser, const String& text);

/// Builds the Variant of a document: integers as UInt64, Int or Int64, fractions as Double.
JsonParseResult JsonReadVariant(const char* text, std::size_t size, Variant& target);
/// As JsonReadVariant, with every number as Double.
JsonParseResult JsonReadVariantDoubles(const char* text, std::size_t size, Variant& target);

/// The length of the JSON object or array at the start of the buffer; 0 when it does not end
/// there or is malformed.
std::size_t JsonFindExtent(const std::uint8_t* data, std::size_t size);

} // namespace orvo
