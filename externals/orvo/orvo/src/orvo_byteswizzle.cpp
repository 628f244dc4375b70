#include "orvo/orvo_byteswizzle.h"

#include <bit>

#include "orvo/orvo_exception.h"

namespace orvo {

namespace {

std::string slotText(std::uint64_t value, bool spaced)
{
    std::string text;
    bool leading = true;
    for (int i = 7; i >= 0; --i) {
        const std::uint8_t slot = std::uint8_t(value >> (8 * i));
        if (leading && (slot & 0x80))
            continue;
        leading = false;
        if (spaced && !text.empty())
            text += ' ';
        text += (slot & 0x80) ? '#' : char('0' + (slot & 7));
    }
    return text;
}

} // namespace

ByteSwizzle ByteSwizzle::parse(const std::string& text)
{
    std::uint64_t value = Empty;
    for (const char ch : text) {
        std::uint64_t slot;
        if (ch == '#')
            slot = 0xFF;
        else if (ch >= '0' && ch <= '7')
            slot = std::uint64_t(ch - '0');
        else
            throw Exception(String(L"Invalid swizzle string"));
        value = (value << 8) | slot;
    }
    return ByteSwizzle{value};
}

ByteSwizzle ByteSwizzle::fromByteMask(std::uint8_t mask)
{
    std::uint64_t value = 0;
    int next = std::popcount(unsigned(mask)) - 1;
    for (int bit = 7; bit >= 0; --bit) {
        const std::uint64_t slot = (mask & (1u << bit)) ? std::uint64_t(next--) : 0xFF;
        value = (value << 8) | slot;
    }
    return ByteSwizzle{value};
}

std::string ByteSwizzle::toText() const
{
    return slotText(value, false);
}

std::string ByteSwizzle::toSpacedText() const
{
    return slotText(value, true);
}

} // namespace orvo
