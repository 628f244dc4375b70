#include "orvo/orvo_jsonvalue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

#include "orvo/orvo_jsonnumber.h"
#include "orvo/orvo_parsers_lang_jsonx.h"
#include "orvo/orvo_parsers_sourcefiles.h"

namespace orvo {

// ---- JsonObject ----

const JsonValue* JsonObject::find(std::string_view key) const
{
    for (const JsonMember& m : *this)
        if (m.key == key)
            return &m.value;
    return nullptr;
}

JsonValue* JsonObject::find(std::string_view key)
{
    return const_cast<JsonValue*>(static_cast<const JsonObject*>(this)->find(key));
}

JsonValue& JsonObject::operator[](std::string_view key)
{
    if (JsonValue* v = find(key))
        return *v;
    emplace_back(JsonMember{std::string(key), JsonValue(JsonValue::Null)});
    return back().value;
}

std::optional<std::string> JsonObject::findString(std::string_view key) const
{
    const JsonValue* v = find(key);
    if (!v || v->kind() != JsonValue::String)
        return std::nullopt;
    return std::string(v->stringValue());
}

// ---- JsonValue ----

static_assert(sizeof(JsonValue) == 32, "a value is a tag word and a three-pointer payload");

JsonValue::JsonValue(int kind)
{
    switch (kind)
    {
    case Undefined:
    case Null:
        break;
    case Boolean:
        m_bool = false;
        break;
    case Number:
        m_double = 0.0;
        break;
    case String:
        m_textSize = 0;
        break;
    case Array:
        new (&m_array) JsonArray();
        break;
    case Object:
        new (&m_object) JsonObject();
        break;
    default:
        throw JsonUnhandledType();
    }
    m_kind = static_cast<Kind>(kind);
}

JsonValue::JsonValue(const JsonValue& other)
{
    copyFrom(other);
}

JsonValue& JsonValue::operator=(const JsonValue& other)
{
    if (this != &other)
    {
        JsonValue copy(other); // other may live inside this value
        destroy();
        moveFrom(copy);
        m_position = 0;
    }
    return *this;
}

JsonValue& JsonValue::operator=(JsonValue&& other) noexcept
{
    if (this != &other)
    {
        JsonValue moved(std::move(other));
        destroy();
        moveFrom(moved);
    }
    return *this;
}

void JsonValue::destroy() noexcept
{
    switch (m_kind)
    {
    case String:
        if (m_textSize == HeapText)
            delete[] m_heap.data;
        break;
    case Array:
        m_array.~JsonArray();
        break;
    case Object:
        m_object.~JsonObject();
        break;
    default:
        break;
    }
    m_kind = Undefined;
}

void JsonValue::copyFrom(const JsonValue& other)
{
    switch (other.m_kind)
    {
    case Undefined:
    case Null:
        break;
    case Boolean:
        m_bool = other.m_bool;
        break;
    case Number:
        m_uint = other.m_uint;
        break;
    case String:
        m_kind = Undefined; // assignText may throw before the text is in place
        assignText(other.stringValue());
        break;
    case Array:
        new (&m_array) JsonArray(other.m_array);
        break;
    case Object:
        new (&m_object) JsonObject(other.m_object);
        break;
    default:
        throw JsonUnhandledType();
    }
    m_kind = other.m_kind;
    m_numberKind = other.m_numberKind;
    m_position = 0;
}

void JsonValue::setNull()
{
    destroy();
    m_kind = Null;
}

void JsonValue::setBool(bool value)
{
    destroy();
    m_bool = value;
    m_kind = Boolean;
}

void JsonValue::setDouble(double value)
{
    destroy();
    m_double = value;
    m_kind = Number;
    m_numberKind = Double;
}

void JsonValue::setInt(std::int64_t value)
{
    destroy();
    m_int = value;
    m_kind = Number;
    m_numberKind = Signed;
}

void JsonValue::setUInt(std::uint64_t value)
{
    destroy();
    m_uint = value;
    m_kind = Number;
    m_numberKind = Unsigned;
}

void JsonValue::assignText(std::string_view text)
{
    if (text.size() <= InlineTextCapacity)
    {
        if (!text.empty())
            std::memcpy(m_inline, text.data(), text.size());
        m_textSize = static_cast<std::uint8_t>(text.size());
    }
    else
    {
        char* data = new char[text.size()];
        std::memcpy(data, text.data(), text.size());
        m_heap = HeapString{data, text.size()};
        m_textSize = HeapText;
    }
}

void JsonValue::setString(std::string_view text)
{
    JsonValue replacement; // built first: the text may be this value's own
    replacement.assignText(text);
    replacement.m_kind = String;
    const std::uint32_t position = m_position;
    destroy();
    moveFrom(replacement);
    m_position = position;
}

bool JsonValue::boolValue() const
{
    if (m_kind != Boolean)
        throw JsonInvalidType();
    return m_bool;
}

double JsonValue::doubleValue() const
{
    if (m_kind != Number)
        throw JsonInvalidType();
    switch (m_numberKind)
    {
    case Signed:
        return static_cast<double>(m_int);
    case Unsigned:
        return static_cast<double>(m_uint);
    default:
        return m_double;
    }
}

std::int64_t JsonValue::intValue() const
{
    if (m_kind != Number)
        throw JsonInvalidType();
    return m_numberKind == Double ? static_cast<std::int64_t>(m_double) : m_int;
}

std::uint64_t JsonValue::uintValue() const
{
    if (m_kind != Number)
        throw JsonInvalidType();
    return m_numberKind == Double ? static_cast<std::uint64_t>(m_double) : m_uint;
}

std::string_view JsonValue::stringValue() const
{
    if (m_kind != String)
        throw JsonInvalidType();
    if (m_textSize == HeapText)
        return std::string_view(m_heap.data, m_heap.size);
    return std::string_view(m_inline, m_textSize);
}

JsonArray& JsonValue::asArray()
{
    if (m_kind != Array)
        throw JsonInvalidType();
    return m_array;
}

const JsonArray& JsonValue::asArray() const
{
    if (m_kind != Array)
        throw JsonInvalidType();
    return m_array;
}

JsonObject& JsonValue::asObject()
{
    if (m_kind != Object)
        throw JsonInvalidType();
    return m_object;
}

const JsonObject& JsonValue::asObject() const
{
    if (m_kind != Object)
        throw JsonInvalidType();
    return m_object;
}

JsonObject& JsonValue::makeObject()
{
    if (m_kind != Object)
    {
        destroy();
        new (&m_object) JsonObject();
        m_kind = Object;
    }
    return m_object;
}

bool JsonValue::operator==(const JsonValue& other) const
{
    if (m_kind > Object || other.m_kind > Object)
        throw JsonUnhandledType();
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind)
    {
    case Boolean:
        return m_bool == other.m_bool;
    case Number:
        return m_numberKind == other.m_numberKind && m_uint == other.m_uint;
    case String:
        return stringValue() == other.stringValue();
    case Array:
        return m_array == other.m_array;
    case Object:
        if (m_object.size() != other.m_object.size())
            return false;
        for (std::size_t i = 0; i < m_object.size(); ++i)
            if (m_object[i].key != other.m_object[i].key || !(m_object[i].value == other.m_object[i].value))
                return false;
        return true;
    default:
        return true;
    }
}

