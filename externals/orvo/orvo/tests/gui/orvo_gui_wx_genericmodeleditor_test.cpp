#include "orvo/orvo_gui_wx_genericmodeleditor.h"

#include <gtest/gtest.h>

#include <wx/sizer.h>

#include <cstring>

#include "orvo/orvo_gridaxis.h"
#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_headerview.h"
#include "orvo/orvo_gui_wx_modelgrid.h"
#include "orvo/orvo_modeladdrows.h"
#include "orvo/orvo_modelproxysort.h"
#include "orvo/orvo_randomaccessmodel.h"
#include "orvo/orvo_settingsproperties.h"
#include "orvo_test_controlframe.h"
#include "orvo_test_controlshots.h"

namespace {

using orvo::ModelIndex;
using orvo::ModelSelection;
using orvo::String;
using orvo::gui::wx::GenericModelEditor;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;
using E = GenericModelEditor;

struct EditorRow
{
    String name;
    int size = 0;
};

struct EditorRowTraits : orvo::FieldTraits<EditorRow>
{
    EditorRowTraits()
    {
        auto& name = addColumn("Name");
        name.text = [](const EditorRow& r) { return r.name; };
        name.dataByRole[orvo::RoleSortValue] = [](const EditorRow& r) { return orvo::Variant(r.name); };
        name.tag = 1;
        auto& size = addColumn("Size");
        size.text = [](const EditorRow& r) { return String() << r.size; };
        size.tag = 2;
    }
};

class EditorRows : public orvo::VectorModel<EditorRow, EditorRowTraits>, public orvo::ModelAddRows
{
public:
    bool addRows(const ModelSelection& at) override
    {
        addedAt = at.empty() ? -1 : at.first().row();
        append(EditorRow{L"new", 0});
        return true;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const EditorRow& r : container())
            out.push_back(r.name.ToStdString());
        return out;
    }
    int addedAt = -2;
};

struct GenericModelEditorTest : ::testing::Test
{
    orvo::test::ControlFrame ui{wxSize(420, 300), "editor"};
    EditorRows rows;
    E editor;

    void build(int options)
    {
        for (const char* n : {"delta", "alpha", "charlie", "bravo"})
            rows.append(EditorRow{String(n), int(std::strlen(n))});
        ui.sizer->Add(editor.create(ui.panel, options), 1, wxEXPAND | wxALL, 4);
        editor.setModel(&rows);
        ui.show();
    }
    void selectRow(int row)
    {
        editor.grid()->selectIndexes(ModelSelection(editor.grid()->model()->createIndex(row, 0)));
        pumpPending();
    }
    int currentRow()
    {
        return editor.grid()->currentIndex().row();
    }
};

TEST_F(GenericModelEditorTest, RemoveRemovesTheSelectedRowsAndAddAsksTheModelOnlyWhenTold)
{
    build(E::AddButton | E::RemoveButton | E::RemoveRemovesRows);
    ASSERT_NE(nullptr, editor.addButton());
    ASSERT_NE(nullptr, editor.removeButton());
    EXPECT_EQ(nullptr, editor.upButton());
    EXPECT_EQ(nullptr, editor.helpButton());
    EXPECT_EQ("Add", editor.addButton()->GetToolTipText().ToStdString());
    EXPECT_EQ(&rows, editor.rootModel());

    selectRow(1);
    orvo::test::ControlFrame::clickAt(orvo::test::ControlFrame::centre(editor.removeButton()));
    EXPECT_EQ((std::vector<std::string>{"delta", "charlie", "bravo"}), rows.names());
    editor.addButton()->clicked.emit();
    EXPECT_EQ(3u, rows.names().size()) << "Add does nothing without the model option";
    EXPECT_EQ(-2, rows.addedAt);
}

TEST_F(GenericModelEditorTest, AddAsksTheRootModelForTheSelection)
{
    build(E::AddButton | E::AddAsksModel);
    selectRow(2);
    editor.addButton()->clicked.emit();
    EXPECT_EQ(2, rows.addedAt);
    EXPECT_EQ("new", rows.names().back());
}

TEST_F(GenericModelEditorTest, UpAndDownMoveTheRowsAndTheSelectionFollows)
{
    build(E::UpButton | E::DownButton);
    selectRow(1);
    editor.downButton()->clicked.emit();
    EXPECT_EQ((std::vector<std::string>{"delta", "charlie", "alpha", "bravo"}), rows.names());
    EXPECT_EQ(2, currentRow());
    editor.upButton()->clicked.emit();
    editor.upButton()->clicked.emit();
    EXPECT_EQ((std::vector<std::string>{"alpha", "delta", "charlie", "bravo"}), rows.names());
    EXPECT_EQ(0, currentRow());

    selectRow(3);
    editor.downButton()->clicked.emit();
    EXPECT_EQ(3, currentRow()) << "the cursor cannot pass the last row";
    EXPECT_EQ("bravo", rows.names().back());
}

