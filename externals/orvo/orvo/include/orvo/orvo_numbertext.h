#pragma once
// 64-bit integers as binary, decimal and hexadecimal digits (most significant first, no prefix,
// no padding, "0" for zero; upper-case hexadecimal), and an unsigned number read from the start
// of a piece of text.

#include <cstdint>

#include "orvo/orvo_string.h"

namespace orvo {

void ToBinaryString(String& out, std::uint64_t value);
/// The most negative value prints without being negated.
void ToDecimalString(String& out, std::int64_t value);
void ToHexString(String& out, std::uint64_t value);

template <class Char>
struct TextSpan
{
    const Char* first;
    const Char* last; ///< past the end

    bool empty() const
    {
        return first == last;
    }
    std::size_t size() const
    {
        return std::size_t(last - first);
    }
};

/// Reads at most 63 characters with the C library's unsigned conversion, in base 16 after a
/// leading "0x" (lower-case x only), else in base 10; white space and a sign are taken as the C
/// library takes them and an overflow gives the largest value. value is set even when nothing
/// is read (0). Returns the part of the span that was read: empty at its start when nothing was.
TextSpan<char> ParseUnsigned(TextSpan<char> text, std::uint64_t& value);
TextSpan<wchar_t> ParseUnsigned(TextSpan<wchar_t> text, std::uint64_t& value);

} // namespace orvo
