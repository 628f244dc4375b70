#pragma once
// A selection of byte positions inside a value of up to 8 bytes.

#include <cstdint>

#include "orvo/orvo_string.h"

namespace orvo {

class BytePack
{
public:
    BytePack() = default;
    BytePack(std::uint8_t mask, std::uint8_t size);

    /// Throws std::domain_error above 8, leaving the size unchanged.
    void setSize(unsigned size);

    unsigned bitCount() const;
    bool isFull() const;
    /// The lowest selected byte, at most size (size when none is selected).
    unsigned lowestBit() const;
    bool isContiguous() const;

    /// "LSB", "MSB", "B2", "B{0,1,3}" or "B1-B2"; empty when nothing is selected.
    String toString() const;
    /// Reads the forms of toString; the list and single forms add to the mask. Unreadable text
    /// leaves the mask unchanged.
    void fromString(const String& text);

    std::uint8_t mask = 0;
    std::uint8_t size = 0;
};

} // namespace orvo