// ---- text forms ----

namespace {

// The text of toText: "%.f" for integral doubles, "%f" otherwise.
void appendNumber(const JsonValue& v, std::string& out)
{
    char buffer[400];
    int n = 0;
    switch (v.numberKind())
    {
    case JsonValue::Signed:
        n = std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(v.intValue()));
        break;
    case JsonValue::Unsigned:
        n = std::snprintf(buffer, sizeof buffer, "%llu", static_cast<unsigned long long>(v.uintValue()));
        break;
    default: {
        const double d = v.doubleValue();
        n = std::snprintf(buffer, sizeof buffer, std::trunc(d) == d ? "%.f" : "%f", d);
        break;
    }
    }
    out.append(buffer, static_cast<std::size_t>(n > 0 ? std::min<int>(n, sizeof buffer - 1) : 0));
}

// The written form, which must read back as the same number of the same kind.
void writeNumber(const JsonValue& v, std::string& out)
{
    if (v.numberKind() != JsonValue::Double)
    {
        appendNumber(v, out);
        return;
    }
    if (!AppendJsonDouble(v.doubleValue(), out))
        throw JsonInvalidNumber();
}

void appendQuoted(std::string_view text, std::string& out)
{
    static const char hex[] = "0123456789abcdef";
    out.push_back('"');
    for (char ch : text)
    {
        const auto b = static_cast<unsigned char>(ch);
        switch (b)
        {
        case 8: out += "\\b"; break;
        case 9: out += "\\t"; break;
        case 10: out += "\\n"; break;
        case 12: out += "\\f"; break;
        case 13: out += "\\r"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
            if (b < 32 || b == 127)
            {
                out += "\\u00";
                out.push_back(hex[b >> 4]);
                out.push_back(hex[b & 15]);
            }
            else
            {
                out.push_back(ch);
            }
        }
    }
    out.push_back('"');
}

