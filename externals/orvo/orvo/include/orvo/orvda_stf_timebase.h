#pragma once
// How a time source's raw ticks map to time: time(t) = t * scale + offset, in seconds, as exact
// fractions stored in the time-base item (kind 250) of an STF file.

#include <cstdint>

#include "orvo/orvda_fraction.h"

namespace orvda::stf {

struct TimeBase
{
    static constexpr std::uint16_t ScaleNumeratorId = 13508;
    static constexpr std::uint16_t ScaleDenominatorId = 13509;
    static constexpr std::uint16_t OffsetNumeratorId = 13510;
    static constexpr std::uint16_t OffsetDenominatorId = 13511;

    /// Seconds per tick.
    Fraction scale{1, 1};
    /// Seconds at tick 0.
    Fraction offset{0, 1};

    /// Each property that is not stored as exactly 8 bytes takes its default. The item's
    /// CV5_getValue (item, id, buffer, capacity) -> bytes copied is found with the item type.
    template <class Item>
    void read(Item item)
    {
        scale.numerator = readValue(item, ScaleNumeratorId, 1);
        scale.denominator = readValue(item, ScaleDenominatorId, 1);
        offset.numerator = readValue(item, OffsetNumeratorId, 0);
        offset.denominator = readValue(item, OffsetDenominatorId, 1);
    }

    /// Writes the four values, 8 bytes each; a failed write is not reported.
    template <class Item>
    void write(Item item) const
    {
        writeValue(item, ScaleNumeratorId, scale.numerator);
        writeValue(item, ScaleDenominatorId, scale.denominator);
        writeValue(item, OffsetNumeratorId, offset.numerator);
        writeValue(item, OffsetDenominatorId, offset.denominator);
    }

    /// Both fractions multiplied by 1000000000/1 (normalised; a zero factor gives 0/1).
    TimeBase inNanoseconds() const;

private:
    template <class Item>
    static std::int64_t readValue(Item item, std::uint16_t id, std::int64_t fallback)
    {
        std::int64_t value = 0;
        return CV5_getValue(item, id, &value, 8) == 8 ? value : fallback;
    }
    template <class Item>
    static void writeValue(Item item, std::uint16_t id, std::int64_t value)
    {
        CV5_setValue(item, id, &value, 8);
    }
};

} // namespace orvda::stf
