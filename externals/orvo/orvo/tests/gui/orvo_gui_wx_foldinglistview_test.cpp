#include "orvo/orvo_gui_wx_foldinglistview.h"

#include <gtest/gtest.h>

#include <wx/artprov.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <memory>
#include <utility>
#include <vector>

#include "orvo/orvo_gui_wx_abstracttreegrid.h"
#include "orvo/orvo_randomaccessmodel.h"
#include "orvo_test_controlshots.h"
#include "orvo_test_guiapp.h"

namespace {

using orvo::Model;
using orvo::ModelIndex;
using orvo::ModelSelection;
using orvo::String;
using orvo::gui::wx::FoldingListView;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;

struct Row
{
    String name;
};

struct RowTraits : orvo::FieldTraits<Row>
{
    RowTraits()
    {
        addColumn("Name").text = [](const Row& r) { return r.name; };
    }
};
using Rows = orvo::VectorModel<Row, RowTraits>;

void fill(Rows& rows)
{
    for (const char* name : {"Throttle angle", "Engine speed", "Lambda 2", "Engine load", "Coolant temperature",
                             "Lambda 1", "Ignition advance", "Engine torque"})
        rows.append(Row{String(name)});
}

struct Switches
{
    void changed(int tool, bool state)
    {
        seen.emplace_back(tool, state);
    }
    std::vector<std::pair<int, bool>> seen;
};

/// The view with the sort and fold toggle tools a selector gives it.
class ToolView : public FoldingListView
{
public:
    explicit ToolView(wxWindow* parent) : FoldingListView(parent, wxBORDER_NONE)
    {
        auto* bar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL | wxTB_TEXT);
        bar->AddCheckTool(kToolSorted, L"Sort", wxArtProvider::GetBitmap(wxART_GO_DOWN, wxART_TOOLBAR));
        bar->AddCheckTool(kToolFolded, L"Fold", wxArtProvider::GetBitmap(wxART_FOLDER, wxART_TOOLBAR));
        bar->Realize();
        bar->Bind(wxEVT_TOOL, [this](wxCommandEvent&) { refreshFromToolBar(); });
        setToolBar(bar);
    }
};

struct ViewFixture
{
    ViewFixture() : window(wxSize(300, 300), "folding")
    {
        fill(rows);
        auto* panel = new wxPanel(window.frame);
        view = new FoldingListView(panel, wxBORDER_NONE);
        view->switchChanged.connect(&switches, &Switches::changed);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(view, 1, wxEXPAND);
        panel->SetSizer(sizer);
        auto* outer = new wxBoxSizer(wxVERTICAL);
        outer->Add(panel, 1, wxEXPAND);
        window.frame->SetSizer(outer);
        window.frame->Show();
        window.frame->Layout();
        pumpPending();
    }
    orvo::test::ScopedTestApp app;
    // Made before the frame and gone after it: the grid shows it to the end.
    Rows rows;
    orvo::test::TestFrame window;
    FoldingListView* view = nullptr;
    Switches switches;
};

TEST(FoldingListView, SwitchesWithoutAModelWaitForOne)
{
    ViewFixture f;
    f.view->apply(1, true);
    EXPECT_EQ(1, f.view->sortMode());
    EXPECT_TRUE(f.view->folded());
    EXPECT_TRUE(f.switches.seen.empty());
    EXPECT_EQ(nullptr, f.view->grid()->treeProxy().sourceModel());
    f.view->setModel(&f.rows);
    EXPECT_EQ(&f.view->foldProxy(), f.view->shownModel());
    EXPECT_EQ(&f.view->foldProxy(), f.view->grid()->treeProxy().sourceModel());
    EXPECT_TRUE(f.switches.seen.empty()); // nothing changed from what was stored
}

