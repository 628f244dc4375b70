#pragma once
// The CAN bit rates the port settings offer per kind of CAN interface, and the filling of a
// bit-rate choice with them.

#include <cstdint>
#include <optional>
#include <vector>

#include "orvo/orvo_string.h"

class wxItemContainer;

namespace teskcore {

struct CanBitRateEntry
{
    orvo::String label;
    std::uint32_t rate = 0;
};

/// Ascending by rate: PEAK (6) the long table, Kvaser (11) the short one, any other type both,
/// a rate listed twice keeping its first entry.
std::vector<CanBitRateEntry> canBitRateList(int portType);

/// Fills the choice with the list for the port type and selects the entry nearest to the rate,
/// or without one to the rate the choice held before.
void fillCanBitRateCombo(int portType, wxItemContainer& combo, std::optional<std::uint64_t> rate = std::nullopt);

} // namespace teskcore
