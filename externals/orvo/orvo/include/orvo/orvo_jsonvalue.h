#pragma once
// A small JSON document tree of UTF-8 texts, read with the extended JSON reader and written in a
// compact or an indented form.

#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "orvo/orvo_parsers_errors.h"

namespace orvo {

namespace parsers {
class SourceFiles;
}

class JsonException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// A value used as an object or an array while it is not one.
class JsonInvalidType : public JsonException
{
public:
    JsonInvalidType() : JsonException("JsonInvalidType") {}
};

/// A kind number outside 0 to 6.
class JsonUnhandledType : public JsonException
{
public:
    JsonUnhandledType() : JsonException("JsonUnhandledType") {}
};

/// The document builder met a token that is not a value.
class JsonUnhandledValueType : public JsonException
{
public:
    JsonUnhandledValueType() : JsonException("JsonUnhandledValueType") {}
};

/// A writer met a double that JSON has no text for (NaN or an infinity).
class JsonInvalidNumber : public JsonException
{
public:
    JsonInvalidNumber() : JsonException("JsonInvalidNumber") {}
};

class JsonValue;
struct JsonMember;
using JsonArray = std::vector<JsonValue>;

/// The members of an object in document order; duplicate keys all stay.
class JsonObject : public std::vector<JsonMember>
{
public:
    using std::vector<JsonMember>::operator[];
    /// The value of the first member with this key, or nullptr.
    const JsonValue* find(std::string_view key) const;
    JsonValue* find(std::string_view key);
    /// The first member's value; a Null member is appended when there is none.
    JsonValue& operator[](std::string_view key);
    /// The first member's text when its value is a String.
    std::optional<std::string> findString(std::string_view key) const;
};

class JsonValue
{
public:
    enum Kind : std::uint8_t
    {
        Undefined = 0,
        Null = 1,
        Boolean = 2,
        Number = 3,
        String = 4,
        Array = 5,
        Object = 6
    };
    enum NumberKind : std::uint8_t
    {
        Double = 0,
        Signed = 1,
        Unsigned = 2
    };

    JsonValue() noexcept {}
    /// An empty value of that kind; other numbers raise JsonUnhandledType.
    explicit JsonValue(int kind);
    JsonValue(const JsonValue& other);
    JsonValue(JsonValue&& other) noexcept
    {
        moveFrom(other);
    }
    JsonValue& operator=(const JsonValue& other);
    JsonValue& operator=(JsonValue&& other) noexcept;
    ~JsonValue()
    {
        if (m_kind > String || (m_kind == String && m_textSize == HeapText))
            destroy();
    }

    Kind kind() const
    {
        return m_kind;
    }
    NumberKind numberKind() const
    {
        return m_numberKind;
    }
    /// The source position of the token the value was read from; 0 for values made by code.
    std::uint32_t position() const
    {
        return m_position;
    }
    void setPosition(std::uint32_t position)
    {
        m_position = position;
    }

    void setNull();
    void setBool(bool value);
    void setDouble(double value);
    void setInt(std::int64_t value);
    void setUInt(std::uint64_t value);
    void setString(std::string_view text);

    // Payload accessors; they raise JsonInvalidType on another kind.
    bool boolValue() const;
    double doubleValue() const;
    std::int64_t intValue() const;
    std::uint64_t uintValue() const;
    std::string_view stringValue() const;
    /// The stored Boolean, valid while the value is neither changed nor moved; null for another kind.
    const bool* boolPointer() const
    {
        return m_kind == Boolean ? &m_bool : nullptr;
    }

    JsonArray& asArray();
    const JsonArray& asArray() const;
    JsonObject& asObject();
    const JsonObject& asObject() const;
    /// Turns a non-object into an empty object first.
    JsonObject& makeObject();

    bool operator==(const JsonValue& other) const;

    std::string toText() const;
    /// Doubles are written so that they read back bit for bit (2.0 as "2.0"); NaN and infinities
    /// raise JsonInvalidNumber.
    std::string toString() const;
    std::string toStyledString() const;
    static std::string toString(const JsonObject& members);
    static std::string toStyledString(const JsonObject& members);

    /// Reads a document; reader errors raise the parser exceptions and leave the value unchanged.
    parsers::ErrorRecord parse(std::string_view text);
    parsers::ErrorRecord parse(parsers::SourceFiles& source);
    /// As parse, and code 3010 (value unchanged) when the root is not an object.
    parsers::ErrorRecord parseObject(std::string_view text);
    parsers::ErrorRecord parseObject(parsers::SourceFiles& source);

private:
    void destroy() noexcept;
    void copyFrom(const JsonValue& other);
    // Inline (below): the reader moves every value at least once.
    void moveFrom(JsonValue& other) noexcept;
    friend class JsonValueBuilder;

    void assignText(std::string_view text);

    // Texts up to the payload's size live inside the value; longer ones in one exact heap block.
    static constexpr std::uint8_t HeapText = 0xFF;
    struct HeapString
    {
        char* data;
        std::size_t size;
    };
    static constexpr std::size_t InlineTextCapacity = 3 * sizeof(void*);

    Kind m_kind = Undefined;
    NumberKind m_numberKind = Double;
    std::uint8_t m_textSize = 0; ///< inline text length, or HeapText
    std::uint32_t m_position = 0;
    union
    {
        bool m_bool;
        double m_double;
        std::int64_t m_int;
        std::uint64_t m_uint;
        char m_inline[InlineTextCapacity];
        HeapString m_heap;
        JsonArray m_array;
        JsonObject m_object;
    };
};

struct JsonMember
{
    std::string key;
    JsonValue value;
};

inline void JsonValue::moveFrom(JsonValue& other) noexcept
{
    switch (other.m_kind)
    {
    case Array:
        new (&m_array) JsonArray(std::move(other.m_array));
        other.m_array.~JsonArray();
        break;
    case Object:
        new (&m_object) JsonObject(std::move(other.m_object));
        other.m_object.~JsonObject();
        break;
    case String:
        std::memcpy(m_inline, other.m_inline, sizeof m_inline); // a heap text changes owner
        m_textSize = other.m_textSize;
        break;
    default:
        m_uint = other.m_uint;
        break;
    }
    m_kind = other.m_kind;
    m_numberKind = other.m_numberKind;
    m_position = other.m_position;
    other.m_kind = Undefined;
}

} // namespace orvo
