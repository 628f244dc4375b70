#pragma once
// Filling a bit-rate choice: the entries carry their rates, and the one nearest to a wanted
// rate is selected.

#include <cstdint>
#include <optional>
#include <vector>

#include "orvo/orvo_string.h"

class wxItemContainer;

namespace orvo::gui::wx {

struct BitRateEntry
{
    String label;
    std::uint64_t rate = 0;
};

/// The first entry nearest to the rate; -1 for an empty list.
int nearestBitRateEntry(const std::vector<BitRateEntry>& entries, std::uint64_t rate);

/// Clears the combo box, appends every entry in order and selects the entry nearest to the rate,
/// or without one to the rate the combo box held before; with neither nothing is selected.
void fillBitRateCombo(const std::vector<BitRateEntry>& entries, wxItemContainer& combo,
                      std::optional<std::uint64_t> rate = std::nullopt);

/// The rate of the selected entry of a combo box that fillBitRateCombo filled.
std::optional<std::uint64_t> selectedBitRate(const wxItemContainer& combo);

} // namespace orvo::gui::wx
