#pragma once
// The class library's text type and its encodings. A String holds wide characters (32-bit
// wchar_t on Linux); where a stored format or a digest needs UTF-16 code units the conversion
// happens at that boundary (EncodeString 1200, StringHash). "ANSI" is Windows-1252 and "OEM"
// is code page 437, converted by our own tables, not by the C library's locale.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include <wx/string.h>

#include "orvo/orvo_stringarg.h"

namespace orvo {

/// Windows code page numbers understood by the conversions.
enum CodePage : unsigned {
    CP_Ansi = 0,      // the ANSI code page, Windows-1252 here
    CP_Oem = 1,       // the OEM code page, 437 here
    CP_Windows1252 = 1252,
    CP_Oem437 = 437,
    CP_Utf16 = 1200,
    CP_Latin1 = 28591,
    CP_Utf8 = 65001,
};

class String : public wxString, public StringArg<0>
{
public:
    String() = default;
    String(const char* ansi);
    String(const char* ansi, std::size_t bytes);
    String(const wchar_t* text) : wxString(text ? text : L"") {}
    String(const wchar_t* text, std::size_t count) : wxString(text, count) {}
    String(const std::wstring& text) : wxString(text) {}
    /// Takes the wide text of any wxString.
    String(const wxString& text) : wxString(text.wc_str(), text.length()) {}
    String(std::size_t count, wchar_t ch) : wxString(ch, count) {}

    String(const String& other) : wxString(other.wc_str(), other.length()), StringArg<0>() {}
    String(String&& other) noexcept : wxString(std::move(static_cast<wxString&>(other))) {}
    String& operator=(const String& other)
    {
        return assign(other);
    }
    String& operator=(String&& other) noexcept
    {
        wxString::operator=(std::move(static_cast<wxString&>(other)));
        return *this;
    }
    String& operator=(const wchar_t* text)
    {
        wxString::operator=(text ? text : L"");
        return *this;
    }
    String& operator=(const char* ansi)
    {
        return *this = String(ansi);
    }

    /// Clears, then appends; self-assignment changes nothing.
    String& assign(const String& other);

    String mid(std::size_t start, std::size_t count = npos) const;
    void trimRight();
    void trimLeft();
    std::wstring toStdWString() const;

    const wchar_t* c_wstr() const
    {
        return wc_str();
    }
};

inline String operator+(const String& a, const String& b)
{
    String r(a);
    r.append(b);
    return r;
}
inline String operator+(const String& a, const wchar_t* b)
{
    return a + String(b);
}
inline String operator+(const wchar_t* a, const String& b)
{
    return String(a) + b;
}
inline String operator+(const String& a, const char* b)
{
    return a + String(b);
}
inline String operator+(const char* a, const String& b)
{
    return String(a) + b;
}

/// White space as the trimming functions see it: iswspace or U+200B.
bool IsTrimSpace(wchar_t ch);

bool StartsWith(const String& text, const String& prefix);
bool EndsWith(const String& text, const String& suffix);
String Trim(const String& text);
void trimLeft(std::string& text);
void trimRight(std::string& text);
String ToLower(const String& text);
void ToLower(String& text, int inPlace);
void ToLower(std::string& text);
std::string ToLowerCopy(const std::string& text);

/// xxHash32, seed 0, over the text's UTF-16 code units as little-endian bytes.
std::uint32_t StringHash(const String& text);

struct StringHasher
{
    std::size_t operator()(const String& s) const
    {
        return StringHash(s);
    }
};

// Conversions. Narrow text is produced or read in one explicit code page.
std::string MultiByteFromWide(unsigned codePage, const wchar_t* text, std::size_t count);
std::string ToAnsi(const wchar_t* text, std::size_t count);
std::string ToAnsi(const String& text);
std::string ToUtf8(const String& text);
std::string Utf8FromWideZ(const wchar_t* text);
void Utf8FromWideZ(const wchar_t* text, std::vector<char>& out);
std::vector<std::uint8_t> ToUtf8Bytes(const String& text);
std::wstring FromAnsi(const char* text);
std::wstring FromAnsi(const char* text, std::size_t count);
String StringFromMultiByte(unsigned codePage, const char* text);
String StringFromMultiByte(unsigned codePage, const std::string& text);
String StringFromMultiByte(unsigned codePage, const char* text, std::size_t bytes);
String FromUtf8(const char* text);
String FromUtf8(const std::string& text);
String FromUtf8(const std::vector<std::uint8_t>& bytes);
String FromOem(const char* text);
String FromOem(const std::string& text);
std::string ToOem(const String& text);

/// The wide text as UTF-16 code units (surrogate pairs above U+FFFF) and back.
std::u16string ToUtf16(const String& text);
String FromUtf16(const char16_t* units, std::size_t count);

std::ostream& operator<<(std::ostream& os, const std::wstring& text);

void EncodeString(const String& text, std::vector<std::uint8_t>& bytes, unsigned encoding);
void DecodeString(String& text, const void* bytes, std::size_t count, unsigned encoding);
void AppendUtf8(std::uint32_t codePoint, std::string& out);

/// 0..15 for a hexadecimal digit (either case), else -1.
int HexDigitValue(std::uint32_t ch);

void ToHex(const std::uint8_t* bytes, std::size_t count, wchar_t* out);
void ToHex(const std::uint8_t* bytes, std::size_t count, char* out);
bool FromHex(const wchar_t* text, std::size_t count, std::uint8_t* out);
bool FromHex(const char* text, std::size_t count, std::uint8_t* out);

template <class Ch>
class StringView
{
public:
    StringView() = default;
    StringView(const Ch* begin, const Ch* end);
    StringView(const Ch* text);