TEST_F(GenericModelEditorTest, ClickingTheHeaderSortsAndDisablesUpAndDownUntilTheSortIsRemoved)
{
    build(E::ColumnHeader | E::Sorting | E::UpButton | E::DownButton);
    ASSERT_NE(nullptr, editor.header());
    ASSERT_NE(nullptr, editor.sortProxy());
    EXPECT_FALSE(editor.sortProxy()->isSorting());
    EXPECT_TRUE(editor.upButton()->IsEnabled());
    const String unsorted = editor.stateText();
    EXPECT_EQ(String::npos, unsorted.find(L"sortcol")) << unsorted;

    const wxPoint name = orvo::test::ControlFrame::at(editor.header(), 20, editor.header()->GetClientSize().y / 2);
    orvo::test::ControlFrame::clickAt(name);
    ASSERT_TRUE(pumpUntil([&] { return editor.sortProxy()->isSorting(); }));
    EXPECT_EQ("alpha", editor.grid()->cellText(0, 0).ToStdString());
    EXPECT_FALSE(editor.upButton()->IsEnabled());
    EXPECT_FALSE(editor.downButton()->IsEnabled());
    const String sorted = editor.stateText();
    EXPECT_NE(String::npos, sorted.find(L"sortcol=\"0\"")) << sorted;
    EXPECT_NE(String::npos, sorted.find(L"sortmode=\"1\"")) << sorted;

    // Back to the unsorted state, then the stored sort comes back from the setting.
    editor.setStateText(unsorted);
    EXPECT_FALSE(editor.sortProxy()->isSorting());
    EXPECT_EQ(orvo::gui::wx::HeaderSortNone, editor.header()->sortIndicator(0));
    EXPECT_TRUE(editor.upButton()->IsEnabled());
    auto setting = editor.stateSetting(L"list/state");
    setting->set(orvo::Variant(sorted));
    EXPECT_TRUE(editor.sortProxy()->isSorting());
    EXPECT_EQ(orvo::gui::wx::HeaderSortAscending, editor.header()->sortIndicator(0));
    EXPECT_FALSE(editor.downButton()->IsEnabled());
}

TEST_F(GenericModelEditorTest, StateKeepsTheColumnWidthsAndIgnoresDamagedText)
{
    build(E::PlainGrid | E::ColumnHeader);
    editor.grid()->setColWidth(0, 140.f);
    editor.grid()->setColWidth(1, 70.f);
    orvo::Variant stored;
    auto setting = editor.stateSetting(L"list/state");
    setting->get(stored);
    const String text = stored.toString();
    EXPECT_NE(String::npos, text.find(L"<gridcols")) << text;
    EXPECT_NE(String::npos, text.find(L"<tagged_gridcols")) << text;
    editor.grid()->setColWidth(0, 30.f);
    editor.grid()->setColWidth(1, 30.f);
    for (const wchar_t* damaged : {L"<ge><gridcols", L"not xml at all", L""}) {
        setting->set(orvo::Variant(String(damaged)));
        EXPECT_FLOAT_EQ(30.f, editor.grid()->columnAxis().size(0)) << damaged;
    }
    setting->set(stored);
    EXPECT_FLOAT_EQ(140.f, editor.grid()->columnAxis().size(0));
    EXPECT_FLOAT_EQ(70.f, editor.grid()->columnAxis().size(1));
}

TEST(GenericModelEditorLayout, ButtonsGoBelowAboveOrRightOfTheGrid)
{
    enum Where { Right, Below, Above };
    struct Case
    {
        const char* name;
        int options;
        Where where;
    } cases[] = {
        {"right", E::AddButton | E::RemoveButton, Right},
        {"below", E::AddButton | E::RemoveButton | E::ButtonsBelow, Below},
        {"above", E::AddButton | E::RemoveButton | E::ButtonsAbove, Above},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orvo::test::ControlFrame ui(wxSize(400, 300));
        E editor;
        ui.sizer->Add(editor.create(ui.panel, c.options), 1, wxEXPAND);
        ui.show();
        const wxRect grid = editor.grid()->GetRect();
        const wxRect add = editor.addButton()->GetRect();
        const wxRect remove = editor.removeButton()->GetRect();
        switch (c.where) {
        case Right:
            EXPECT_GE(add.x, grid.GetRight());
            EXPECT_GT(remove.y, add.y);
            break;
        case Below:
            EXPECT_GE(add.y, grid.GetBottom());
            EXPECT_GT(remove.x, add.x);
            break;
        case Above:
            EXPECT_LE(add.GetBottom(), grid.y);
            EXPECT_GT(remove.x, add.x);
            break;
        }
    }
}

TEST(GenericModelEditorScreenshots, LightAndDark)
{
    EditorRows rows;
    for (const char* n : {"Injector trim", "Idle target", "Boost limit"})
        rows.append(EditorRow{String(n), int(std::strlen(n))});
    std::vector<std::unique_ptr<E>> editors;
    orvo::test::shootLightAndDark("genericmodeleditor", wxSize(420, 220), [&](wxWindow* panel, wxSizer* sizer) {
        editors.push_back(std::make_unique<E>());
        E& editor = *editors.back();
        sizer->Add(editor.create(panel, E::AddButton | E::RemoveButton | E::UpButton | E::DownButton |
                                            E::HelpButton | E::ColumnHeader | E::Sorting | E::PlainGrid),
                   1, wxEXPAND | wxALL, 6);
        editor.setModel(&rows);
    });
}

} // namespace
