// Model grids on screen: following a model behind a sort-over-hide proxy chain while scrolled
// and while a cell is edited, and the mouse and keyboard driven through the X server's own
// input (click, shift-click, drag-select with auto-scroll, keys, in-place edit, type-to-find,
// column resize).

#include "orvo/orvo_gui_wx_modelgrid.h"

#include <gtest/gtest.h>

#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <memory>
#include <string>

#include "orvo/orvo_gridaxis.h"
#include "orvo/orvo_gui_wx_gridkbdfindcontroller.h"
#include "orvo/orvo_gui_wx_headerview.h"
#include "orvo/orvo_gui_wx_headerviewgridadapter.h"
#include "orvo/orvo_gui_wx_stringeditorfactory.h"
#include "orvo/orvo_gui_wx_textedit.h"
#include "orvo/orvo_modelproxyhide.h"
#include "orvo/orvo_modelproxysort.h"
#include "orvo/orvo_randomaccessmodel.h"
#include "orvo_test_gridhelpers.h"

namespace {

using orvo::ModelIndex;
using orvo::ModelSelection;
using orvo::String;
using orvo::gui::wx::ModelGrid;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;

struct Row
{
    String name;
    int value = 0;
};

struct RowTraits : orvo::FieldTraits<Row>
{
    RowTraits()
    {
        auto& name = addColumn("Name");
        name.text = [](const Row& r) { return r.name; };
        name.dataByRole[orvo::RoleSortValue] = [](const Row& r) { return orvo::Variant(r.name); };
        name.setDataByRole[orvo::RoleDisplay] = [](Row& r, const orvo::Variant& v) {
            r.name = v.toString();
            return true;
        };
        addColumn("Value").text = [](const Row& r) { return String() << r.value; };
    }
};
using Rows = orvo::VectorModel<Row, RowTraits>;

String nameOf(int i)
{
    char text[16];
    std::snprintf(text, sizeof text, "row %03d", i);
    return String(text);
}

/// A toolkit assertion fails the test instead of opening a dialog that nobody closes.
void failOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ADD_FAILURE() << file << ":" << line << " " << func << ": " << cond << " " << msg;
}

/// A grid over sort(hide(rows)): every fifth row hidden, sorted by name.
class ModelGridFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousAssertHandler = wxSetAssertHandler(&failOnAssert);
        for (int i = 0; i < 200; ++i)
            rows.append(Row{nameOf(i), i});
        hide.setSourceModel(&rows);
        hide.setHidePredicate([](const orvo::Model& m, int row) {
            return static_cast<const Rows&>(m).item(row).value % 5 == 4;
        });
        hide.setHideEnabled(true);
        sort.setSourceModel(&hide);
        sort.setSort(0, orvo::ModelSortMode::Ascending);
        ASSERT_EQ(sort.rowCount(), 160);
        window = std::make_unique<orvo::test::TestFrame>(wxSize(420, 300), "model grid");
        grid = new ModelGrid(window->frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(grid, 1, wxEXPAND);
        window->frame->SetSizer(sizer);
        grid->setModel(&sort);
        grid->setEditorFactory(&editors);
        grid->setSelectionMode(4);
        grid->setSelectionUnit(1);
        grid->setColWidth(0, 150.0f);
        grid->setColWidth(1, 80.0f);
        window->frame->Show();
        window->frame->Raise();
        window->frame->Layout();
        pumpPending();
    }
    void TearDown() override
    {
        window.reset();
        wxSetAssertHandler(previousAssertHandler);
    }

    /// The names of the root-model rows the grid has selected.
    std::vector<std::string> selectedNames()
    {
        std::vector<std::string> out;
        for (const ModelIndex& i : grid->rootSelection())
            out.push_back(rows.item(i.row()).name.ToStdString());
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string nameAtGridRow(int row)
    {
        return grid->cellText(row, 0).ToStdString();
    }
    wxPoint screenPointOf(int row, int column, int dx = 0)
    {
        grid->ensureCellVisible(row, column);
        grid->Update();
        const wxRect r = grid->cellClientRect(row, column);
        return grid->viewport()->ClientToScreen(wxPoint(r.x + r.width / 2 + dx, r.y + r.height / 2));
    }

    wxAssertHandler_t previousAssertHandler = nullptr;
    orvo::test::ScopedTestApp app;
    Rows rows;
    orvo::ModelProxyHide hide;
    orvo::ModelProxySort sort;
    orvo::gui::wx::StringEditorFactory editors;
    std::unique_ptr<orvo::test::TestFrame> window;
    ModelGrid* grid = nullptr;
};

