#include "orvo/orvo_gui_wx_gridkbdfindcontroller.h"

#include <gtest/gtest.h>

#include "orvo_test_wxenvironment.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

namespace {

using orvo::ModelIndex;
using orvo::ModelSelection;
using orvo::String;
using orvo::gui::wx::GridKbdFindController;

// A list of row texts; a match is a case-insensitive prefix, and it becomes the selected row.
class ListGrid : public GridKbdFindController::Grid
{
public:
    explicit ListGrid(wxWindow* parent) : window(new wxWindow(parent, wxID_ANY)) {}
    ~ListGrid() override
    {
        window->Destroy();
    }
    wxWindow* clientWindow() const override
    {
        return window;
    }
    ModelSelection selection() const override
    {
        return selected < 0 ? ModelSelection() : ModelSelection(ModelIndex(selected, -1));
    }
    bool findAndSelect(const String& text, int column, int startRow) override
    {
        searches.push_back(text + String("@%0").arg(startRow));
        lastColumn = column;
        for (int r = startRow; r < int(rows.size()); ++r)
            if (rows[std::size_t(r)].Lower().StartsWith(text.Lower())) {
                selected = r;
                return true;
            }
        return false;
    }

    wxWindow* window;
    std::vector<String> rows{"apple", "banana", "avocado", "blueberry", "apricot", "cherry"};
    int selected = -1;
    int lastColumn = -1;
    std::vector<String> searches;
};

class KbdFind : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "find");
        grid = std::make_unique<ListGrid>(frame);
        controller.attach(grid.get());
    }
    void TearDown() override
    {
        controller.attach(nullptr);
        grid.reset();
        frame->Destroy();
    }
    /// True when the key was consumed.
    bool type(int code, long time, wxWindow* target = nullptr)
    {
        wxKeyEvent e(wxEVT_KEY_DOWN);
        e.m_keyCode = code;
        e.m_uniChar = code < WXK_START ? wxChar(code) : wxChar(WXK_NONE);
        e.SetTimestamp(time);
        e.SetEventObject(target ? target : grid->window);
        return (target ? target : grid->window)->GetEventHandler()->ProcessEvent(e);
    }

    wxFrame* frame = nullptr;
    std::unique_ptr<ListGrid> grid;
    GridKbdFindController controller;
};

TEST_F(KbdFind, TypedLettersWithinTheLimitFormOneText)
{
    EXPECT_TRUE(type('a', 1000));
    EXPECT_EQ(grid->selected, 0);
    EXPECT_TRUE(type('v', 1800)); // "av", from the row after the selection
    EXPECT_EQ(controller.typedText(), "av");
    EXPECT_EQ(grid->selected, 2);
    EXPECT_TRUE(type('b', 3900)); // 2.1 s after the last match: a new text
    EXPECT_EQ(controller.typedText(), "b");
    EXPECT_EQ(grid->selected, 3);
    EXPECT_EQ(grid->lastColumn, 0);

    // Nothing found: consumed, and the time of the last match stays, so the text keeps growing.
    EXPECT_TRUE(type('x', 4000));
    EXPECT_EQ(grid->selected, 3);
    EXPECT_TRUE(type('y', 5300));
    EXPECT_EQ(controller.typedText(), "bxy");
    EXPECT_TRUE(type('c', 5500)); // 1.6 s after the last match
    EXPECT_EQ(controller.typedText(), "c");
    EXPECT_EQ(grid->selected, 5);
}

TEST_F(KbdFind, TheSameLetterTwiceMovesToTheNextRowAndWraps)
{
    grid->selected = 2; // avocado
    grid->searches.clear();
    EXPECT_TRUE(type('a', 100));
    EXPECT_EQ(grid->selected, 4); // apricot
    EXPECT_TRUE(type('a', 200)); // "aa": the next row starting with a, from the top again
    EXPECT_EQ(grid->selected, 0);
    EXPECT_EQ(grid->searches, (std::vector<String>{"a@3", "a@5", "a@0"}));
    EXPECT_TRUE(type('a', 300)); // "aaa": no such row, nothing moves
    EXPECT_EQ(grid->selected, 0);
}

TEST_F(KbdFind, OtherKeysGoOnAndTheClockMayGoBack)
{
    EXPECT_FALSE(type(WXK_F5, 100));
    EXPECT_FALSE(type(WXK_RETURN, 100));
    EXPECT_FALSE(type(0x7f, 100));
    EXPECT_TRUE(grid->searches.empty());
    EXPECT_EQ(controller.typedText(), String());

    EXPECT_TRUE(type('b', 50000));
    EXPECT_TRUE(type('l', 10)); // earlier than the last match: taken as now
    EXPECT_EQ(controller.typedText(), "bl");
    EXPECT_EQ(grid->selected, 3);
}

TEST_F(KbdFind, AttachMovesTheBindingAndAGoneGridFindsNothing)
{
    auto other = std::make_unique<ListGrid>(frame);
    controller.attach(other.get());
    EXPECT_FALSE(type('a', 100)); // the first grid's window no longer reaches the controller
    EXPECT_EQ(grid->selected, -1);
    EXPECT_TRUE(type('a', 100, other->window));
    EXPECT_EQ(other->selected, 0);

    controller.setColumn(3);
    EXPECT_TRUE(controller.findText(String("b")));
    EXPECT_EQ(other->lastColumn, 3);
    other.reset();
    EXPECT_EQ(controller.grid(), nullptr);
    EXPECT_FALSE(controller.findText(String("a")));
}

} // namespace
