// Completion of typed text: the row choice rules as tables, then the handler over a real text
// control under Xvfb (filtering, the pre-selected row, keys, a click through the X server)
// and the pop-up photographed light and dark.

#include "orvo/orvo_gui_wx_autocompletehandler.h"

#include <gtest/gtest.h>

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "orvo/orvo_gui_wx_modelgrid.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_transientwindow.h"
#include "orvo/orvo_modelselection.h"
#include "orvo/orvo_randomaccessmodel.h"
#include "orvo_test_gridhelpers.h"
#include "orvo_test_theme.h"

namespace {

using namespace orvo::gui::wx;
using orvo::ModelIndex;
using orvo::String;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;

std::vector<String> texts(std::initializer_list<const char*> items)
{
    std::vector<String> out;
    for (const char* item : items)
        out.emplace_back(item);
    return out;
}

TEST(AutoCompleteRules, PrefixRowPrefersExactThenLongestPrefixLast)
{
    struct Case
    {
        const char* what;
        std::vector<String> rows;
        int selected;
        const char* typed;
        int expected;
    } cases[] = {
        {"starts-with beats contains", texts({"coolant temp", "temperature", "intake temp"}), -1, "temp", 1},
        {"exact wins, even before", texts({"temp", "temperature", "tempo"}), -1, "temp", 0},
        {"last exact wins", texts({"temp", "temperature", "temp"}), -1, "temp", 2},
        {"equal prefixes: the later row", texts({"tea", "tex", "xyz"}), -1, "tez", 1},
        {"longer prefix beats later row", texts({"temx", "tex"}), -1, "temp", 0},
        {"seeded by the selection", texts({"temx", "tex"}), 0, "temp", 0},
        {"selection seeds, a longer prefix moves", texts({"tex", "temx"}), 0, "temp", 1},
        {"empty typed text selects nothing", texts({"a", "b"}), -1, "", -1},
        {"no rows", texts({}), -1, "temp", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, AutoCompletePrefixRow(c.rows, c.selected, String(c.typed)));
    }
}

TEST(AutoCompleteRules, DistanceAndMoveRows)
{
    EXPECT_EQ(1, AutoCompleteDistanceRow(texts({"kitten", "sitting", "sittin"}), String("sitting")));
    EXPECT_EQ(0, AutoCompleteDistanceRow(texts({"ab", "ba"}), String("aa"))) << "a tie: the first row";
    EXPECT_EQ(-1, AutoCompleteDistanceRow(texts({}), String("x")));
    struct Case
    {
        int rows, selected, delta, expected;
    } cases[] = {
        {5, 4, 1, 4},   // Down on the last row stays
        {30, 3, -10, 0}, // Page Up near the top stops at 0
        {5, -1, -1, 4}, // Up without a selection: the last row
        {5, -1, 10, 0}, // Page Down without one: the first
        {30, 3, 10, 13},
        {0, -1, 1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rows * 1000 + c.selected * 10 + c.delta);
        EXPECT_EQ(c.expected, AutoCompleteMoveRow(c.rows, c.selected, c.delta));
    }
}

struct Item
{
    String name;
};
struct ItemTraits : orvo::FieldTraits<Item>
{
    ItemTraits()
    {
        auto& name = addColumn("Name");
        name.text = [](const Item& i) { return i.name; };
        name.dataByRole[orvo::RoleSortValue] = [](const Item& i) { return orvo::Variant(i.name); };
    }
};
using Items = orvo::VectorModel<Item, ItemTraits>;

wxKeyEvent key(int code)
{
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    return event;
}

class AutoCompleteFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"Coolant Temp", "Temperature", "TEMP", "Oil pressure", "", "Intake air temp"})
            items.append(Item{String(name)});
        frame = std::make_unique<orvo::test::TestFrame>(wxSize(400, 300), "autocomplete");
        text = new wxTextCtrl(frame->frame, wxID_ANY);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(text, 0, wxEXPAND | wxALL, 8);
        frame->frame->SetSizer(sizer);
        frame->frame->Show();
        frame->frame->Layout();
        text->SetFocus();
        pumpPending();
        handler = std::make_unique<AutoCompleteHandler>(text);
        handler->setModel(&items);
        handler->completionAccepted.connect([this](const ModelIndex& index) { accepted.push_back(index.row()); });
        handler->currentChanged.connect([this] { ++moves; });
    }
    void TearDown() override
    {
        handler.reset();
        frame.reset();
    }

    wxRect anchor() const
    {
        return text->GetScreenRect();
    }
    void show(const char* typed)
    {
        handler->showPopup(String(typed), anchor());
        pumpPending();
    }
    std::set<std::string> matchNames() const
    {
        std::set<std::string> out;
        for (const ModelIndex& index : handler->matchIndexes())
            out.insert(items.text(index).ToStdString());
        return out;
    }
    std::string currentName() const
    {
        return handler->current().row() < 0 ? "<none>" : items.text(handler->current()).ToStdString();
    }
    /// Sends a key to the handler; true when it was passed on.
    bool press(int code)
    {
        wxKeyEvent event = key(code);
        event.Skip(false);
        handler->onKeyDown(event);
        pumpPending();
        return event.GetSkipped();
    }

    orvo::test::ScopedTestApp app;
    Items items;
    std::unique_ptr<orvo::test::TestFrame> frame;
    wxTextCtrl* text = nullptr;
    std::unique_ptr<AutoCompleteHandler> handler;
    std::vector<int> accepted;
    int moves = 0;
};