TEST_F(ModelGridFixture, FollowsInsertsRemovalsMovesAndResetsWhileScrolled)
{
    ASSERT_EQ(grid->rowCount(), 160);
    EXPECT_EQ(nameAtGridRow(0), "row 000");
    EXPECT_EQ(nameAtGridRow(4), "row 005"); // row 004 is hidden

    ModelSelection picked;
    picked.add(ModelIndex(120, -1));
    picked.add(ModelIndex(121, -1));
    grid->setRootSelection(picked);
    grid->ensureRootIndexVisible(ModelIndex(120, 0));
    pumpPending();
    ASSERT_GT(grid->scrollOffset().y, 0);
    const std::vector<std::string> expected = {"row 120", "row 121"};
    ASSERT_EQ(selectedNames(), expected);

    struct Step
    {
        const char* name;
        std::function<void()> change;
        int rowCount;
    };
    const Step steps[] = {
        {"insert before the selection", [&] { rows.insertItem(0, Row{"aaa", 0}); }, 161},
        {"insert a hidden row", [&] { rows.insertItem(5, Row{"zzz hidden", 9}); }, 161},
        {"remove before the selection", [&] { rows.eraseRow(3); }, 160},
        {"append after it", [&] { rows.append(Row{"row 500", 500}); }, 161},
        {"move rows after it", [&] {
             ModelSelection last;
             last.add(ModelIndex(190, -1));
             rows.moveRowsTo(last, 170);
         },
         161},
        {"rename a row so that it sorts elsewhere", [&] { rows.setText(rows.createIndex(10, 0), orvo::RoleDisplay, "zebra"); },
         161},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.change();
        pumpPending();
        EXPECT_EQ(grid->rowCount(), s.rowCount);
        EXPECT_EQ(selectedNames(), expected);
        // The grid's own selection shows the same rows.
        for (const ModelIndex& i : grid->selection())
            EXPECT_TRUE(nameAtGridRow(i.row()) == "row 120" || nameAtGridRow(i.row()) == "row 121")
                << nameAtGridRow(i.row());
        EXPECT_GT(grid->scrollOffset().y, 0);
    }

    // Removing a selected row drops it from the selection; a reset empties it.
    for (int r = 0; r < rows.count(); ++r)
        if (rows.item(r).name == "row 121") {
            rows.eraseRow(r);
            break;
        }
    pumpPending();
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"row 120"});
    rows.clear();
    pumpPending();
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_TRUE(grid->rootSelection().empty());
    grid->Refresh();
    grid->Update();
}

TEST_F(ModelGridFixture, ScrollsThroughTheScrolledWindowInterfaceOnce)
{
    orvo::gui::wx::ScrolledWindow& base = *grid;
    EXPECT_EQ(grid->viewport(), base.GetTargetWindow());
    EXPECT_EQ(nullptr, base.getScrollBar(wxVERTICAL)) << "only the grid's own bars show";
    EXPECT_EQ(nullptr, base.getScrollBar(wxHORIZONTAL));
    EXPECT_EQ(static_cast<wxEvtHandler*>(grid), grid->GetEventHandler())
        << "the toolkit's scroll handler would scroll the viewport a second time";
    const int unit = grid->rowHeight();
    const wxRect viewportAt = grid->viewport()->GetRect();
    base.Scroll(0, 10);
    pumpPending();
    EXPECT_EQ(wxPoint(0, 10 * unit), grid->scrollOffset());
    EXPECT_EQ(wxPoint(0, 10), base.GetViewStart());
    EXPECT_EQ(wxPoint(5, 7 - 10 * unit), base.CalcScrolledPosition(wxPoint(5, 7)));
    EXPECT_EQ(viewportAt, grid->viewport()->GetRect()) << "the viewport paints at the offset, it does not move";
    EXPECT_EQ(0, grid->rowClientRect(10).y);
}

