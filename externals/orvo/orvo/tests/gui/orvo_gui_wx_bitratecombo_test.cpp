#include "orvo/orvo_gui_wx_bitratecombo.h"

#include <gtest/gtest.h>

#include "orvo_test_wxenvironment.h"

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/init.h>

namespace {

using orvo::gui::wx::BitRateEntry;

const std::vector<BitRateEntry> kRates = {
    {"1 Mbit/s", 1000000}, {"500 kbit/s", 500000}, {"250 kbit/s", 250000}, {"125 kbit/s", 125000},
};

TEST(BitRateCombo, NearestEntryKeepsTheEarlierOnATie)
{
    struct Case
    {
        const char* name;
        std::uint64_t rate;
        int expected;
    };
    const Case cases[] = {
        {"exact", 250000, 2},       {"above all", 5000000, 0}, {"below all", 0, 3},
        {"tie goes to the earlier", 375000, 1}, {"nearer the lower", 200000, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, orvo::gui::wx::nearestBitRateEntry(kRates, c.rate));
    }
    EXPECT_EQ(-1, orvo::gui::wx::nearestBitRateEntry({}, 500000));
}

TEST(BitRateCombo, FillReplacesTheEntriesAndSelectsTheNearest)
{
    wxFrame frame(nullptr, wxID_ANY, "rates");
    auto* choice = new wxChoice(&frame, wxID_ANY);
    choice->Append("stale");

    orvo::gui::wx::fillBitRateCombo(kRates, *choice, 490000);
    ASSERT_EQ(4u, choice->GetCount());
    EXPECT_EQ("1 Mbit/s", choice->GetString(0));
    EXPECT_EQ(1, choice->GetSelection());
    EXPECT_EQ(std::optional<std::uint64_t>(500000), orvo::gui::wx::selectedBitRate(*choice));

    // Without a rate the one selected now is kept as near as the new list allows.
    const std::vector<BitRateEntry> coarse = {{"1 Mbit/s", 1000000}, {"400 kbit/s", 400000}, {"100 kbit/s", 100000}};
    orvo::gui::wx::fillBitRateCombo(coarse, *choice);
    ASSERT_EQ(3u, choice->GetCount());
    EXPECT_EQ(1, choice->GetSelection());
}

TEST(BitRateCombo, WithNoRateAnywhereNothingIsSelected)
{
    wxFrame frame(nullptr, wxID_ANY, "rates");
    auto* combo = new wxComboBox(&frame, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_READONLY);
    orvo::gui::wx::fillBitRateCombo(kRates, *combo);
    EXPECT_EQ(4u, combo->GetCount());
    EXPECT_EQ(wxNOT_FOUND, combo->GetSelection());
    EXPECT_EQ(std::nullopt, orvo::gui::wx::selectedBitRate(*combo));
    orvo::gui::wx::fillBitRateCombo({}, *combo, 500000);
    EXPECT_EQ(0u, combo->GetCount());
}

} // namespace