void newLine(bool styled, int depth, std::string& out)
{
    if (!styled)
        return;
    out.push_back('\n');
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

void write(const JsonValue& v, bool styled, int depth, std::string& out);

void writeMembers(const JsonObject& members, bool styled, int depth, std::string& out)
{
    out.push_back('{');
    newLine(styled, depth + 1, out);
    bool first = true;
    for (const JsonMember& m : members)
    {
        if (!first)
        {
            out.push_back(',');
            newLine(styled, depth + 1, out);
        }
        first = false;
        appendQuoted(m.key, out);
        out += styled ? ": " : ":";
        write(m.value, styled, depth + 1, out);
    }
    newLine(styled, depth, out);
    out.push_back('}');
}

void write(const JsonValue& v, bool styled, int depth, std::string& out)
{
    switch (v.kind())
    {
    case JsonValue::Null:
        out += "null";
        break;
    case JsonValue::Boolean:
        out += v.boolValue() ? "true" : "false";
        break;
    case JsonValue::Number:
        writeNumber(v, out);
        break;
    case JsonValue::String:
        appendQuoted(v.stringValue(), out);
        break;
    case JsonValue::Array: {
        out.push_back('[');
        bool first = true;
        for (const JsonValue& e : v.asArray())
        {
            if (!first)
                out += styled ? ", " : ",";
            first = false;
            write(e, styled, depth, out);
        }
        out.push_back(']');
        break;
    }
    case JsonValue::Object:
        writeMembers(v.asObject(), styled, depth, out);
        break;
    default:
        throw JsonUnhandledType();
    }
}

} // namespace

std::string JsonValue::toText() const
{
    switch (m_kind)
    {
    case Undefined:
        return std::string();
    case Null:
        return "null";
    case Boolean:
        return m_bool ? "true" : "false";
    case Number: {
        std::string out;
        appendNumber(*this, out);
        return out;
    }
    case String:
        return std::string(stringValue());
    case Array:
        return "array";
    case Object:
        return "object";
    default:
        throw JsonUnhandledType();
    }
}

std::string JsonValue::toString() const
{
    std::string out;
    write(*this, false, 0, out);
    return out;
}

std::string JsonValue::toStyledString() const
{
    std::string out;
    write(*this, true, 0, out);
    return out;
}

std::string JsonValue::toString(const JsonObject& members)
{
    std::string out;
    writeMembers(members, false, 0, out);
    return out;
}

std::string JsonValue::toStyledString(const JsonObject& members)
{
    std::string out;
    writeMembers(members, true, 0, out);
    return out;
}

// ---- document builder ----

