#include "orvo/orvo_string.h"

#include <cwctype>
#include <xxhash.h>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_parsers_errors.h"

namespace orvo {

namespace {

// Windows-1252, 0x80..0x9F; the five unassigned bytes map to the same C1 code points as on Windows.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

unsigned normalise(unsigned cp)
{
    if (cp == CP_Ansi)
        return CP_Windows1252;
    if (cp == CP_Oem)
        return CP_Oem437;
    return cp;
}

void appendUtf8Lenient(std::uint32_t c, std::string& out)
{
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        c = 0xFFFD;
    AppendUtf8(c, out);
}

// The wide-to-narrow body: characters the code page lacks become '?'.
std::string narrowFrom(unsigned cp, const wchar_t* text, std::size_t count)
{
    std::string out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t c = std::uint32_t(text[i]);
        switch (cp) {
        case CP_Utf8:
            appendUtf8Lenient(c, out);
            break;
        case CP_Latin1:
            out.push_back(c <= 0xFF ? char(c) : '?');
            break;
        case CP_Windows1252: {
            if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
                out.push_back(char(c));
                break;
            }
            char b = '?';
            for (int k = 0; k < 32; ++k)
                if (kCp1252High[k] == c)
                    b = char(0x80 + k);
            out.push_back(b);
            break;
        }
        case CP_Oem437: {
            if (c < 0x80) {
                out.push_back(char(c));
                break;
            }
            char b = '?';
            for (int k = 0; k < 128; ++k)
                if (kCp437High[k] == c)
                    b = char(0x80 + k);
            out.push_back(b);
            break;
        }
        default:
            out.push_back(c < 0x80 ? char(c) : '?');
            break;
        }
    }
    return out;
}

void decodeUtf8(const unsigned char* p, std::size_t n, std::wstring& out)
{
    std::size_t i = 0;
    while (i < n) {
        unsigned char b = p[i];
        if (b < 0x80) {
            out.push_back(wchar_t(b));
            ++i;
            continue;
        }
        int len = 0;
        std::uint32_t c = 0, min = 0;
        if ((b & 0xE0) == 0xC0) {
            len = 2, c = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3, c = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4, c = b & 0x07, min = 0x10000;
        } else {
            out.push_back(wchar_t(0xFFFD));
            ++i;
            continue;
        }
        int k = 1;
        for (; k < len && i + k < n; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                break;
            c = (c << 6) | (p[i + k] & 0x3F);
        }
        if (k < len) {
            out.push_back(wchar_t(0xFFFD));
            i += k;
            continue;
        }
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        out.push_back(wchar_t(c));
        i += len;
    }
}

std::wstring wideFrom(unsigned cp, const char* text, std::size_t count)
{
    std::wstring out;
    out.reserve(count);
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    switch (cp) {
    case CP_Utf8:
        decodeUtf8(p, count, out);
        break;
    case CP_Latin1:
        for (std::size_t i = 0; i < count; ++i)
            out.push_back(wchar_t(p[i]));
        break;
    case CP_Oem437:
        for (std::size_t i = 0; i < count; ++i)
            out.push_back(p[i] < 0x80 ? wchar_t(p[i]) : wchar_t(kCp437High[p[i] - 0x80]));
        break;
    case CP_Windows1252:
    default:
        for (std::size_t i = 0; i < count; ++i) {
            unsigned char b = p[i];
            out.push_back(b >= 0x80 && b < 0xA0 ? wchar_t(kCp1252High[b - 0x80]) : wchar_t(b));
        }
        break;
    }
    return out;
}

void dropOneTrailingNul(std::string& s)
{
    if (!s.empty() && s.back() == '\0')
        s.pop_back();
}
void dropOneTrailingNul(std::wstring& s)
{
    if (!s.empty() && s.back() == L'\0')
        s.pop_back();
}
String upToNul(const std::wstring& s)
{
    auto n = s.find(L'\0');
    return String(s.data(), n == std::wstring::npos ? s.size() : n);
}

} // namespace

// ---- String -----------------------------------------------------------------------------------

String::String(const char* ansi)
{
    if (ansi) {
        std::wstring w = wideFrom(CP_Windows1252, ansi, std::char_traits<char>::length(ansi));
        wxString::assign(w.data(), w.size());
    }
}

String::String(const char* ansi, std::size_t bytes)
{
    if (ansi && bytes) {
        std::wstring w = wideFrom(CP_Windows1252, ansi, bytes);
        dropOneTrailingNul(w);
        wxString::assign(w.data(), w.size());
    }
}

String& String::assign(const String& other)
{
    if (&other == this)
        return *this;
    clear();
    append(other.wc_str(), other.length());
    return *this;
}

