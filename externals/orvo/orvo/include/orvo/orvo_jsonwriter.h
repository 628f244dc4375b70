#pragma once
// Streaming JSON writer into a narrow UTF-8 text, compact (indent 0) or indented.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "orvo/orvo_string.h"

namespace orvo {

class JsonWriter
{
public:
    /// bareKeys: keys of letters, digits and "_" that do not start with a digit and are no
    /// keyword are written unquoted. identifiers: keys and text values that are identifiers of the extended dialect
    /// (other than "true", "false" and "null") are written unquoted, and with an indent no commas
    /// are written.
    explicit JsonWriter(std::string& out, unsigned indent = 0, bool bareKeys = false, bool identifiers = false);

    void beginObject();
    void beginObject(std::string_view key);
    void endObject();
    void beginArray();
    void beginArray(std::string_view key);
    void endArray();
    void putKey(std::string_view key);

    /// An empty text writes nothing at all, not even the key.
    void putText(std::string_view key, std::string_view text);
    void putText(std::string_view key, const String& text);
    void putText(std::string_view key, const char* text)
    {
        putText(key, std::string_view(text));
    }
    void putDouble(std::string_view key, double value);
    void putInteger(std::string_view key, std::int64_t value);

    // Array elements.
    void putText(std::string_view text);
    void putDouble(double value);
    void putInteger(std::int64_t value);

    /// The shortest text that reads back as the same double, with at least one digit after the
    /// point or an exponent (1 gives 1.0); NaN and infinities raise JsonInvalidNumber.
    static std::string FormatDouble(double value);

private:
    void separator(bool lineFollows);
    void indentation();
    void beginValue(bool lineFollows);
    void writeQuoted(std::string_view text);
    void writeText(std::string_view text);
    void close(char bracket);

    std::string& m_out;
    unsigned m_indent;
    bool m_bareKeys;
    bool m_identifiers;
    bool m_keyPending = false;
    std::vector<bool> m_written{false};
};

} // namespace orvo