namespace {

enum class NumberRead
{
    Ok,
    Malformed,
    OutOfRange
};

// Finished values waiting for their container. Blocks are never moved or given back while the
// document is read: a long array costs no reallocation copies and no fresh pages beyond its size.
// Slots at and above size() are Undefined: values leave only by being moved out.
class ValueStack
{
public:
    std::size_t size() const
    {
        return m_size;
    }
    JsonValue& operator[](std::size_t i)
    {
        return m_blocks[i >> BlockBits][i & (BlockSize - 1)];
    }
    JsonValue& emplace_back()
    {
        if (m_size == m_blocks.size() * BlockSize)
            m_blocks.push_back(std::make_unique<JsonValue[]>(BlockSize));
        return (*this)[m_size++];
    }
    /// Drops the moved-out values above size.
    void truncate(std::size_t size)
    {
        m_size = size;
    }

private:
    static constexpr std::size_t BlockBits = 8;
    static constexpr std::size_t BlockSize = std::size_t(1) << BlockBits;
    std::vector<std::unique_ptr<JsonValue[]>> m_blocks;
    std::size_t m_size = 0;
};

// Containers are filled once at their closing token from a stack of finished values, so each
// array and member vector is allocated once at its final size.
struct OpenScope
{
    bool object;
    std::size_t firstValue;
    std::size_t firstKey;
    std::uint32_t position;
};

} // namespace

// Fills the slots of the value stack in place: every slot it writes is Undefined, so nothing is
// destroyed or assigned on the way.
class JsonValueBuilder
{
public:
    static parsers::ErrorRecord build(parsers::SourceFiles& source, JsonValue& target);

private:
    static void setNumber(JsonValue& slot, JsonValue::NumberKind kind, std::uint64_t bits)
    {
        slot.m_uint = bits;
        slot.m_numberKind = kind;
        slot.m_kind = JsonValue::Number;
    }
    static void setText(JsonValue& slot, std::string_view text)
    {
        slot.assignText(text);
        slot.m_kind = JsonValue::String;
    }
    static void setArray(JsonValue& slot, JsonArray&& elements)
    {
        new (&slot.m_array) JsonArray(std::move(elements));
        slot.m_kind = JsonValue::Array;
    }
    static void setObject(JsonValue& slot, JsonObject&& members)
    {
        new (&slot.m_object) JsonObject(std::move(members));
        slot.m_kind = JsonValue::Object;
    }

    // The whole token counts: "-123.123foo" or "0.1.2" are no numbers, and a value beyond 64 bits
    // is refused rather than saturated.
    static NumberRead readInteger(std::string_view text, JsonValue& slot)
    {
        const char* p = text.data();
        const char* const end = p + text.size();
        const bool negative = p != end && *p == '-';
        if (p != end && (*p == '-' || *p == '+'))
            ++p;
        int base = 10;
        if (end - p > 2 && p[0] == '0' && p[1] == 'x')
        {
            base = 16;
            p += 2;
        }
        if (p == end || *p == '+' || *p == '-')
            return NumberRead::Malformed;
        std::uint64_t magnitude = 0;
        const auto r = std::from_chars(p, end, magnitude, base);
        if (r.ptr != end)
            return NumberRead::Malformed;
        if (r.ec != std::errc())
            return NumberRead::OutOfRange;
        if (!negative)
            setNumber(slot, JsonValue::Unsigned, magnitude);
        else if (magnitude <= std::uint64_t(1) << 63)
            setNumber(slot, JsonValue::Signed, 0 - magnitude);
        else
            return NumberRead::OutOfRange;
        return NumberRead::Ok;
    }
};

