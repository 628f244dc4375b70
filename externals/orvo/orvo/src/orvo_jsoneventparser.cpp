#include "orvo/orvo_jsoneventparser.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <limits>
#include <tuple>
#include <vector>

#include "orvo/orvo_jsonvalue.h"

namespace orvo {

namespace {

bool isSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}

bool isDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

bool isLetter(char ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

int hexValue(char ch)
{
    if (isDigit(ch))
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

} // namespace

JsonEventParser::JsonEventParser(Callback callback, void* user) : m_callback(callback), m_user(user) {}

void JsonEventParser::init()
{
    m_state = 0;
    m_depth = 0;
    m_arrays = 0;
    m_error = false;
    m_unquotedKey = false;
    m_escapeCount = 0;
    m_escapeValue = 0;
    m_highSurrogate = 0;
    m_comment = 0;
    m_ended = false;
    m_kind = JsonValueKind::None;
    m_text.clear();
}

bool JsonEventParser::atRest() const
{
    return !m_error && m_depth == 0 && m_comment == 0 && (m_state == 0 || m_state == 3);
}

int JsonEventParser::feed(char ch)
{
    if (m_error)
        return 1;
    if (m_ended)
        return refuse(); // nothing may follow the closing NUL, nor a NUL inside the text
    if (ch == '\0')
        m_ended = true;
    const bool quoted = (m_state >= 7 && m_state <= 10) || m_state == 20 || m_state == 21;
    if (!quoted) {
        switch (m_comment) {
        case 1: // a slash held back
            if (ch == '/') {
                m_comment = 2;
                return 0;
            }
            if (ch == '*') {
                m_comment = 3;
                step(' ');
                return m_error ? 1 : 0;
            }
            m_comment = 0;
            if (step('/'))
                return 1;
            break;
        case 2: // a line comment; its line end still separates tokens
            if (ch == '\n' || ch == '\r' || ch == '\0') {
                m_comment = 0;
                break;
            }
            return 0;
        case 3:
        case 4: // a block comment; the end of the text inside one is an error
            if (ch == '\0')
                return refuse();
            if (m_comment == 4 && ch == '/')
                m_comment = 0;
            else
                m_comment = ch == '*' ? 4 : 3;
            return 0;
        default:
            break;
        }
        if (ch == '/') {
            m_comment = 1;
            return 0;
        }
    }
    step(ch);
    return m_error ? 1 : 0;
}

std::size_t JsonEventParser::takeRun(const char* text, std::size_t size)
{
    if (m_error)
        return 0;
    std::size_t n = 0;
    if (m_comment == 2) {
        while (n < size && text[n] != '\n' && text[n] != '\r' && text[n] != '\0')
            ++n;
        return n;
    }
    if (m_comment != 0)
        return 0;
    switch (m_state) {
    case 7:
    case 10:
    case 20:
    case 21:
        while (n < size && text[n] != '"' && text[n] != '\\' && static_cast<unsigned char>(text[n]) >= 0x20)
            ++n;
        if (n == 0)
            return 0;
        if (m_textLimit == 0)
            m_text.append(text, n);
        else if (m_text.size() < m_textLimit)
            m_text.append(text, std::min(n, m_textLimit - m_text.size()));
        m_state = m_state <= 10 ? 10 : 21;
        return n;
    case 15:
    case 16:
    case 18:
        while (n < size && isDigit(text[n]))
            ++n;
        if (m_textLimit == 0)
            m_text.append(text, n);
        else if (m_text.size() < m_textLimit)
            m_text.append(text, std::min(n, m_textLimit - m_text.size()));
        return n;
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 11:
        while (n < size && (text[n] == ' ' || text[n] == '\t'))
            ++n;
        return n;
    default:
        return 0;
    }
}

void JsonEventParser::keep(char ch)
{
    if (m_textLimit == 0 || m_text.size() < m_textLimit)
        m_text.push_back(ch);
}

void JsonEventParser::appendUnit(std::uint32_t unit)
{
    // Surrogate pairs become one code point; a lone surrogate becomes U+FFFD so the text stays
    // valid UTF-8.
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    if (low && m_highSurrogate && m_highSurrogateEnd == m_text.size() && m_text.size() >= 3) {
        m_text.resize(m_text.size() - 3);
        unit = 0x10000 + ((std::uint32_t(m_highSurrogate) - 0xD800) << 10) + (unit - 0xDC00);
        m_highSurrogate = 0;
    } else {
        m_highSurrogate = 0;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            const std::size_t before = m_text.size();
            appendUnit(0xFFFD);
            if (m_text.size() == before + 3) {
                m_highSurrogate = std::uint16_t(unit);
                m_highSurrogateEnd = m_text.size();
            }
            return;
        }
        if (low)
            unit = 0xFFFD;
    }
    std::string bytes;
    AppendUtf8(unit, bytes);
    for (char b : bytes)
        keep(b);
}

void JsonEventParser::emit(JsonEvent event)
{
    if (m_callback)
        m_callback(event, *this);
}

int JsonEventParser::open(bool array)
{
    if (m_depth >= MaxDepth)
        return refuse();
    if (array)
        m_arrays |= std::uint64_t(1) << m_depth;
    else
        m_arrays &= ~(std::uint64_t(1) << m_depth);
    emit(array ? JsonEvent::BeginArray : JsonEvent::BeginObject);
    ++m_depth;
    m_state = array ? 2 : 4;
    return 0;
}

int JsonEventParser::close(bool array)
{
    if (m_depth == 0 || bool((m_arrays >> (m_depth - 1)) & 1) != array)
        return refuse();
    --m_depth;
    m_state = 3;
    emit(array ? JsonEvent::EndArray : JsonEvent::EndObject);
    return 0;
}

int JsonEventParser::delimiter(char ch)
{
    if (isSpace(ch) || ch == '\0') {
        m_state = 3;
        return 0;
    }
    if (ch == ',') {
        if (m_depth == 0)
            return refuse(); // one root value, no list of them
        m_state = (m_arrays >> (m_depth - 1)) & 1 ? 1 : 5;
        return 0;
    }
    if (ch == ']')
        return close(true);
    if (ch == '}')
        return close(false);
    return refuse();
}

int JsonEventParser::endScalar(JsonValueKind kind, char ch)
{
    m_kind = kind;
    emit(JsonEvent::Value);
    if (m_error)
        return 1;
    return delimiter(ch);
}

int JsonEventParser::keyword(char ch, char expected, int next)
{
    if (ch != expected)
        return refuse();
    keep(ch);
    m_state = next;
    return 0;
}

int JsonEventParser::startValue(char ch)
{
    auto begin = [&](int state) {
        m_text.clear();
        keep(ch);
        m_state = state;
        return 0;
    };
    switch (ch) {
    case '"':
        m_text.clear();
        m_state = 20;
        return 0;
    case '-':
        return begin(13);
    case '0':
        return begin(14);
    case '[':
        return open(true);
    case ']':
        return m_state == 1 ? refuse() : close(true);
    case '{':
        return open(false);
    case 't':
        return begin(22);
    case 'f':
        return begin(26);
    case 'n':
        return begin(31);
    default:
        if (ch >= '1' && ch <= '9')
            return begin(15);
        if (isSpace(ch))
            return 0;
        return refuse();
    }
}

int JsonEventParser::escape(char ch, int back)
{
    if (m_escapeCount > 0) {
        const int v = hexValue(ch);
        if (v < 0)
            return refuse();
        m_escapeValue = std::uint16_t(m_escapeValue * 16 + v);
        if (--m_escapeCount == 0) {
            appendUnit(m_escapeValue);
            m_state = back;
        }
        return 0;
    }
    switch (ch) {
    case '"':
    case '/':
    case '\\':
        keep(ch);
        break;
    case 'b':
        keep('\b');
        break;
    case 'f':
        keep('\f');
        break;
    case 'n':
        keep('\n');
        break;
    case 'r':
        keep('\r');
        break;
    case 't':
        keep('\t');
        break;
    case 'u':
        m_escapeCount = 4;
        m_escapeValue = 0;
        return 0;
    default:
        return refuse();
    }
    m_state = back;
    return 0;
}

int JsonEventParser::step(char ch)
{
    switch (m_state) {
    case 0:
    case 1:
    case 2:
        return startValue(ch);
    case 3:
        return isSpace(ch) ? 0 : delimiter(ch);
    case 4:
    case 5:
        if (ch == '}')
            return close(false);
        if (ch == '"') {
            m_text.clear();
            m_unquotedKey = false;
            m_state = 7;
            return 0;
        }
        if (isSpace(ch))
            return 0;
        if (isLetter(ch) || ch == '_') {
            m_text.clear();
            keep(ch);
            m_unquotedKey = true;
            m_state = 12;
            return 0;
        }
        return refuse();
    case 7:
    case 10:
        if (ch == '"') {
            emit(JsonEvent::Key);
            m_state = 11;
        } else if (ch == '\\') {
            m_escapeCount = 0;
            m_state = 8;
        } else if (static_cast<unsigned char>(ch) < 0x20) {
            return refuse(); // control characters only as escapes
        } else {
            keep(ch);
            m_state = 10;
        }
        return 0;
    case 8:
        return escape(ch, 10);
    case 9:
        return escape(ch, 21);
    case 11:
        if (ch == ':') {
            m_state = 2;
            return 0;
        }
        return isSpace(ch) ? 0 : refuse();
    case 12:
        if (isLetter(ch) || isDigit(ch) || ch == '_') {
            keep(ch);
            return 0;
        }
        if (ch == ':' || isSpace(ch)) {
            emit(JsonEvent::Key);
            m_state = ch == ':' ? 2 : 11;
            return 0;
        }
        return refuse();
    case 13:
        if (isDigit(ch)) {
            keep(ch);
            m_state = ch == '0' ? 14 : 15;
            return 0;
        }
        return refuse();
    case 14:
        if (ch == '.' || ch == 'x' || ch == 'e' || ch == 'E') {
            keep(ch);
            m_state = ch == '.' ? 16 : ch == 'x' ? 36 : 17;
            return 0;
        }
        return endScalar(JsonValueKind::Number, ch);
    case 15:
        if (ch == '.' || isDigit(ch) || ch == 'e' || ch == 'E') {
            keep(ch);
            if (ch == '.')
                m_state = 16;
            else if (!isDigit(ch))
                m_state = 17;
            return 0;
        }
        return endScalar(JsonValueKind::Number, ch);
    case 16:
        if (isDigit(ch) || ch == 'e' || ch == 'E') {
            keep(ch);
            if (!isDigit(ch))
                m_state = 17;
            return 0;
        }
        return endScalar(JsonValueKind::Number, ch);
    case 17:
        if (ch == '+' || ch == '-' || isDigit(ch)) {
            keep(ch);
            m_state = isDigit(ch) ? 18 : 35;
            return 0;
        }
        return refuse();
    case 35: // after the exponent's sign: a digit must follow
        if (isDigit(ch)) {
            keep(ch);
            m_state = 18;
            return 0;
        }
        return refuse();
    case 36: // after "0x": a hexadecimal digit must follow
        if (hexValue(ch) >= 0) {
            keep(ch);
            m_state = 19;
            return 0;
        }
        return refuse();
    case 18:
        if (isDigit(ch)) {
            keep(ch);
            return 0;
        }
        return endScalar(JsonValueKind::Number, ch);
    case 19:
        if (hexValue(ch) >= 0) {
            keep(ch);
            return 0;
        }
        return endScalar(JsonValueKind::Number, ch);
    case 20:
    case 21:
        if (ch == '"') {
            m_kind = JsonValueKind::String;
            m_state = 3;
            emit(JsonEvent::Value);
        } else if (ch == '\\') {
            m_escapeCount = 0;
            m_state = 9;
        } else if (static_cast<unsigned char>(ch) < 0x20) {
            return refuse();
        } else {
            keep(ch);
            m_state = 21;
        }
        return 0;
    case 22:
        return keyword(ch, 'r', 23);
    case 23:
        return keyword(ch, 'u', 24);
    case 24:
        return keyword(ch, 'e', 25);
    case 25:
        return endScalar(JsonValueKind::True, ch);
    case 26:
        return keyword(ch, 'a', 27);
    case 27:
        return keyword(ch, 'l', 28);
    case 28:
        return keyword(ch, 's', 29);
    case 29:
        return keyword(ch, 'e', 30);
    case 30:
        return endScalar(JsonValueKind::False, ch);
    case 31:
        return keyword(ch, 'u', 32);
    case 32:
        return keyword(ch, 'l', 33);
    case 33:
        return keyword(ch, 'l', 34);
    case 34:
        return endScalar(JsonValueKind::Null, ch);
    default:
        return refuse();
    }
}

JsonParseResult JsonParseText(JsonEventParser& parser, const char* text, std::size_t size)
{
    int line = 1;
    int column = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (const std::size_t run = parser.takeRun(text + i, size - i)) {
            column += static_cast<int>(run);
            i += run;
            if (i == size)
                break;
        }
        parser.offset = i;
        parser.line = line;
        parser.column = column;
        // Only the driver's own NUL closes the text; one inside it is refused where it stands.
        if (text[i] == '\0') {
            parser.fail();
            return {1, line, column};
        }
        if (parser.feed(text[i]))
            return {1, line, column};
        if (text[i] == '\n') {
            ++line;
            column = 0;
        } else if (text[i] != '\r') {
            ++column;
        }
    }
    parser.offset = size;
    parser.line = line;
    parser.column = column;
    if (parser.feed('\0') || !parser.atRest())
        return {1, line, column};
    return {0, line, column};
}