TEST_F(ModelGridFixture, OpenEditorMovesWithItsRowAndClosesWhenTheRowGoes)
{
    grid->ensureCellVisible(30, 0);
    wxWindow* editor = grid->edit(30, 0, 1);
    ASSERT_NE(editor, nullptr);
    const std::string edited = nameAtGridRow(30);
    rows.insertItem(0, Row{"aaa", 0});
    pumpPending();
    EXPECT_EQ(grid->editedRow(), 31);
    EXPECT_EQ(nameAtGridRow(grid->editedRow()), edited);
    EXPECT_EQ(grid->editor(), editor);
    // The editor sits on its cell.
    const wxRect cell = grid->cellClientRect(grid->editedRow(), 0);
    EXPECT_TRUE(cell.Contains(editor->GetRect().GetPosition() + wxPoint(1, 1)));

    for (int r = 0; r < rows.count(); ++r)
        if (rows.item(r).name.ToStdString() == edited) {
            rows.eraseRow(r);
            break;
        }
    EXPECT_TRUE(pumpUntil([&] { return grid->editor() == nullptr; }));
    EXPECT_EQ(rows.count(), 200);
}

TEST_F(ModelGridFixture, ASelectionMadeByCodeGivesAGridWithoutCursorOne)
{
    ASSERT_LT(grid->currentIndex().row(), 0);
    grid->selectIndexes(orvo::ModelSelection(sort.createIndex(7, 0)));
    EXPECT_EQ(grid->currentIndex().row(), 7);
    grid->selectIndexes(orvo::ModelSelection(sort.createIndex(9, 0)));
    EXPECT_EQ(grid->currentIndex().row(), 9);
}

// ---- real input ------------------------------------------------------------------------------

class ModelGridInput : public ModelGridFixture
{
protected:
    void click(const wxPoint& at, int modifiers = 0)
    {
        sim.MouseMove(at);
        pumpPending();
        if (modifiers & wxMOD_SHIFT)
            sim.KeyDown(WXK_SHIFT);
        if (modifiers & wxMOD_CONTROL)
            sim.KeyDown(WXK_CONTROL);
        sim.MouseClick();
        if (modifiers & wxMOD_CONTROL)
            sim.KeyUp(WXK_CONTROL);
        if (modifiers & wxMOD_SHIFT)
            sim.KeyUp(WXK_SHIFT);
        pumpPending();
    }
    void key(int code, int modifiers = 0)
    {
        sim.Char(code, modifiers);
        pumpPending();
    }
    void focusGrid()
    {
        grid->viewport()->SetFocus();
        pumpUntil([&] { return wxWindow::FindFocus() == grid->viewport(); }, std::chrono::seconds(5));
    }
    std::vector<int> selectedGridRows()
    {
        std::vector<int> out;
        for (const ModelIndex& i : grid->selection())
            out.push_back(i.row());
        std::sort(out.begin(), out.end());
        return out;
    }
    wxUIActionSimulator sim;
};

TEST_F(ModelGridInput, ClickShiftClickAndKeys)
{
    click(screenPointOf(3, 0));
    EXPECT_EQ(selectedGridRows(), std::vector<int>{3});
    click(screenPointOf(6, 1), wxMOD_SHIFT);
    EXPECT_EQ(selectedGridRows(), (std::vector<int>{3, 4, 5, 6}));
    click(screenPointOf(9, 0), wxMOD_CONTROL);
    EXPECT_EQ(selectedGridRows(), (std::vector<int>{3, 4, 5, 6, 9}));

    // The arrows move the whole selection; Shift extends from the anchor.
    focusGrid();
    key(WXK_DOWN);
    EXPECT_EQ(selectedGridRows(), (std::vector<int>{4, 5, 6, 7, 10}));
    key(WXK_UP);
    key(WXK_UP);
    EXPECT_EQ(selectedGridRows(), (std::vector<int>{2, 3, 4, 5, 8}));
    click(screenPointOf(1, 0));
    focusGrid();
    key(WXK_DOWN, wxMOD_SHIFT);
    key(WXK_DOWN, wxMOD_SHIFT);
    EXPECT_EQ(selectedGridRows(), (std::vector<int>{1, 2, 3}));
    // At the top a move up is refused and changes nothing.
    click(screenPointOf(0, 0));
    focusGrid();
    key(WXK_UP);
    EXPECT_EQ(selectedGridRows(), std::vector<int>{0});
    key(WXK_PAGEDOWN);
    EXPECT_GT(grid->scrollOffset().y, 0);
}