    const Ch* begin() const
    {
        return m_begin;
    }
    const Ch* end() const
    {
        return m_end;
    }
    std::size_t size() const
    {
        return std::size_t(m_end - m_begin);
    }
    bool empty() const
    {
        return m_begin == m_end;
    }
    long indexOf(Ch ch) const;
    /// Returns the first `position` characters and moves this view past the separator there;
    /// -1 returns the whole view and leaves this one empty.
    StringView split(long position);
    std::basic_string<Ch> str() const
    {
        return std::basic_string<Ch>(m_begin, m_end);
    }
    operator std::basic_string<Ch>() const
    {
        return str();
    }

private:
    const Ch* m_begin = nullptr;
    const Ch* m_end = nullptr;
};

extern template class StringView<char>;
extern template class StringView<wchar_t>;

template <class Ch>
class StringStreamBuf : public std::basic_streambuf<Ch>
{
public:
    using int_type = typename std::basic_streambuf<Ch>::int_type;
    using traits_type = typename std::basic_streambuf<Ch>::traits_type;

    explicit StringStreamBuf(String& target) : m_target(&target) {}

protected:
    int_type overflow(int_type ch) override;
    int_type pbackfail(int_type ch) override;
    int_type underflow() override;
    int_type uflow() override;

private:
    String* m_target;
    std::size_t m_readPos = 0;
    std::uint16_t m_last = 0;
    bool m_held = false;
};

template <class Ch>
class StringStreamBase : public std::basic_ostream<Ch>
{
public:
    explicit StringStreamBase(String& target) : std::basic_ostream<Ch>(nullptr), m_buf(target)
    {
        this->init(&m_buf);
    }

private:
    StringStreamBuf<Ch> m_buf;
};

/// A wide output stream appending to a String (the target is not cleared first).
class StringStream : public StringStreamBase<wchar_t>
{
public:
    explicit StringStream(String& target) : StringStreamBase<wchar_t>(target) {}
};

} // namespace orvo

template <>
struct std::hash<orvo::String>
{
    std::size_t operator()(const orvo::String& s) const
    {
        return orvo::StringHash(s);
    }
};

// ---- formatter nodes (need String complete) -------------------------------------------------
namespace orvo {

template <int N>
class StringArg : public StringArgBase<N>
{
public:
    StringArg(const StringArg<N - 1>& previous, String text) : m_previous(previous), m_text(std::move(text)) {}

    String str() const
    {
        const String* args[N];
        collect(args);
        return detail::renderChain(root(), args, N);
    }
    operator String() const
    {
        return str();
    }

    const String& root() const
    {
        if constexpr (N == 1)
            return static_cast<const String&>(m_previous);
        else
            return m_previous.root();
    }
    void collect(const String** args) const
    {
        if constexpr (N > 1)
            m_previous.collect(args);
        args[N - 1] = &m_text;
    }

private:
    const StringArg<N - 1>& m_previous;
    String m_text;
};

template <int N>
StringArg<N + 1> StringArgBase<N>::arg(const String& text) const
{
    return StringArg<N + 1>(self(), text);
}
template <int N>
StringArg<N + 1> StringArgBase<N>::arg(const wxString& text) const
{
    return StringArg<N + 1>(self(), String(text));
}
template <int N>
StringArg<N + 1> StringArgBase<N>::arg(const wchar_t* text) const
{
    return StringArg<N + 1>(self(), String(text));
}
template <int N>
StringArg<N + 1> StringArgBase<N>::arg(const char* ansi) const
{
    return StringArg<N + 1>(self(), String(ansi));
}
template <int N>
StringArg<N + 1> StringArgBase<N>::arg(const std::string& utf8) const
{
    return StringArg<N + 1>(self(), FromUtf8(utf8));
}
template <int N>
StringArg<N + 1> StringArgBase<N>::arg(const std::wstring& text) const
{
    return StringArg<N + 1>(self(), String(text));
}
template <int N>
template <std::integral T>
StringArg<N + 1> StringArgBase<N>::arg(T value, int width, int base, Fill fill) const
{
    if constexpr (std::is_signed_v<T>)
        return StringArg<N + 1>(self(), detail::formatSignedArg(value, int(sizeof(T) * 8), width, base, fill.ch));
    else
        return StringArg<N + 1>(self(), detail::formatUnsignedArg(value, int(sizeof(T) * 8), width, base, fill.ch));
}
template <int N>
StringArg<N + 1> StringArgBase<N>::arg(double value, char format, int precision, Fill) const
{
    return StringArg<N + 1>(self(), detail::formatDoubleArg(value, format, precision));
}
template <int N>
template <std::integral T>
StringArg<N + 1> StringArgBase<N>::argHex(T value) const
{
    if constexpr (std::is_signed_v<T>)
        return StringArg<N + 1>(self(), detail::formatHexArg(std::uint64_t(std::int64_t(value)), int(sizeof(T) * 8)));
    else
        return StringArg<N + 1>(self(), detail::formatHexArg(std::uint64_t(value), int(sizeof(T) * 8)));
}
template <int N>
StringArg<N + 1> StringArgBase<N>::argHex8(std::uint32_t value) const
{
    return StringArg<N + 1>(self(), detail::formatUnsignedArg(value, 32, 8, 16, '0'));
}

// Number text used by the arguments, also available on their own.
String IntToString(std::int32_t value, int base = 10);
String IntToString(std::uint32_t value, int base = 10);
String IntToString(std::int64_t value, int base = 10);
String IntToString(std::uint64_t value, int base = 10);
String ToString(std::uint32_t value);
String FormatDouble(double value, char format, int precision);
void PadString(String& text, int width, std::uint32_t fill);
String PadCopy(const String& text, int width, std::uint32_t fill);

} // namespace orvo
