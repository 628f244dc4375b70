#include "orvo/orvo_gui_wx_foldinglistview.h"

#include <wx/sizer.h>
#include <wx/toolbar.h>

#include <cstdint>

#include "orvo/orvo_gui_wx_abstracttreegrid.h"
#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_smartcolour.h"

namespace orvo::gui::wx {

namespace {

int g_sharedSortMode = 1;

/// The group rows' colours from the theme's system colours, as 0x00BBGGRR.
std::uint32_t foldingSystemColour(int index)
{
    const wxColour c = GetSystemColour(index);
    return std::uint32_t(c.Red()) | std::uint32_t(c.Green()) << 8 | std::uint32_t(c.Blue()) << 16;
}

} // namespace

FoldingListView::FoldingListView(wxWindow* parent, long style) : Panel(parent, "orvopanel", style)
{
    // The fold proxy's own lookup knows the light colours only.
    ModelProxyFold::setSystemColourFunction(&foldingSystemColour);
    m_grid = new TreeGrid(this, wxVSCROLL | wxHSCROLL | wxBORDER_NONE | wxTAB_TRAVERSAL);
    m_grid->stretchLastColumn();
    m_grid->enableFontRowHeight();
    m_grid->resetRowHeight();
    m_sortProxy.setSort(0, ModelSortMode::Ascending);
    m_sizer = new wxBoxSizer(wxVERTICAL);
    m_sizer->Add(m_grid, 1, wxEXPAND);
    SetSizer(m_sizer);
    Layout();
}

FoldingListView::~FoldingListView()
{
    // The grid goes before the proxies it shows.
    if (m_grid)
        m_grid->setModel(nullptr);
}

void FoldingListView::setToolBar(wxToolBar* toolBar)
{
    if (m_toolBar)
        m_sizer->Detach(m_toolBar);
    m_toolBar = toolBar;
    if (toolBar) {
        if (App::isDarkTheme()) {
            toolBar->SetBackgroundColour(GetSystemColour(wxSYS_COLOUR_BTNFACE));
            toolBar->SetForegroundColour(GetSystemColour(wxSYS_COLOUR_BTNTEXT));
        }
        m_sizer->Insert(0, toolBar, 0, wxEXPAND | wxBOTTOM, 5);
    }
    Layout();
}

void FoldingListView::setModel(Model* model)
{
    m_model = model;
    m_shown = model;
    refreshFromToolBar();
}

void FoldingListView::refreshFromToolBar()
{
    if (m_toolBar)
        apply(m_toolBar->GetToolState(kToolSorted) ? 1 : 0, m_toolBar->GetToolState(kToolFolded));
    else
        apply(m_sortMode, m_folded);
}

int FoldingListView::sharedSortMode()
{
    return g_sharedSortMode;
}

void FoldingListView::setSharedSortMode(int mode)
{
    g_sharedSortMode = mode;
}

void FoldingListView::applySharedSortMode()
{
    apply(g_sharedSortMode, m_folded);
}

void FoldingListView::setFolded(bool folded)
{
    apply(m_sortMode, folded);
}

void FoldingListView::apply(int sortMode, bool folded)
{
    Model* model = m_model.get();
    if (!model) {
        m_sortMode = sortMode;
        m_folded = folded;
        return;
    }
    const ModelSelection remembered = m_grid->rootSelection();
    Model* shown = model;
    if (sortMode != 0) {
        m_sortProxy.setSourceModel(model);
        m_sortProxy.setSort(0, ModelSortMode(sortMode));
        if (folded) {
            m_foldProxy.setSourceModel(&m_sortProxy);
            shown = &m_foldProxy;
        } else {
            m_foldProxy.setSourceModel(nullptr);
            shown = &m_sortProxy;
        }
    } else {
        m_sortProxy.setSourceModel(nullptr);
        if (folded) {
            m_foldProxy.setSourceModel(model);
            shown = &m_foldProxy;
        } else {
            m_foldProxy.setSourceModel(nullptr);
        }
    }
    m_shown = shown;
    // The tree grid shows its own tree proxy over the model it is given.
    if (m_grid->treeProxy().sourceModel() != shown)
        m_grid->setModel(shown);
    if (sortMode == m_sortMode && folded == m_folded)
        return;
    if (shown) {
        m_grid->ensureSelectionVisible(remembered);
        m_grid->setRootSelection(remembered);
    } else {
        m_grid->clearSelection();
    }
    GuardedPtr<FoldingListView> self(this);
    if (sortMode != m_sortMode) {
        m_sortMode = sortMode;
        switchChanged.emit(kToolSorted, sortMode != 0);
        if (!self)
            return;
    }
    if (folded != m_folded) {
        m_folded = folded;
        switchChanged.emit(kToolFolded, folded);
    }
}

const Signal<const ModelSelection&>& FoldingListView::rootSelectionChanged() const
{
    return m_grid->rootSelectionChanged;
}

const Signal<const ModelIndex&>& FoldingListView::rootCellDoubleClicked() const
{
    return m_grid->rootCellDoubleClicked;
}

const ModelSelection& FoldingListView::rootSelection() const
{
    return m_grid->rootSelection();
}

void FoldingListView::selectIndexes(const ModelSelection& selection)
{
    m_grid->selectIndexes(selection);
}

void FoldingListView::ensureCurrentVisible()
{
    m_grid->ensureCurrentVisible();
}

bool FoldingListView::SetFont(const wxFont& font)
{
    const bool result = Panel::SetFont(font);
    if (m_grid)
        m_grid->SetFont(font);
    return result;
}

} // namespace orvo::gui::wx