TEST_F(ModelGridInput, DragSelectScrollsPastTheEdge)
{
    grid->setAutoScrolling(true);
    sim.MouseMove(screenPointOf(2, 0));
    pumpPending();
    sim.MouseDown();
    pumpPending();
    const wxPoint below = grid->viewport()->ClientToScreen(wxPoint(60, grid->viewport()->GetClientSize().y + 25));
    sim.MouseMove(below - wxPoint(0, 30));
    pumpPending();
    sim.MouseMove(below);
    const bool scrolled = pumpUntil([&] { return grid->scrollOffset().y > 3 * grid->rowHeight(); });
    sim.MouseUp();
    pumpPending();
    ASSERT_TRUE(scrolled);
    const std::vector<int> selected = selectedGridRows();
    ASSERT_FALSE(selected.empty());
    EXPECT_EQ(selected.front(), 2);
    int first = 0, last = 0;
    grid->visibleRows(first, last);
    EXPECT_GT(selected.back(), 12);
    // The selection is one unbroken run from the press on.
    for (std::size_t i = 0; i < selected.size(); ++i)
        EXPECT_EQ(selected[i], int(i) + 2);
}

TEST_F(ModelGridInput, InPlaceEditCommitsOnEnterAndCancelsOnEscape)
{
    click(screenPointOf(2, 0));
    focusGrid();
    key(WXK_F2);
    ASSERT_NE(grid->editor(), nullptr);
    ASSERT_EQ(grid->editedRow(), 2);
    sim.Text("zulu");
    pumpPending();
    key(WXK_ESCAPE);
    EXPECT_TRUE(pumpUntil([&] { return grid->editor() == nullptr; }));
    EXPECT_EQ(rows.item(2).name, "row 002");

    focusGrid();
    key(WXK_F2);
    ASSERT_NE(grid->editor(), nullptr);
    sim.Text("zulu");
    pumpPending();
    key(WXK_RETURN);
    EXPECT_TRUE(pumpUntil([&] { return grid->editor() == nullptr; }));
    EXPECT_EQ(rows.item(2).name, "zulu");
    // The sorted grid shows the renamed row at the end.
    EXPECT_EQ(nameAtGridRow(grid->rowCount() - 1), "zulu");
}

TEST_F(ModelGridInput, TypeToFindSelectsTheNextMatchingRow)
{
    rows.insertItem(0, Row{"beta", 1});
    rows.insertItem(0, Row{"bravo", 2});
    pumpPending();
    orvo::gui::wx::GridKbdFindController find;
    find.setGrid(grid);
    focusGrid();
    sim.Text("bra");
    pumpPending();
    ASSERT_FALSE(grid->rootSelection().empty());
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"bravo"});
}

TEST_F(ModelGridInput, DraggingAColumnLineResizesTheColumn)
{
    grid->columnAxis().setResizable(0, true);
    const wxRect cell = grid->cellClientRect(1, 0);
    const int line = cell.x + cell.width - 2; // the grip lies just left of the column's end
    const wxPoint start = grid->viewport()->ClientToScreen(wxPoint(line, cell.y + cell.height / 2));
    int reported = -1;
    grid->columnResized.connect([&](int column, int) { reported = column; });
    sim.MouseMove(start);
    pumpPending();
    sim.MouseDown();
    pumpPending();
    sim.MouseMove(start + wxPoint(20, 0));
    pumpPending();
    sim.MouseMove(start + wxPoint(40, 0));
    pumpPending();
    sim.MouseUp();
    pumpPending();
    EXPECT_NEAR(grid->columnAxis().size(0), 190.0f, 2.0f);
    EXPECT_EQ(reported, 0);
    // Column 1 keeps its width and moves along.
    EXPECT_NEAR(grid->columnAxis().size(1), 80.0f, 0.5f);
    // A fixed column does not follow the mouse.
    grid->columnAxis().setResizable(0, false);
    const float before = grid->columnAxis().size(0);
    const wxRect again = grid->cellClientRect(1, 0);
    const wxPoint edge = grid->viewport()->ClientToScreen(wxPoint(again.x + again.width - 2, again.y + again.height / 2));
    sim.MouseMove(edge);
    pumpPending();
    sim.MouseDown();
    pumpPending();
    sim.MouseMove(edge + wxPoint(30, 0));
    pumpPending();
    sim.MouseUp();
    pumpPending();
    EXPECT_EQ(grid->columnAxis().size(0), before);
}

} // namespace