TEST_F(AutoCompleteFixture, FiltersBySubstringOrListsByMode)
{
    const std::set<std::string> all = {"Coolant Temp", "Temperature", "TEMP", "Oil pressure", "Intake air temp"};
    struct Case
    {
        int mode;
        const char* typed;
        std::set<std::string> expected;
        bool shown;
    } cases[] = {
        {0, "", {}, false},
        {0, "temp", {"Coolant Temp", "Temperature", "TEMP", "Intake air temp"}, true},
        {0, "PRESS", {"Oil pressure"}, true},
        {0, "zzz", {}, false},
        {1, "", all, true}, // the empty item never matches, but "list every item" takes it
        {1, "air", {"Intake air temp"}, true},
        {2, "zzz", all, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mode) + " '" + c.typed + "'");
        handler->setFilterMode(c.mode);
        show(c.typed);
        std::set<std::string> got = matchNames();
        got.erase("");
        EXPECT_EQ(c.expected, got);
        EXPECT_EQ(c.shown, handler->isPopupShown());
        EXPECT_TRUE(handler->isActive()) << "a hidden list still keeps the completion going";
        handler->hidePopup();
    }
    handler->setFilterMode(2);
    handler->setExcludeFilter([this](const ModelIndex& index) { return items.text(index).StartsWith("T"); });
    show("x");
    EXPECT_EQ((std::set<std::string>{"", "Coolant Temp", "Oil pressure", "Intake air temp"}), matchNames());
}

TEST_F(AutoCompleteFixture, PreselectsExactThenPrefixAndListsSorted)
{
    show("temp");
    EXPECT_EQ("TEMP", currentName()) << "an equal item (any case) wins";
    ModelGrid* grid = handler->popupGrid();
    ASSERT_EQ(4, grid->rowCount());
    EXPECT_EQ("Coolant Temp", grid->cellText(0, 0).ToStdString()) << "sorted on the column";

    handler->setExcludeFilter([this](const ModelIndex& index) { return items.text(index) == "TEMP"; });
    show("temp");
    EXPECT_EQ("Temperature", currentName()) << "starting with the text beats containing it";

    handler->setMatchSelectMode(AutoCompleteHandler::SelectSmallestDistance);
    show("coolant tmp");
    EXPECT_EQ("<none>", currentName()) << "nothing contains the text";
    handler->setMatchFunction([](const String&, const ModelIndex&) { return true; });
    show("coolant tmp");
    EXPECT_EQ("Coolant Temp", currentName());
}

TEST_F(AutoCompleteFixture, NoMatchKeepsTheCompletionForRefresh)
{
    show("gear");
    EXPECT_FALSE(handler->isPopupShown());
    EXPECT_TRUE(handler->isActive());
    items.append(Item{String("Gear ratio")});
    handler->refresh();
    pumpPending();
    EXPECT_TRUE(handler->isPopupShown());
    EXPECT_EQ("Gear ratio", currentName());
    handler->hidePopup();
    EXPECT_FALSE(handler->isActive());
    handler->refresh();
    EXPECT_FALSE(handler->isPopupShown()) << "refresh does nothing once the completion ended";
}

