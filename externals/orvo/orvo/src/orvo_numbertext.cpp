#include "orvo/orvo_numbertext.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>

namespace orvo {

namespace {

const wchar_t kDigits[] = L"0123456789ABCDEF";

void reverse(String& out)
{
    std::wstring s = out.ToStdWstring();
    std::reverse(s.begin(), s.end());
    out = String(s);
}

template <class Char, class Convert>
TextSpan<Char> parseUnsigned(TextSpan<Char> text, std::uint64_t& value, Convert convert)
{
    Char buffer[64];
    const std::size_t n = std::min<std::size_t>(text.size(), 63);
    std::copy(text.first, text.first + n, buffer);
    buffer[n] = Char(0);
    const int base = n >= 2 && buffer[0] == Char('0') && buffer[1] == Char('x') ? 16 : 10;
    Char* end = buffer;
    value = convert(buffer, &end, base);
    const std::size_t read = std::size_t(end - buffer);
    if (read == 0)
        return {text.first, text.first};
    if (read >= text.size())
        return text;
    return {text.first, text.first + read};
}

} // namespace

void ToBinaryString(String& out, std::uint64_t value)
{
    out.clear();
    out.reserve(64);
    do {
        out += kDigits[value & 1];
        value >>= 1;
    } while (value != 0);
    reverse(out);
}

void ToDecimalString(String& out, std::int64_t value)
{
    out.clear();
    out.reserve(25);
    const bool negative = value < 0;
    do {
        const int r = int(value % 10); // -9 to 9: the magnitude is the digit
        out += kDigits[r < 0 ? -r : r];
        value /= 10;
    } while (value != 0);
    if (negative)
        out += L'-';
    reverse(out);
}

void ToHexString(String& out, std::uint64_t value)
{
    out.clear();
    out.reserve(16);
    do {
        out += kDigits[value & 15];
        value >>= 4;
    } while (value != 0);
    reverse(out);
}

TextSpan<char> ParseUnsigned(TextSpan<char> text, std::uint64_t& value)
{
    return parseUnsigned(text, value, [](const char* s, char** end, int base) {
        return std::uint64_t(std::strtoull(s, end, base));
    });
}

TextSpan<wchar_t> ParseUnsigned(TextSpan<wchar_t> text, std::uint64_t& value)
{
    return parseUnsigned(text, value, [](const wchar_t* s, wchar_t** end, int base) {
        return std::uint64_t(std::wcstoull(s, end, base));
    });
}

} // namespace orvo