parsers::ErrorRecord JsonValueBuilder::build(parsers::SourceFiles& source, JsonValue& target)
{
    namespace jx = parsers::lang_jsonx;
    jx::Parser parser(source);
    ValueStack values;
    std::vector<std::string> keys;
    std::vector<OpenScope> scopes;
    keys.reserve(256);
    parser.start();
    while (parser.next())
    {
        const jx::Symbol symbol = parser.symbol();
        switch (symbol)
        {
        case jx::BeginObject:
        case jx::BeginArray:
            scopes.push_back(OpenScope{symbol == jx::BeginObject, values.size(), keys.size(), parser.position()});
            continue;
        case jx::EndObject: {
            const OpenScope scope = scopes.back();
            scopes.pop_back();
            JsonObject members;
            const std::size_t count = values.size() - scope.firstValue;
            members.resize(count); // empty texts and Undefined values, filled in place
            for (std::size_t i = 0; i < count; ++i)
            {
                members[i].key.swap(keys[scope.firstKey + i]);
                members[i].value.moveFrom(values[scope.firstValue + i]);
            }
            values.truncate(scope.firstValue);
            keys.resize(scope.firstKey);
            JsonValue& slot = values.emplace_back();
            setObject(slot, std::move(members));
            slot.m_position = scope.position;
            continue;
        }
        case jx::EndArray: {
            const OpenScope scope = scopes.back();
            scopes.pop_back();
            JsonArray elements(values.size() - scope.firstValue);
            for (std::size_t i = 0; i < elements.size(); ++i)
                elements[i].moveFrom(values[scope.firstValue + i]);
            values.truncate(scope.firstValue);
            JsonValue& slot = values.emplace_back();
            setArray(slot, std::move(elements));
            slot.m_position = scope.position;
            continue;
        }
        case jx::Key:
            if (scopes.empty() || !scopes.back().object)
                throw JsonInvalidType();
            keys.emplace_back(parser.text());
            continue;
        default:
            break;
        }
        JsonValue& slot = values.emplace_back();
        const std::string_view text = parser.text();
        switch (symbol)
        {
        case jx::IntegerLiteral:
            switch (readInteger(text, slot))
            {
            case NumberRead::Ok:
                break;
            case NumberRead::Malformed:
                parser.error(parsers::SyntaxErrorCode, "Failed to parse integer value " + std::string(text),
                             source.location(parser.position()));
                break;
            case NumberRead::OutOfRange:
                parser.error(parsers::SyntaxErrorCode, "Integer value out of range " + std::string(text),
                             source.location(parser.position()));
                break;
            }
            break;
        case jx::DoubleLiteral: {
            double d = 0;
            if (!ReadJsonDouble(text, d))
                parser.error(parsers::SyntaxErrorCode, "Failed to parse double value " + std::string(text),
                             source.location(parser.position()));
            std::uint64_t bits = 0;
            std::memcpy(&bits, &d, sizeof bits);
            setNumber(slot, JsonValue::Double, bits);
            break;
        }
        case jx::StringLiteral:
        case jx::Identifier:
            setText(slot, text);
            break;
        case jx::True:
        case jx::False:
            slot.m_bool = symbol == jx::True;
            slot.m_kind = JsonValue::Boolean;
            break;
        case jx::Null:
            slot.m_kind = JsonValue::Null;
            break;
        default:
            throw JsonUnhandledValueType();
        }
        slot.m_position = parser.position();
    }
    if (parser.lastError())
        return parser.lastError();
    if (values.size() > 1 || !scopes.empty())
        throw JsonUnhandledValueType(); // the parser ends only after one complete root
    if (values.size() == 0)
    {
        // Nothing but blanks and comments: no document, not a null. The parser has stopped at
        // the end, so the error is raised here.
        parsers::ThrowRecord(parsers::ErrorRecord{parsers::SyntaxErrorCode, source.location(source.position()),
                                                  "Unexpected end of input, expected a value"});
    }
    target = std::move(values[0]);
    return {};
}

namespace {

parsers::ErrorRecord build(parsers::SourceFiles& source, JsonValue& target)
{
    return JsonValueBuilder::build(source, target);
}

parsers::ErrorRecord requireObject(JsonValue& target, const std::function<parsers::ErrorRecord(JsonValue&)>& read)
{
    JsonValue value;
    parsers::ErrorRecord record = read(value);
    if (record)
        return record;
    if (value.kind() != JsonValue::Object)
        return parsers::ErrorRecord{parsers::NoObjectAtRoot, {}, "JSON does not specify an object at the document root."};
    target = std::move(value);
    return record;
}

} // namespace

parsers::ErrorRecord JsonValue::parse(std::string_view text)
{
    parsers::SourceFiles source(text);
    return build(source, *this);
}

parsers::ErrorRecord JsonValue::parse(parsers::SourceFiles& source)
{
    return build(source, *this);
}

parsers::ErrorRecord JsonValue::parseObject(std::string_view text)
{
    return requireObject(*this, [&](JsonValue& v) { return v.parse(text); });
}

parsers::ErrorRecord JsonValue::parseObject(parsers::SourceFiles& source)
{
    return requireObject(*this, [&](JsonValue& v) { return v.parse(source); });
}

} // namespace orvo