JsonParseResult JsonParseText(JsonEventParser& parser, const String& text)
{
    const std::string utf8 = ToUtf8(text);
    return JsonParseText(parser, utf8.data(), utf8.size());
}

namespace {

// Decodes the parser's UTF-8 text into a reused buffer. Unlike FromUtf8 a U+0000 (read from its
// escape) stays part of the text; a malformed sequence becomes U+FFFD as there.
void widenUtf8(const std::string& text, std::wstring& out)
{
    out.resize(text.size()); // keeps the capacity, unlike assigning a range
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t w = 0;
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            out[w++] = wchar_t(b);
            ++i;
            continue;
        }
        int len = 0;
        std::uint32_t c = 0;
        std::uint32_t min = 0;
        if ((b & 0xE0) == 0xC0) {
            len = 2, c = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3, c = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4, c = b & 0x07, min = 0x10000;
        } else {
            out[w++] = wchar_t(0xFFFD);
            ++i;
            continue;
        }
        int k = 1;
        for (; k < len && i + std::size_t(k) < n && (p[i + std::size_t(k)] & 0xC0) == 0x80; ++k)
            c = (c << 6) | (p[i + std::size_t(k)] & 0x3F);
        if (k < len) {
            out[w++] = wchar_t(0xFFFD);
            i += std::size_t(k);
            continue;
        }
        out[w++] = c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? wchar_t(0xFFFD) : wchar_t(c);
        i += std::size_t(len);
    }
    out.resize(w);
}

