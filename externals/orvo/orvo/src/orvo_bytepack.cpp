#include "orvo/orvo_bytepack.h"

#include <bit>
#include <stdexcept>

namespace orvo {

namespace {

std::uint8_t sizeMask(unsigned size)
{
    return std::uint8_t((1u << size) - 1);
}

// Reads up to two decimal digits at text[pos] as a byte index 0..7.
bool readIndex(const String& text, std::size_t& pos, unsigned& index)
{
    const std::size_t start = pos;
    unsigned value = 0;
    while (pos < text.length() && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + unsigned(text[pos] - '0');
        if (value > 7)
            return false;
        ++pos;
    }
    index = value;
    return pos > start;
}

} // namespace

BytePack::BytePack(std::uint8_t mask, std::uint8_t size) : mask(mask)
{
    setSize(size);
}

void BytePack::setSize(unsigned newSize)
{
    if (newSize > 8)
        throw std::domain_error("orvo::BytePack::setSize: size must be <= 8.");
    size = std::uint8_t(newSize);
}

unsigned BytePack::bitCount() const
{
    return unsigned(std::popcount(unsigned(mask & sizeMask(size))));
}

bool BytePack::isFull() const
{
    return bitCount() == size;
}

unsigned BytePack::lowestBit() const
{
    for (unsigned i = 0; i < 8; ++i)
        if (mask & (1u << i))
            return i < size ? i : size;
    return size;
}

bool BytePack::isContiguous() const
{
    unsigned m = mask & sizeMask(size);
    if (m == 0)
        return true;
    m >>= std::countr_zero(m);
    return (m & (m + 1)) == 0;
}

String BytePack::toString() const
{
    const unsigned m = mask & sizeMask(size);
    if (m == 0)
        return String();
    const unsigned low = unsigned(std::countr_zero(m));
    const unsigned high = 31u - unsigned(std::countl_zero(m));
    if (low == high) {
        if (low == 0)
            return String(L"LSB");
        if (low + 1 == size)
            return String(L"MSB");
        return String(L"B%0").arg(low);
    }
    if (!isContiguous()) {
        String text(L"B{");
        bool first = true;
        for (unsigned i = 0; i < 8; ++i) {
            if (!(m & (1u << i)))
                continue;
            if (!first)
                text += L",";
            text += IntToString(std::uint32_t(i));
            first = false;
        }
        text += L"}";
        return text;
    }
    return String(L"B%0-B%1").arg(low).arg(high);
}

void BytePack::fromString(const String& text)
{
    if (text == L"LSB") {
        mask = 1;
        return;
    }
    if (text == L"MSB") {
        if (size > 0)
            mask = std::uint8_t(1u << (size - 1));
        return;
    }
    if (text.length() < 2 || text[0] != 'B')
        return;
    std::size_t pos = 1;
    unsigned first = 0;
    if (text[1] == '{') {
        pos = 2;
        std::uint8_t added = 0;
        while (readIndex(text, pos, first)) {
            added |= std::uint8_t(1u << first);
            if (pos < text.length() && text[pos] == ',')
                ++pos;
            else
                break;
        }
        mask |= added;
        return;
    }
    if (!readIndex(text, pos, first))
        return;
    if (pos == text.length()) {
        mask |= std::uint8_t(1u << first);
        return;
    }
    unsigned last = 0;
    if (text[pos] != '-' || pos + 1 >= text.length() || text[pos + 1] != 'B')
        return;
    pos += 2;
    if (!readIndex(text, pos, last) || pos != text.length() || first > last)
        return;
    mask = std::uint8_t(((1u << (last + 1)) - 1) & ~((1u << first) - 1));
}

} // namespace orvo
