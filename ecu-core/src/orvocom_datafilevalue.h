#pragma once
// Values of data-file nodes as the conversion objects store them: a value counts only when it
// has exactly the size its field takes, so a value of another size reads as absent.

#include <cstdint>
#include <optional>

#include "corvane5/corvane5_item.h"
#include "corvane5/cv5.h"

namespace orvocom::datafile {

template <class T>
std::optional<T> read(CV5_Item* node, std::uint16_t vid)
{
    T value{};
    if (CV5_getValueSize(node, vid) != sizeof(T) || CV5_getValue(node, vid, &value, sizeof(T)) != sizeof(T))
        return std::nullopt;
    return value;
}

inline bool has(CV5_Item* node, std::uint16_t vid)
{
    return CV5_getValueSize(node, vid) != 0;
}

} // namespace orvocom::datafile