// Every number as a double; hexadecimal digits after "0x" included. False when no digit is read.
bool textToDouble(const std::string& text, double& value)
{
    // The C locale: the decimal point of a JSON number never depends on the user's settings.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const std::size_t p = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.compare(p, 2, "0x") == 0 && (text.size() == p + 2 || hexValue(text[p + 2]) < 0))
        return false;
    // Both round correctly, so the fast reader's result stands whenever it takes the whole text;
    // hexadecimal, overflow and underflow are left to strtod.
    const auto fast = std::from_chars(text.data(), text.data() + text.size(), value);
    if (fast.ec == std::errc() && fast.ptr == text.data() + text.size())
        return true;
    char* end = nullptr;
    value = strtod_l(text.c_str(), &end, cLocale);
    return end != text.c_str();
}

bool typedNumber(const std::string& text, Variant& out)
{
    if (std::any_of(text.begin(), text.end(), [](char c) { return c == '.' || c == 'e' || c == 'E'; })) {
        double d = 0;
        if (!textToDouble(text, d))
            return false;
        out = Variant(d);
        return true;
    }
    const bool negative = !text.empty() && text[0] == '-';
    std::size_t p = negative ? 1 : 0;
    const bool hex = text.compare(p, 2, "0x") == 0;
    if (hex)
        p += 2;
    std::uint64_t magnitude = 0;
    const auto r = std::from_chars(text.data() + p, text.data() + text.size(), magnitude, hex ? 16 : 10);
    if (r.ptr == text.data() + p)
        return false;
    if (r.ec == std::errc::result_out_of_range) {
        // Too large for 64 bits: keep the magnitude rather than a wrapped value.
        double d = 0;
        textToDouble(text, d);
        out = Variant(d);
        return true;
    }
    if (!negative)
        out = Variant(magnitude);
    else if (magnitude <= 0x80000000u)
        out = Variant(static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude)));
    else if (magnitude <= 0x8000000000000000u)
        out = Variant(static_cast<std::int64_t>(0 - magnitude));
    else
        out = Variant(-static_cast<double>(magnitude));
    return true;
}

} // namespace

