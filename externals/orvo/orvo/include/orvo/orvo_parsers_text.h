#pragma once
// Small text pieces the readers share: ranges of source text, located messages, comma lists and
// the character classes the scanners test code points with.

#include <cstdint>
#include <string>
#include <vector>

#include "orvo/orvo_parsers_sourcefiles.h"

namespace orvo::parsers {

/// A pair of pointers into a text.
class SourceView
{
public:
    SourceView() = default;
    SourceView(const char* first, const char* last);

    /// Throws InternalException "SourceView::setLast: invalid range" for an end before the start.
    void setLast(const char* last);
    const char* first() const
    {
        return m_first;
    }
    const char* last() const
    {
        return m_last;
    }
    std::string text() const
    {
        return std::string(m_first, m_last);
    }

private:
    const char* m_first = nullptr;
    const char* m_last = nullptr;
};

/// "path (line,column): message", or the message alone when line or column is 0.
std::string formatMessage(const SourcePosition& position, const std::string& message);
/// The name of an error code ("Unexpected Symbol" for 1001, "Error" for unknown codes).
inline std::string errorName(std::int32_t code)
{
    return ErrorCodeName(code);
}
/// Items between commas after every white-space character is dropped; empty items between
/// commas stay, a trailing one does not.
std::vector<std::string> splitList(const std::string& text);

// Character classes of code points.
inline bool IsAsciiSpace(std::uint32_t c)
{
    return (c >= 9 && c <= 13) || c == 32;
}
inline bool IsSpace(std::uint32_t c)
{
    return IsAsciiSpace(c) || c == 0xA0 || c == 0xFEFF || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}
inline bool IsLineEnd(std::uint32_t c)
{
    return c == 10 || c == 13;
}
inline bool IsDecimalDigit(std::uint32_t c)
{
    return c >= '0' && c <= '9';
}
inline bool IsSign(std::uint32_t c)
{
    return c == '+' || c == '-';
}
inline bool IsLetter(std::uint32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool IsUnderscore(std::uint32_t c)
{
    return c == '_';
}
inline bool IsByteOrderMark(std::uint32_t c)
{
    return c == 0xFEFF;
}
inline bool IsHexDigit(std::uint32_t c)
{
    return IsDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
/// 0 to 15 for a hexadecimal digit, else -1.
inline int HexValue(std::uint32_t c)
{
    return IsDecimalDigit(c) ? int(c - '0') : (c >= 'a' && c <= 'f') ? int(c - 'a' + 10) : (c >= 'A' && c <= 'F') ? int(c - 'A' + 10) : -1;
}
/// The code point below 128, else 255.
inline std::uint32_t AsciiValue(std::uint32_t c)
{
    return c < 128 ? c : 255;
}

} // namespace orvo::parsers