String String::mid(std::size_t start, std::size_t count) const
{
    if (start >= length())
        return String();
    std::size_t n = std::min(count, length() - start);
    return String(wc_str() + start, n);
}

bool IsTrimSpace(wchar_t ch)
{
    return ch == 0x200B || std::iswspace(wint_t(ch));
}

void String::trimRight()
{
    std::size_t n = length();
    const wchar_t* p = wc_str();
    while (n > 0 && (p[n - 1] == L'\0' || IsTrimSpace(p[n - 1])))
        --n;
    if (n != length())
        wxString::erase(n);
}

void String::trimLeft()
{
    std::size_t i = 0;
    const wchar_t* p = wc_str();
    while (i < length() && p[i] != L'\0' && IsTrimSpace(p[i]))
        ++i;
    if (i)
        wxString::erase(0, i);
}

std::wstring String::toStdWString() const
{
    const wchar_t* p = wc_str();
    std::size_t n = 0;
    while (n < length() && p[n] != L'\0')
        ++n;
    return std::wstring(p, n);
}

bool StartsWith(const String& text, const String& prefix)
{
    if (prefix.length() > text.length())
        return false;
    return std::wmemcmp(text.wc_str(), prefix.wc_str(), prefix.length()) == 0;
}

bool EndsWith(const String& text, const String& suffix)
{
    if (suffix.length() > text.length())
        return false;
    return std::wmemcmp(text.wc_str() + text.length() - suffix.length(), suffix.wc_str(), suffix.length()) == 0;
}

String Trim(const String& text)
{
    String r(text);
    r.trimRight();
    r.trimLeft();
    return r;
}

namespace {
bool narrowSpace(char c)
{
    // Sign-extended, as the 16-bit test saw it: bytes 0x80..0xFF are never white space.
    const int v = static_cast<signed char>(c);
    return c == '\0' || (v >= 0 && IsTrimSpace(wchar_t(v)));
}
wchar_t lowerUnit(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') ? wchar_t(c + 32) : c;
}
} // namespace

void trimLeft(std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && narrowSpace(text[i]))
        ++i;
    text.erase(0, i);
}

void trimRight(std::string& text)
{
    std::size_t n = text.size();
    while (n > 0 && narrowSpace(text[n - 1]))
        --n;
    text.erase(n);
}

String ToLower(const String& text)
{
    String r(text);
    ToLower(r, 1);
    return r;
}

void ToLower(String& text, int)
{
    std::wstring w(text.wc_str(), text.length());
    for (auto& c : w)
        c = lowerUnit(c);
    text.wxString::assign(w.data(), w.size());
}

void ToLower(std::string& text)
{
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
}

std::string ToLowerCopy(const std::string& text)
{
    std::string r(text);
    ToLower(r);
    return r;
}

std::u16string ToUtf16(const String& text)
{
    std::u16string out;
    out.reserve(text.length());
    const wchar_t* p = text.wc_str();
    for (std::size_t i = 0; i < text.length(); ++i) {
        std::uint32_t c = std::uint32_t(p[i]);
        if (c > 0xFFFF && c <= 0x10FFFF) {
            c -= 0x10000;
            out.push_back(char16_t(0xD800 + (c >> 10)));
            out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(char16_t(c > 0x10FFFF ? 0xFFFD : c));
        }
    }
    return out;
}

String FromUtf16(const char16_t* units, std::size_t count)
{
    std::wstring w;
    w.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        w.push_back(wchar_t(c));
    }
    return String(w);
}

std::uint32_t StringHash(const String& text)
{
    std::u16string u = ToUtf16(text);
    std::string bytes;
    bytes.resize(u.size() * 2);
    for (std::size_t i = 0; i < u.size(); ++i) {
        bytes[2 * i] = char(u[i] & 0xFF);
        bytes[2 * i + 1] = char(u[i] >> 8);
    }
    return XXH32(bytes.data(), bytes.size(), 0);
}

// ---- conversions ------------------------------------------------------------------------------

std::string MultiByteFromWide(unsigned codePage, const wchar_t* text, std::size_t count)
{
    if (!text || count == 0)
        return std::string();
    std::string s = narrowFrom(normalise(codePage), text, count);
    dropOneTrailingNul(s);
    return s;
}

std::string ToAnsi(const wchar_t* text, std::size_t count)
{
    return MultiByteFromWide(CP_Ansi, text, count);
}

std::string ToAnsi(const String& text)
{
    return MultiByteFromWide(CP_Ansi, text.wc_str(), text.length());
}

std::string ToUtf8(const String& text)
{
    return MultiByteFromWide(CP_Utf8, text.wc_str(), text.length());
}

std::string Utf8FromWideZ(const wchar_t* text)
{
    if (!text)
        return std::string();
    return narrowFrom(CP_Utf8, text, std::char_traits<wchar_t>::length(text));
}