TEST_F(AutoCompleteFixture, KeysMoveAcceptAndCancel)
{
    EXPECT_TRUE(press(WXK_RETURN)) << "Return with the list hidden goes to the owner";
    handler->setSelectBest(false);
    show("e"); // every named item: Coolant Temp, Intake air temp, Oil pressure, TEMP, Temperature
    ASSERT_TRUE(handler->isPopupShown());
    EXPECT_EQ("<none>", currentName());
    struct Step
    {
        int key;
        const char* expected;
    } steps[] = {
        {WXK_UP, "Temperature"}, // no selection: the last row
        {WXK_DOWN, "Temperature"}, {WXK_PAGEUP, "Coolant Temp"}, {WXK_UP, "Coolant Temp"},
        {WXK_PAGEDOWN, "Temperature"}, {WXK_UP, "TEMP"},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.expected);
        EXPECT_FALSE(press(s.key));
        EXPECT_EQ(s.expected, currentName());
    }
    EXPECT_EQ(6, moves) << "one report per key";
    EXPECT_TRUE(press('a')) << "other keys go on to the owner";
    EXPECT_FALSE(press(WXK_RETURN));
    ASSERT_EQ(1u, accepted.size());
    EXPECT_EQ(2, accepted[0]) << "the index of the source model";
    EXPECT_FALSE(handler->isPopupShown());
    EXPECT_FALSE(handler->isActive());

    show("e");
    EXPECT_FALSE(press(WXK_ESCAPE));
    EXPECT_FALSE(handler->isPopupShown());
    EXPECT_EQ(1u, accepted.size()) << "Escape accepts nothing";
}

TEST_F(AutoCompleteFixture, HoverSelectsAndAClickAccepts)
{
    show("temp");
    ASSERT_TRUE(handler->isPopupShown());
    ModelGrid* grid = handler->popupGrid();
    const wxRect row1 = grid->rowClientRect(1);
    const wxPoint target = grid->viewport()->ClientToScreen(row1.GetPosition() + wxPoint(20, row1.height / 2));
    wxUIActionSimulator sim;
    sim.MouseMove(target);
    EXPECT_TRUE(pumpUntil([&] { return handler->currentIndex().row() == 1; }));
    sim.MouseClick();
    EXPECT_TRUE(pumpUntil([&] { return !accepted.empty(); }));
    ASSERT_EQ(1u, accepted.size());
    EXPECT_EQ("Intake air temp", items.text(items.createIndex(accepted[0], 0)).ToStdString());
    EXPECT_FALSE(handler->isPopupShown());
}

TEST(AutoCompleteScreenshot, PopupLightAndDark)
{
    for (const bool dark : {false, true})
    {
        SCOPED_TRACE(orvo::test::themeName(dark));
        orvo::test::ScopedTestApp app;
        orvo::test::ScopedTheme theme(dark);
        Items items;
        for (const char* name : {"Coolant Temp", "Temperature", "Intake air temp", "Exhaust temp 1", "Oil temp"})
            items.append(Item{String(name)});
        orvo::test::TestFrame frame(wxSize(320, 240), "autocomplete");
        auto* panel = new wxPanel(frame.frame);
        panel->SetBackgroundColour(GetSystemColour(wxSYS_COLOUR_BTNFACE));
        auto* text = new wxTextCtrl(panel, wxID_ANY, "temp", wxPoint(8, 8), wxSize(240, -1));
        frame.frame->Show();
        pumpPending();
        AutoCompleteHandler handler(text);
        handler.setModel(&items);
        handler.showPopup(String("temp"), text->GetScreenRect());
        pumpPending();
        TransientWindow* popup = handler.popupWindow();
        ASSERT_TRUE(popup && popup->IsShown());
        popup->Refresh();
        popup->Update();
        const wxRect area = frame.frame->GetScreenRect().Union(popup->GetScreenRect());
        orvo::test::saveScreenshot(orvo::test::grabScreen(area), "autocomplete", dark);
    }
}

} // namespace