TEST(FoldingListView, ChainsFollowTheSwitches)
{
    ViewFixture f;
    f.view->setModel(&f.rows);
    struct Case
    {
        const char* name;
        int sortMode;
        bool folded;
        const Model* shown;
        const Model* sortSource;
        const Model* foldSource;
        std::vector<std::pair<int, bool>> emitted;
    };
    const Model* rows = &f.rows;
    const Model* sort = &f.view->sortProxy();
    const Model* fold = &f.view->foldProxy();
    const Case cases[] = {
        {"as it was", 0, false, rows, nullptr, nullptr, {}},
        {"sorted and folded: the fold works on the sorted rows", 1, true, fold, rows, sort,
         {{FoldingListView::kToolSorted, true}, {FoldingListView::kToolFolded, true}}},
        {"the same switches again", 1, true, fold, rows, sort, {}},
        {"folded only", 0, true, fold, nullptr, rows, {{FoldingListView::kToolSorted, false}}},
        {"sorted descending only", 2, false, sort, rows, nullptr,
         {{FoldingListView::kToolSorted, true}, {FoldingListView::kToolFolded, false}}},
        {"neither", 0, false, rows, nullptr, nullptr, {{FoldingListView::kToolSorted, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.switches.seen.clear();
        f.view->apply(c.sortMode, c.folded);
        EXPECT_EQ(c.shown, f.view->shownModel());
        EXPECT_EQ(c.shown, f.view->grid()->treeProxy().sourceModel());
        EXPECT_EQ(c.sortSource, f.view->sortProxy().sourceModel());
        EXPECT_EQ(c.foldSource, f.view->foldProxy().sourceModel());
        EXPECT_EQ(c.emitted, f.switches.seen);
    }
    // Sorted, the first shown row is the first name in order.
    f.view->apply(1, false);
    EXPECT_EQ(L"Coolant temperature", f.view->shownModel()->text(f.view->shownModel()->createIndex(0, 0)));

    // The shared mode is one for every view.
    const int shared = FoldingListView::sharedSortMode();
    FoldingListView::setSharedSortMode(2);
    f.view->applySharedSortMode();
    EXPECT_EQ(2, f.view->sortMode());
    FoldingListView::setSharedSortMode(shared);
}

TEST(FoldingListView, FoldingKeepsTheSelectedRootRows)
{
    ViewFixture f;
    f.view->setModel(&f.rows);
    // "Lambda 1" and "Ignition advance", rows 5 and 6 of the source.
    ModelSelection chosen;
    chosen.add(f.rows.createIndex(5, 0));
    chosen.add(f.rows.createIndex(6, 0));
    f.view->grid()->setRootSelection(chosen);
    auto rootRows = [&] {
        const std::vector<std::int32_t> rows = f.view->rootSelection().rows();
        return std::vector<int>(rows.begin(), rows.end());
    };
    ASSERT_EQ((std::vector<int>{5, 6}), rootRows());
    for (const auto& [sortMode, folded] : {std::pair{0, true}, std::pair{1, true}, std::pair{1, false}, std::pair{0, false}}) {
        SCOPED_TRACE(std::to_string(sortMode) + (folded ? " folded" : ""));
        f.view->apply(sortMode, folded);
        EXPECT_EQ((std::vector<int>{5, 6}), rootRows());
    }
}

TEST(FoldingListView, ToolBarDrivesTheSwitches)
{
    orvo::test::ScopedTestApp app;
    Rows rows;
    fill(rows);
    orvo::test::TestFrame window(wxSize(300, 300), "folding");
    auto* view = new ToolView(window.frame);
    view->setModel(&rows);
    EXPECT_EQ(&rows, view->shownModel());
    view->toolBar()->ToggleTool(FoldingListView::kToolSorted, true);
    view->refreshFromToolBar();
    EXPECT_EQ(1, view->sortMode());
    EXPECT_EQ(&view->sortProxy(), view->shownModel());
    view->toolBar()->ToggleTool(FoldingListView::kToolFolded, true);
    view->refreshFromToolBar();
    EXPECT_EQ(&view->foldProxy(), view->shownModel());
    EXPECT_EQ(&view->sortProxy(), view->foldProxy().sourceModel());
}

TEST(FoldingListViewScreenshot, LightAndDark)
{
    auto rows = std::make_shared<Rows>();
    fill(*rows);
    orvo::test::shootLightAndDark("foldinglistview", wxSize(260, 260), [rows](wxWindow* panel, wxSizer* sizer) {
        auto* view = new ToolView(panel);
        view->toolBar()->ToggleTool(FoldingListView::kToolSorted, true);
        view->toolBar()->ToggleTool(FoldingListView::kToolFolded, true);
        view->setModel(rows.get());
        sizer->Add(view, 1, wxEXPAND | wxALL, 4);
    });
}

} // namespace