// Builds the tree in place as the events arrive, so that a refused document keeps what was read.
class JsonVariantBuilder
{
public:
    JsonVariantBuilder(Variant& target, bool doubles) : m_doubles(doubles)
    {
        m_stack.push_back(&target);
    }

    static void event(JsonEvent event, JsonEventParser& parser)
    {
        static_cast<JsonVariantBuilder*>(parser.user())->take(event, parser);
    }

private:
    void pushElementIfList()
    {
        Variant* top = m_stack.back();
        if (top->type() == Variant::Type::List) {
            VariantList& list = top->asList();
            list.emplace_back();
            m_stack.push_back(&list.back());
        }
    }

    // The value is made straight from the text, without a temporary to copy from.
    void setText(Variant& slot, const std::string& text)
    {
        widenUtf8(text, m_wide);
        Variant::Text* const value = Variant::makeText(m_wide.data(), m_wide.size());
        slot.clear();
        slot.m_type = Variant::Type::String;
        slot.m_data.text = value;
    }

    void take(JsonEvent event, JsonEventParser& parser)
    {
        if (m_stack.empty()) {
            parser.fail(); // a second root value
            return;
        }
        switch (event) {
        case JsonEvent::BeginObject:
            pushElementIfList();
            *m_stack.back() = Variant(VariantMap());
            break;
        case JsonEvent::BeginArray:
            pushElementIfList();
            *m_stack.back() = Variant(VariantList());
            break;
        case JsonEvent::EndObject:
        case JsonEvent::EndArray:
            m_stack.pop_back();
            break;
        case JsonEvent::Key: {
            Variant* top = m_stack.back();
            if (!m_doubles && top->type() != Variant::Type::Map) {
                parser.fail();
                return;
            }
            VariantMap& map = top->asMap();
            widenUtf8(parser.text(), m_wide);
            const auto placed = map.emplace(std::piecewise_construct,
                                            std::forward_as_tuple(m_wide.data(), m_wide.size()), std::forward_as_tuple());
            Variant& entry = placed.first->second;
            entry.setEmpty(); // a repeated key overwrites the earlier value
            m_stack.push_back(&entry);
            break;
        }
        case JsonEvent::Value: {
            pushElementIfList();
            Variant& slot = *m_stack.back();
            switch (parser.valueKind()) {
            case JsonValueKind::String:
                setText(slot, parser.text());
                break;
            case JsonValueKind::Number:
                if (m_doubles) {
                    double d = 0;
                    if (!textToDouble(parser.text(), d)) {
                        parser.fail();
                        return;
                    }
                    slot = Variant(d);
                } else if (!typedNumber(parser.text(), slot)) {
                    parser.fail();
                    return;
                }
                break;
            case JsonValueKind::True:
                slot = Variant(true);
                break;
            case JsonValueKind::False:
                slot = Variant(false);
                break;
            case JsonValueKind::Null:
                slot.setEmpty();
                break;
            default:
                if (!m_doubles)
                    throw JsonUnhandledValueType();
                parser.fail();
                return;
            }
            m_stack.pop_back();
            break;
        }
        default:
            parser.fail();
            break;
        }
    }

    std::vector<Variant*> m_stack;
    bool m_doubles = false;
    std::wstring m_wide; // reused, so that keys and strings cost one allocation each
};

namespace {

JsonParseResult readVariant(const char* text, std::size_t size, Variant& target, bool doubles)
{
    JsonVariantBuilder builder(target, doubles);
    JsonEventParser parser(&JsonVariantBuilder::event, &builder);
    parser.init();
    return JsonParseText(parser, text, size);
}

} // namespace

JsonParseResult JsonReadVariant(const char* text, std::size_t size, Variant& target)
{
    return readVariant(text, size, target, false);
}

JsonParseResult JsonReadVariantDoubles(const char* text, std::size_t size, Variant& target)
{
    return readVariant(text, size, target, true);
}

std::size_t JsonFindExtent(const std::uint8_t* data, std::size_t size)
{
    JsonEventParser parser;
    parser.init();
    parser.setTextLimit(127);
    for (std::size_t i = 0; i < size; ++i) {
        const int before = parser.depth();
        if (parser.feed(static_cast<char>(data[i])))
            return 0;
        if (before > 0 && parser.depth() == 0)
            return i + 1;
    }
    return 0;
}

} // namespace orvo
