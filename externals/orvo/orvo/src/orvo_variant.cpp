#include "orvo/orvo_variant.h"

#include <charconv>
#include <cmath>
#include <cwchar>
#include <limits>
#include <new>
#include <sstream>

#include "orvo/orvo_jsoneventparser.h"
#include "orvo/orvo_jsonnumber.h"
#include "orvo/orvo_stringtoint.h"

namespace orvo {

VariantTypeException::VariantTypeException() : Exception(String("Invalid variant type")) {}

ComparisonException::ComparisonException() : Exception(String("Invalid types for comparison")) {}

namespace {

using Type = Variant::Type;

std::uint32_t swapRedBlue(std::uint32_t v)
{
    return (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
}

// Truncation toward zero that saturates instead of being undefined outside the target range.
template <class T>
T truncate(double v)
{
    if (std::isnan(v))
        return 0;
    if (v <= static_cast<double>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (v >= static_cast<double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

template <class T>
String decimal(T value)
{
    return String(std::to_wstring(value));
}

String hexText(std::uint32_t value)
{
    wchar_t buffer[16];
    std::swprintf(buffer, 16, L"%X", value);
    return String(buffer);
}

String floatingText(double v)
{
    if (v >= -9223372036854775808.0 && v < 9223372036854775808.0) {
        const auto i = static_cast<std::int64_t>(v);
        if (static_cast<double>(i) == v)
            return decimal(i);
    }
    // As the stream prints by default (six significant digits), without a stream per value.
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 6);
    return String(buffer, std::size_t(r.ptr - buffer));
}

template <class T>
std::string streamText(T value)
{
    std::ostringstream os;
    os << value;
    return os.str();
}

void escapeUnit(std::uint32_t c, std::wstring& out)
{
    if (c == '"') {
        out += L"\\\"";
    } else if (c == '\\') {
        out += L"\\\\";
    } else if (c >= 32 && c <= 127) {
        out += wchar_t(c);
    } else if (c == 9) {
        out += L"\\t";
    } else if (c == 10) {
        out += L"\\n";
    } else if (c == 13) {
        out += L"\\r";
    } else {
        wchar_t buffer[8];
        std::swprintf(buffer, 8, L"\\u%04X", unsigned(c));
        out += buffer;
    }
}

// Per UTF-16 code unit: characters outside the basic plane give their two surrogates. A U+0000
// inside the text is written as its escape, never taken for the end.
void escapeJson(const String& text, std::wstring& out)
{
    const wchar_t* const chars = text.wc_str();
    for (std::size_t i = 0, n = text.length(); i < n; ++i) {
        const auto c = static_cast<std::uint32_t>(chars[i]);
        if (c > 0xFFFF && c <= 0x10FFFF) {
            escapeUnit(0xD800 + ((c - 0x10000) >> 10), out);
            escapeUnit(0xDC00 + ((c - 0x10000) & 0x3FF), out);
        } else {
            escapeUnit(c, out);
        }
    }
}

// Integral values keep the integer form of toString; the others the shortest text that reads back
// bit for bit (a Float as its exact double, so that it compares equal once read). -0.0 keeps its
// sign.
bool jsonDouble(double d, std::wstring& out)
{
    if (!std::isfinite(d))
        return false;
    if (d == 0 && std::signbit(d)) {
        out += L"-0.0";
        return true;
    }
    if (d >= -9223372036854775808.0 && d < 9223372036854775808.0) {
        const auto i = static_cast<std::int64_t>(d);
        if (static_cast<double>(i) == d) {
            out += std::to_wstring(i);
            return true;
        }
    }
    char text[32];
    const char* const end = FormatJsonDouble(d, text);
    wchar_t wide[32];
    std::size_t n = 0;
    for (const char* p = text; p != end; ++p)
        wide[n++] = wchar_t(*p);
    out.append(wide, n); // a range of another character type would make append copy the whole text
    return true;
}

bool writeJson(const Variant& v, std::wstring& out)
{
    switch (v.type()) {
    case Type::Empty:
    case Type::Null:
        out += L"null";
        return true;
    case Type::Bool:
        out += v.toBool() ? L"true" : L"false";
        return true;
    case Type::Double:
    case Type::Float:
        // nan and inf have no JSON form; writing them would make the whole text unreadable.
        return jsonDouble(v.toDouble(), out);
    case Type::Int:
    case Type::UInt:
    case Type::Handle:
        out += v.toString().toStdWString();
        return true;
    case Type::Int64:
    case Type::UInt64:
    case Type::Colour:
    case Type::String:
    case Type::Utf8:
    case Type::Bytes:
        out += L'"';
        escapeJson(v.toString(), out);
        out += L'"';
        return true;
    case Type::Map: {
        out += L'{';
        bool first = true;
        for (const auto& [key, value] : v.asMap()) {
            if (!first)
                out += L',';
            first = false;
            out += L'"';
            escapeJson(key, out);
            out += L"\":";
            if (!writeJson(value, out))
                return false;
        }
        out += L'}';
        return true;
    }
    case Type::List: {
        out += L'[';
        bool first = true;
        for (const Variant& value : v.asList()) {
            if (!first)
                out += L',';
            first = false;
            if (!writeJson(value, out))
                return false;
        }
        out += L']';
        return true;
    }
    default:
        return false;
    }
}

int compareUnits(const String& a, const String& b)
{
    const int c = ToUtf16(a).compare(ToUtf16(b));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Container elements order by two less-than tests.
template <class T>
int threeWay(const T& a, const T& b)
{
    if (a < b)
        return -1;
    if (b < a)
        return 1;
    return 0;
}

bool isSigned(Type t)
{
    return t == Type::Int || t == Type::Int64;
}

bool isFloating(Type t)
{
    return t == Type::Double || t == Type::Float;
}

template <class T>
T setFlag(bool* ok, bool value, T result)
{
    if (ok)
        *ok = value;
    return result;
}

} // namespace

// One allocation per string value instead of a String and its buffer: documents hold many.
struct Variant::Text
{
    std::size_t count;

    const wchar_t* chars() const
    {
        return reinterpret_cast<const wchar_t*>(this + 1);
    }
};

Variant::Text* Variant::makeText(const wchar_t* chars, std::size_t count)
{
    static_assert(alignof(Text) >= alignof(wchar_t) && sizeof(Text) % alignof(wchar_t) == 0);
    void* block = ::operator new(sizeof(Text) + count * sizeof(wchar_t));
    Text* text = new (block) Text{count};
    if (count)
        std::wmemcpy(reinterpret_cast<wchar_t*>(text + 1), chars, count);
    return text;
}

Variant Variant::null()
{
    Variant v;
    v.m_type = Type::Null;
    return v;
}

Variant::Variant(bool value) : m_type(Type::Bool)
{
    m_data.b = value;
}
Variant::Variant(std::int32_t value) : m_type(Type::Int)
{
    m_data.i32 = value;
}
Variant::Variant(std::uint32_t value) : m_type(Type::UInt)
{
    m_data.u32 = value;
}
Variant::Variant(std::int64_t value) : m_type(Type::Int64)
{
    m_data.i64 = value;
}
Variant::Variant(std::uint64_t value) : m_type(Type::UInt64)
{
    m_data.u64 = value;
}
Variant::Variant(float value) : m_type(Type::Float)
{
    m_data.f = value;
}
Variant::Variant(double value) : m_type(Type::Double)
{
    m_data.d = value;
}
Variant::Variant(const String& text) : m_type(Type::String)
{
    m_data.text = makeText(text.wc_str(), text.length());
}
Variant::Variant(const wchar_t* text) : Variant(String(text)) {}
Variant::Variant(const char* text) : Variant(String(text)) {}
Variant::Variant(const std::string& utf8) : m_type(Type::Utf8)
{
    m_data.utf8 = new std::string(utf8);
}
Variant::Variant(const std::vector<std::uint8_t>& bytes) : m_type(Type::Bytes)
{
    m_data.bytes = new std::vector<std::uint8_t>(bytes);
}
Variant::Variant(const VariantMap& map) : m_type(Type::Map)
{
    m_data.map = new VariantMap(map);
}
Variant::Variant(const VariantList& list) : m_type(Type::List)
{
    m_data.list = new VariantList(list);
}

Variant::Variant(Type kind, std::uint32_t value)
{
    switch (kind) {
    case Type::HexWordA:
    case Type::HexWordB:
    case Type::HexWordC:
    case Type::Handle:
    case Type::UInt:
        m_data.u32 = value;
        break;
    case Type::Colour:
        m_data.u32 = swapRedBlue(value);
        break;
    default:
        throw VariantTypeException();
    }
    m_type = kind;
}

Variant::Variant(Type kind, std::unique_ptr<VariantGuiPayload> payload)
{
    if ((kind != Type::Bitmap && kind != Type::Font && kind != Type::Icon) || !payload)
        throw VariantTypeException();
    m_type = kind;
    m_data.gui = payload.release();
}

Variant::Variant(const Variant& other)
{
    copyFrom(other);
}

Variant::Variant(Variant&& other) noexcept : m_type(other.m_type), m_data(other.m_data)
{
    other.m_type = Type::Empty;
    other.m_data.u64 = 0;
}

Variant& Variant::operator=(const Variant& other)
{
    if (this != &other) {
        Variant copy(other); // a copy that throws leaves the target as it was
        *this = std::move(copy);
    }
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept
{
    if (this != &other) {
        clear();
        m_type = other.m_type;
        m_data = other.m_data;
        other.m_type = Type::Empty;
        other.m_data.u64 = 0;
    }
    return *this;
}

Variant::~Variant()
{
    clear();
}

void Variant::clear()
{
    switch (m_type) {
    case Type::String:
        ::operator delete(m_data.text);
        break;
    case Type::Utf8:
        delete m_data.utf8;
        break;
    case Type::Bitmap:
    case Type::Font:
    case Type::Icon:
        delete m_data.gui;
        break;
    case Type::Bytes:
        delete m_data.bytes;
        break;
    case Type::Map:
        delete m_data.map;
        break;
    case Type::List:
        delete m_data.list;
        break;
    default:
        break;
    }
    m_type = Type::Empty;
    m_data.u64 = 0;
}

void Variant::copyFrom(const Variant& other)
{
    switch (other.m_type) {
    case Type::String:
        m_data.text = makeText(other.m_data.text->chars(), other.m_data.text->count);
        break;
    case Type::Utf8:
        m_data.utf8 = new std::string(*other.m_data.utf8);
        break;
    case Type::Bitmap:
    case Type::Font:
    case Type::Icon:
        m_data.gui = other.m_data.gui->clone().release();
        break;
    case Type::Bytes:
        m_data.bytes = new std::vector<std::uint8_t>(*other.m_data.bytes);
        break;
    case Type::Map:
        m_data.map = new VariantMap(*other.m_data.map);
        break;
    case Type::List:
        m_data.list = new VariantList(*other.m_data.list);
        break;
    default:
        m_data = other.m_data;
        break;
    }
    m_type = other.m_type;
}

void Variant::setEmpty()
{
    clear();
}
void Variant::setNull()
{
    clear();
    m_type = Type::Null;
}
void Variant::setBool(bool value)
{
    *this = Variant(value);
}
void Variant::setInt(std::int32_t value)
{
    *this = Variant(value);
}
void Variant::setUInt(std::uint32_t value)
{
    *this = Variant(value);
}
void Variant::setInt64(std::int64_t value)
{
    *this = Variant(value);
}
void Variant::setUInt64(std::uint64_t value)
{
    *this = Variant(value);
}
void Variant::setDouble(double value)
{
    *this = Variant(value);
}
void Variant::setColour(std::uint32_t abgr)
{
    *this = Variant(Type::Colour, abgr);
}
void Variant::setString(const String& text)
{
    *this = Variant(text);
}
void Variant::setMap(const VariantMap& map)
{
    *this = Variant(map);
}
void Variant::setList(const VariantList& list)
{
    *this = Variant(list);
}

VariantMap& Variant::asMap()
{
    if (m_type != Type::Map)
        throw VariantTypeException();
    return *m_data.map;
}
const VariantMap& Variant::asMap() const
{
    if (m_type != Type::Map)
        throw VariantTypeException();
    return *m_data.map;
}
VariantList& Variant::asList()
{
    if (m_type != Type::List)
        throw VariantTypeException();
    return *m_data.list;
}
const VariantList& Variant::asList() const
{
    if (m_type != Type::List)
        throw VariantTypeException();
    return *m_data.list;
}

const VariantGuiPayload* Variant::guiPayload() const
{
    return m_type == Type::Bitmap || m_type == Type::Font || m_type == Type::Icon ? m_data.gui : nullptr;
}

bool Variant::isNumeric() const
{
    const auto k = kind();
    return k >= 3 && k <= 11;
}

bool Variant::isText() const
{
    return m_type == Type::String || m_type == Type::Utf8;
}

String Variant::textValue() const
{
    switch (m_type) {
    case Type::String:
        return String(m_data.text->chars(), m_data.text->count);
    case Type::Utf8:
        return FromUtf8(*m_data.utf8);
    case Type::Bytes:
        return FromUtf8(*m_data.bytes);
    default:
        return String();
    }
}

bool Variant::toBool(bool* ok) const
{
    switch (m_type) {
    case Type::Bool:
        return setFlag(ok, true, m_data.b);
    case Type::Int:
    case Type::UInt:
    case Type::Handle:
        return setFlag(ok, true, m_data.u32 != 0);
    case Type::Int64:
    case Type::UInt64:
        return setFlag(ok, true, m_data.u64 != 0);
    case Type::Double:
        return setFlag(ok, true, m_data.d != 0.0);
    case Type::Float:
        return setFlag(ok, true, m_data.f != 0.0f);
    case Type::String:
    case Type::Utf8:
    case Type::Bytes:
        return StringToBool(textValue(), ok);
    default:
        return setFlag(ok, false, false);
    }
}

std::int32_t Variant::toInt(bool* ok) const
{
    switch (m_type) {
    case Type::Bool:
        return setFlag(ok, true, std::int32_t(m_data.b));
    case Type::Int:
    case Type::UInt:
    case Type::Colour:
    case Type::Handle:
        return setFlag(ok, true, m_data.i32);
    case Type::Int64:
    case Type::UInt64:
        return setFlag(ok, true, static_cast<std::int32_t>(m_data.u64 & 0xFFFFFFFFu));
    case Type::Double:
        return setFlag(ok, true, truncate<std::int32_t>(m_data.d));
    case Type::Float:
        return setFlag(ok, true, truncate<std::int32_t>(m_data.f));
    case Type::String:
    case Type::Utf8:
    case Type::Bytes:
        return StringToInt(textValue(), ok, -1);
    case Type::List:
    case Type::Map:
        return 0;
    default:
        return setFlag(ok, false, 0);
    }
}

std::uint32_t Variant::toUInt(bool* ok) const
{
    switch (m_type) {
    case Type::Double:
        return setFlag(ok, true, truncate<std::uint32_t>(m_data.d));
    case Type::Float:
        return setFlag(ok, true, truncate<std::uint32_t>(m_data.f));
    case Type::String:
    case Type::Utf8:
    case Type::Bytes:
        return StringToUInt(textValue(), ok, -1);
    default:
        return static_cast<std::uint32_t>(toInt(ok));
    }
}

double Variant::toDouble(bool* ok) const
{
    switch (m_type) {
    case Type::Bool:
        return setFlag(ok, true, m_data.b ? 1.0 : 0.0);
    case Type::Int:
        return setFlag(ok, true, double(m_data.i32));
    case Type::UInt:
    case Type::Colour:
    case Type::Handle:
        return setFlag(ok, true, double(m_data.u32));
    case Type::Int64:
        return setFlag(ok, true, double(m_data.i64));
    case Type::UInt64:
        return setFlag(ok, true, double(m_data.u64));
    case Type::Double:
        return setFlag(ok, true, m_data.d);
    case Type::Float:
        return setFlag(ok, true, double(m_data.f));
    case Type::String:
    case Type::Utf8:
    case Type::Bytes:
        return StringToDouble(textValue(), ok);
    case Type::List:
    case Type::Map:
        return 0.0;
    default:
        return setFlag(ok, false, 0.0);
    }
}

String Variant::toString(bool* ok) const
{
    switch (m_type) {
    case Type::Bool:
        return setFlag(ok, true, String(m_data.b ? L"1" : L"0"));
    case Type::Int:
        return setFlag(ok, true, decimal(m_data.i32));
    case Type::UInt:
        return setFlag(ok, true, decimal(m_data.u32));
    case Type::Int64:
        return setFlag(ok, true, decimal(m_data.i64));
    case Type::UInt64:
        return setFlag(ok, true, decimal(m_data.u64));
    case Type::Double:
        return setFlag(ok, true, floatingText(m_data.d));
    case Type::Float:
        return setFlag(ok, true, floatingText(m_data.f));
    case Type::HexWordA:
    case Type::HexWordB:
    case Type::HexWordC:
        return setFlag(ok, true, hexText(m_data.u32));
    case Type::Colour: {
        wchar_t buffer[16];
        std::swprintf(buffer, 16, L"#%08X", m_data.u32);
        return setFlag(ok, true, String(buffer));
    }
    case Type::Handle:
        return setFlag(ok, true, String(L"0x") + hexText(m_data.u32));
    case Type::String:
    case Type::Utf8:
    case Type::Bytes:
        return setFlag(ok, true, textValue());
    case Type::List:
    case Type::Map:
        return toJson(ok);
    default:
        return setFlag(ok, false, String());
    }
}

std::int64_t Variant::toInt64() const
{
    return static_cast<std::int64_t>(toUInt64());
}

std::uint64_t Variant::toUInt64() const
{
    switch (m_type) {
    case Type::Bool:
        return m_data.b ? 1 : 0;
    case Type::Int:
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(m_data.i32));
    case Type::UInt:
    case Type::Colour:
    case Type::Handle:
        return m_data.u32;
    case Type::Int64:
    case Type::UInt64:
        return m_data.u64;
    case Type::Double:
    case Type::Float: {
        const double d = m_type == Type::Double ? m_data.d : double(m_data.f);
        if (d >= 9223372036854775808.0)
            return truncate<std::uint64_t>(d);
        return static_cast<std::uint64_t>(truncate<std::int64_t>(d));
    }
    case Type::String:
    case Type::Utf8:
    case Type::Bytes: {
        const String text = textValue();
        if (!text.empty() && text[0] == L'-')
            return static_cast<std::uint64_t>(StringToInt64(text, nullptr, -1));
        return StringToUInt64(text, nullptr, -1);
    }
    default:
        return 0;
    }
}

float Variant::toFloat() const
{
    switch (m_type) {
    case Type::String:
    case Type::Utf8:
    case Type::Bytes:
        return StringToFloat(textValue());
    default:
        return static_cast<float>(toDouble());
    }
}

VariantColour Variant::toColour(bool* ok) const
{
    std::uint32_t v = 0;
    if (m_type == Type::String || m_type == Type::Utf8) {
        const String text = textValue();
        if (text.empty() || text[0] != L'#')
            return setFlag(ok, false, VariantColour{});
        v = StringToUInt(text.mid(1), ok, 16);
    } else {
        v = toUInt(ok);
    }
    return VariantColour{std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v), std::uint8_t(v >> 24)};
}

std::uint32_t Variant::toHandle() const
{
    switch (m_type) {
    case Type::Handle:
    case Type::UInt:
        return m_data.u32;
    case Type::Double:
        return static_cast<std::uint32_t>(truncate<std::int64_t>(m_data.d));
    default: {
        bool ok = false;
        const String text = toString(&ok);
        if (!ok)
            return 0;
        const std::int32_t value = StringToInt(text, &ok, -1);
        return ok ? static_cast<std::uint32_t>(value) : 0;
    }
    }
}

std::string Variant::toUtf8String(bool* ok) const
{
    switch (m_type) {
    case Type::Bool:
        return setFlag(ok, true, std::string(m_data.b ? "1" : "0"));
    case Type::Int:
        return setFlag(ok, true, streamText(m_data.i32));
    case Type::UInt:
        return setFlag(ok, true, streamText(m_data.u32));
    case Type::Int64:
        return setFlag(ok, true, streamText(m_data.i64));
    case Type::UInt64:
        return setFlag(ok, true, streamText(m_data.u64));
    case Type::Double:
        return setFlag(ok, true, streamText(m_data.d));
    case Type::Float:
        return setFlag(ok, true, streamText(m_data.f));
    case Type::HexWordA:
    case Type::HexWordB:
    case Type::HexWordC:
    case Type::Colour:
    case Type::List:
    case Type::Map:
    case Type::Handle:
        return ToUtf8(toString(ok));
    case Type::String:
        return setFlag(ok, true, ToUtf8(textValue()));
    case Type::Utf8:
        return setFlag(ok, true, *m_data.utf8);
    case Type::Bytes:
        return setFlag(ok, true, std::string(m_data.bytes->begin(), m_data.bytes->end()));
    default:
        return setFlag(ok, false, std::string());
    }
}

VariantList Variant::toList() const
{
    switch (m_type) {
    case Type::List:
        return *m_data.list;
    case Type::String:
        return parseJsonArray(textValue());
    case Type::Utf8:
        return parseJsonArray(*m_data.utf8);
    default:
        return VariantList();
    }
}

String Variant::toJson(bool* ok) const
{
    std::wstring out;
    if (!writeJson(*this, out))
        return setFlag(ok, false, String());
    return setFlag(ok, true, String(out));
}

Variant Variant::fromJson(const String& text, bool* ok)
{
    Variant result;
    const std::string utf8 = ToUtf8(text);
    const JsonParseResult r = JsonReadVariant(utf8.data(), utf8.size(), result);
    setFlag(ok, r.result == 0, 0);
    return result;
}

VariantMap Variant::parseJsonObject(const String& text, bool* ok)
{
    bool parsed = false;
    Variant v = fromJson(text, &parsed);
    if (!parsed || v.type() != Type::Map)
        return setFlag(ok, false, VariantMap());
    return setFlag(ok, true, std::move(*v.m_data.map));
}

VariantList Variant::parseJsonArray(const String& text, bool* ok)
{
    return parseJsonArray(ToUtf8(text), ok);
}

VariantList Variant::parseJsonArray(const std::string& utf8, bool* ok)
{
    Variant v;
    const JsonParseResult r = JsonReadVariant(utf8.data(), utf8.size(), v);
    if (r.result != 0 || v.type() != Type::List)
        return setFlag(ok, false, VariantList());
    return setFlag(ok, true, std::move(*v.m_data.list));
}

JsonParseResult Variant::parseJsonValue(const std::string& text, Variant& target)
{
    target.setEmpty();
    return JsonReadVariantDoubles(text.data(), text.size(), target);
}

bool Variant::operator==(const Variant& other) const
{
    const Variant& a = *this;
    const Variant& b = other;
    if (a.isNumeric() && b.isNumeric()) {
        if (isFloating(a.m_type) || isFloating(b.m_type))
            return a.toDouble() == b.toDouble();
        return a.toUInt64() == b.toUInt64();
    }
    if (a.isText() && b.isText())
        return a.textValue() == b.textValue();
    if (a.m_type == Type::Colour && b.m_type == Type::Colour)
        return a.m_data.u32 == b.m_data.u32;
    if (a.m_type == Type::HexWordA && b.m_type == Type::HexWordA)
        return a.m_data.u32 == b.m_data.u32;
    if (a.m_type == Type::Empty)
        return b.m_type == Type::Empty;
    if (b.m_type == Type::Empty || a.m_type == Type::Bitmap || b.m_type == Type::Bitmap || a.m_type == Type::Icon ||
        b.m_type == Type::Icon)
        return false;
    if (a.m_type == Type::Font || b.m_type == Type::Font)
        return a.m_type == b.m_type && a.m_data.gui->equals(*b.m_data.gui);
    if (a.m_type == Type::Bytes || b.m_type == Type::Bytes)
        return a.m_type == b.m_type && *a.m_data.bytes == *b.m_data.bytes;
    if (a.m_type == Type::Map && b.m_type == Type::Map)
        return *a.m_data.map == *b.m_data.map;
    if (a.m_type == Type::List && b.m_type == Type::List)
        return *a.m_data.list == *b.m_data.list;
    if (a.m_type == Type::Handle && b.m_type == Type::Handle)
        return a.toHandle() == b.toHandle();
    bool okA = false;
    bool okB = false;
    const String ta = a.toString(&okA);
    const String tb = b.toString(&okB);
    return okA && okB && ta == tb;
}

int Variant::compare(const Variant& other) const
{
    const Variant& a = *this;
    const Variant& b = other;
    if (a.isNumeric() && b.isNumeric()) {
        if (isFloating(a.m_type) || isFloating(b.m_type)) {
            const double x = a.toDouble();
            const double y = b.toDouble();
            return x < y ? -1 : x == y ? 0 : 1;
        }
        auto value = [](const Variant& v) {
            return isSigned(v.m_type) ? static_cast<__int128>(v.toInt64()) : static_cast<__int128>(v.toUInt64());
        };
        return threeWay(value(a), value(b));
    }
    if (a.isText() && b.isText())
        return compareUnits(a.textValue(), b.textValue());
    if (a.m_type == Type::Colour && b.m_type == Type::Colour)
        return threeWay(swapRedBlue(a.m_data.u32) & 0xFFFFFFu, swapRedBlue(b.m_data.u32) & 0xFFFFFFu);
    if ((a.m_type == Type::HexWordA && b.m_type == Type::HexWordA) ||
        (a.m_type == Type::Handle && b.m_type == Type::Handle))
        return threeWay(a.m_data.u32, b.m_data.u32);
    if (a.m_type == Type::Empty)
        return b.m_type == Type::Empty ? 0 : -1;
    if (b.m_type == Type::Empty)
        return 1;
    if (a.guiPayload() || b.guiPayload())
        throw ComparisonException();
    if (a.m_type == Type::Bytes || b.m_type == Type::Bytes) {
        if (a.m_type != b.m_type)
            throw ComparisonException();
        return threeWay(*a.m_data.bytes, *b.m_data.bytes);
    }
    if (a.m_type == Type::Map && b.m_type == Type::Map) {
        auto i = a.m_data.map->begin();
        auto j = b.m_data.map->begin();
        for (; i != a.m_data.map->end() && j != b.m_data.map->end(); ++i, ++j) {
            if (const int c = compareUnits(i->first, j->first))
                return c;
            if (const int c = i->second.compare(j->second))
                return c;
        }
        if (i == a.m_data.map->end())
            return j == b.m_data.map->end() ? 0 : -1;
        return 1;
    }
    if (a.m_type == Type::List && b.m_type == Type::List) {
        const VariantList& x = *a.m_data.list;
        const VariantList& y = *b.m_data.list;
        for (std::size_t i = 0; i < x.size() && i < y.size(); ++i)
            if (const int c = x[i].compare(y[i]))
                return c;
        return threeWay(x.size(), y.size());
    }
    bool okA = false;
    bool okB = false;
    const String ta = a.toString(&okA);
    const String tb = b.toString(&okB);
    if (!okA || !okB)
        throw ComparisonException();
    return compareUnits(ta, tb);
}

} // namespace orvo
