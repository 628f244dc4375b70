#include "orvo/orvo_gui_wx_bitratecombo.h"

#include <wx/ctrlsub.h>

namespace orvo::gui::wx {

namespace {
std::uint64_t distance(std::uint64_t a, std::uint64_t b)
{
    return a > b ? a - b : b - a;
}
} // namespace

int nearestBitRateEntry(const std::vector<BitRateEntry>& entries, std::uint64_t rate)
{
    int best = -1;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (best < 0 || distance(entries[i].rate, rate) < distance(entries[std::size_t(best)].rate, rate))
            best = int(i);
    return best;
}

void fillBitRateCombo(const std::vector<BitRateEntry>& entries, wxItemContainer& combo,
                      std::optional<std::uint64_t> rate)
{
    if (!rate)
        rate = selectedBitRate(combo);
    combo.Clear();
    // Rates travel as the entries' untyped client data, which is pointer-sized.
    static_assert(sizeof(void*) >= sizeof(std::uint64_t));
    for (const BitRateEntry& e : entries)
        combo.Append(e.label, reinterpret_cast<void*>(static_cast<std::uintptr_t>(e.rate)));
    if (rate)
    {
        const int index = nearestBitRateEntry(entries, *rate);
        if (index >= 0)
            combo.SetSelection(index);
    }
}

std::optional<std::uint64_t> selectedBitRate(const wxItemContainer& combo)
{
    const int selection = combo.GetSelection();
    if (selection == wxNOT_FOUND || !combo.HasClientUntypedData())
        return std::nullopt;
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(combo.GetClientData(unsigned(selection))));
}

} // namespace orvo::gui::wx