void Utf8FromWideZ(const wchar_t* text, std::vector<char>& out)
{
    std::string s = Utf8FromWideZ(text);
    out.assign(s.begin(), s.end());
}

std::vector<std::uint8_t> ToUtf8Bytes(const String& text)
{
    std::string s = narrowFrom(CP_Utf8, text.wc_str(), text.length());
    auto n = s.find('\0');
    if (n != std::string::npos)
        s.resize(n);
    std::vector<std::uint8_t> out(s.begin(), s.end());
    out.push_back(0);
    return out;
}

std::wstring FromAnsi(const char* text)
{
    if (!text)
        return std::wstring();
    return wideFrom(CP_Windows1252, text, std::char_traits<char>::length(text));
}

std::wstring FromAnsi(const char* text, std::size_t count)
{
    if (!text || !count)
        return std::wstring();
    std::wstring w = wideFrom(CP_Windows1252, text, count);
    dropOneTrailingNul(w);
    return w;
}

String StringFromMultiByte(unsigned codePage, const char* text)
{
    if (!text)
        return String();
    return upToNul(wideFrom(normalise(codePage), text, std::char_traits<char>::length(text)));
}

String StringFromMultiByte(unsigned codePage, const std::string& text)
{
    return StringFromMultiByte(codePage, text.c_str());
}

String StringFromMultiByte(unsigned codePage, const char* text, std::size_t bytes)
{
    if (!text || !bytes)
        return String();
    return upToNul(wideFrom(normalise(codePage), text, bytes));
}

String FromUtf8(const char* text)
{
    return StringFromMultiByte(CP_Utf8, text);
}

String FromUtf8(const std::string& text)
{
    return StringFromMultiByte(CP_Utf8, text.data(), text.size());
}

String FromUtf8(const std::vector<std::uint8_t>& bytes)
{
    return StringFromMultiByte(CP_Utf8, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

String FromOem(const char* text)
{
    return StringFromMultiByte(CP_Oem437, text);
}

String FromOem(const std::string& text)
{
    return StringFromMultiByte(CP_Oem437, text.c_str());
}

std::string ToOem(const String& text)
{
    std::string s = narrowFrom(CP_Oem437, text.wc_str(), text.length());
    auto n = s.find('\0');
    if (n != std::string::npos)
        s.resize(n);
    return s;
}

std::ostream& operator<<(std::ostream& os, const std::wstring& text)
{
    return os << ToAnsi(text.data(), text.size());
}

// ---- byte encoder and decoder ---------------------------------------------------------------

void EncodeString(const String& text, std::vector<std::uint8_t>& bytes, unsigned encoding)
{
    if (text.empty()) {
        bytes.clear();
        return;
    }
    if (encoding == CP_Utf16) {
        std::u16string u = ToUtf16(text);
        bytes.assign((u.size() + 1) * 2, 0);
        for (std::size_t i = 0; i < u.size(); ++i) {
            bytes[2 * i] = std::uint8_t(u[i] & 0xFF);
            bytes[2 * i + 1] = std::uint8_t(u[i] >> 8);
        }
        return;
    }
    if (encoding == CP_Latin1 || encoding == CP_Utf8) {
        std::string s = narrowFrom(encoding, text.wc_str(), text.length());
        bytes.assign(s.begin(), s.end());
        if (bytes.empty() || bytes.back() != 0)
            bytes.push_back(0);
        return;
    }
    throw Exception(String("Unsupported character encoding in 'EncodeString' function"));
}

void DecodeString(String& text, const void* bytes, std::size_t count, unsigned encoding)
{
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    if (encoding == CP_Utf16) {
        std::u16string u(count / 2, u'\0');
        for (std::size_t i = 0; i < u.size(); ++i)
            u[i] = char16_t(p[2 * i] | (p[2 * i + 1] << 8));
        text = FromUtf16(u.data(), u.size());
        return;
    }
    if (encoding == CP_Latin1 || encoding == CP_Utf8) {
        if (!count) {
            text.clear();
            return;
        }
        text = upToNul(wideFrom(encoding, reinterpret_cast<const char*>(p), count));
        return;
    }
    throw Exception(String("Unsupported character encoding in 'DecodeString' function"));
}

void AppendUtf8(std::uint32_t c, std::string& out)
{
    if (c >= 0xD800 && c <= 0xDFFF)
        throw parsers::EncodingException("Can't UTF8 encode a UTF16 surrogate character");
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c <= 0xFFFF) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c <= 0x10FFFF) {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        throw parsers::EncodingException("Can't UTF8 encode codepoints larger than 0x10FFFF");
    }
}

// ---- hexadecimal text ---------------------------------------------------------------------------

namespace {
template <class Ch>
void toHexT(const std::uint8_t* bytes, std::size_t count, Ch* out)
{
    static const char digits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < count; ++i) {
        out[2 * i] = Ch(digits[bytes[i] >> 4]);
        out[2 * i + 1] = Ch(digits[bytes[i] & 0xF]);
    }
    out[2 * count] = Ch(0);
}
template <class Ch>
bool fromHexT(const Ch* text, std::size_t count, std::uint8_t* out)
{
    if (count % 2)
        return false;
    for (std::size_t i = 0; i < count; i += 2) {
        int hi = HexDigitValue(std::uint32_t(text[i])), lo = HexDigitValue(std::uint32_t(text[i + 1]));
        if (hi < 0 || lo < 0)
            return false;
        out[i / 2] = std::uint8_t(hi * 16 + lo);
    }
    return true;
}
} // namespace

int HexDigitValue(std::uint32_t c)
{
    if (c >= '0' && c <= '9')
        return int(c - '0');
    if (c >= 'A' && c <= 'F')
        return int(c - 'A') + 10;
    if (c >= 'a' && c <= 'f')
        return int(c - 'a') + 10;
    return -1;
}

void ToHex(const std::uint8_t* bytes, std::size_t count, wchar_t* out)
{
    toHexT(bytes, count, out);
}
void ToHex(const std::uint8_t* bytes, std::size_t count, char* out)
{
    toHexT(bytes, count, out);
}
bool FromHex(const wchar_t* text, std::size_t count, std::uint8_t* out)
{
    return fromHexT(text, count, out);
}
bool FromHex(const char* text, std::size_t count, std::uint8_t* out)
{
    return fromHexT(text, count, out);
}

// ---- StringView -------------------------------------------------------------------------------

template <class Ch>
StringView<Ch>::StringView(const Ch* begin, const Ch* end) : m_begin(begin), m_end(end)
{
    const bool valid = (!begin && !end) || (begin && end && end >= begin);
    if (!valid)
        throw InternalException(String(translate(String("StringView: invalid range: 0x%0...0x%1")))
                                    .argHex(reinterpret_cast<std::uintptr_t>(begin))
                                    .argHex(reinterpret_cast<std::uintptr_t>(end)));
}

template <class Ch>
StringView<Ch>::StringView(const Ch* text) : m_begin(text), m_end(text ? text + std::char_traits<Ch>::length(text) : nullptr)
{
}

template <class Ch>
long StringView<Ch>::indexOf(Ch ch) const
{
    for (const Ch* p = m_begin; p != m_end; ++p)
        if (*p == ch)
            return long(p - m_begin);
    return -1;
}

template <class Ch>
StringView<Ch> StringView<Ch>::split(long position)
{
    StringView first;
    if (position < 0) {
        first = *this;
        m_begin = m_end;
        return first;
    }
    first.m_begin = m_begin;
    first.m_end = m_begin + position;
    m_begin = std::min(m_end, m_begin + position + 1);
    return first;
}

template class StringView<char>;
template class StringView<wchar_t>;

// ---- StringStream buffer ------------------------------------------------------------------------

template <class Ch>
typename StringStreamBuf<Ch>::int_type StringStreamBuf<Ch>::overflow(int_type ch)
{
    if (traits_type::eq_int_type(ch, traits_type::eof()))
        return 0;
    m_target->append(1, wchar_t(traits_type::to_char_type(ch)));
    return ch;
}

template <class Ch>
typename StringStreamBuf<Ch>::int_type StringStreamBuf<Ch>::underflow()
{
    if (m_held)
        return traits_type::to_int_type(Ch(m_last));
    if (m_readPos >= m_target->length())
        return traits_type::eof();
    m_last = std::uint16_t((*m_target)[m_readPos++]);
    m_held = true;
    return traits_type::to_int_type(Ch(m_last));
}

template <class Ch>
typename StringStreamBuf<Ch>::int_type StringStreamBuf<Ch>::uflow()
{
    if (m_held) {
        m_held = false;
        return traits_type::to_int_type(Ch(m_last));
    }
    if (m_readPos >= m_target->length())
        return traits_type::eof();
    m_last = std::uint16_t((*m_target)[m_readPos++]);
    return traits_type::to_int_type(Ch(m_last));
}

template <class Ch>
typename StringStreamBuf<Ch>::int_type StringStreamBuf<Ch>::pbackfail(int_type ch)
{
    if (m_held)
        return traits_type::eof();
    if (!traits_type::eq_int_type(ch, traits_type::eof()))
        m_last = std::uint16_t(traits_type::to_char_type(ch));
    return traits_type::to_int_type(Ch(m_last));
}

template class StringStreamBuf<wchar_t>;

} // namespace orvo
