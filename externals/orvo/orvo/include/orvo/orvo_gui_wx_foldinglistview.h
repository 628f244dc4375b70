#pragma once
// A model in a tree grid with two switches a tool bar above it can toggle: sorting by the
// first column, and folding (rows sharing a first word gathered under a group row). The
// user's selection stays across switching. The object selection views derive from it and
// supply the tool bar.

#include "orvo/orvo_gui_wx_panel.h"
#include "orvo/orvo_modelproxyfold.h"
#include "orvo/orvo_modelproxysort.h"
#include "orvo/orvo_modelselection.h"
#include "orvo/orvo_signal.h"

class wxBoxSizer;
class wxToolBar;

namespace orvo::gui::wx {

class TreeGrid;

class FoldingListView : public Panel
{
public:
    static constexpr int kToolSorted = 8083;
    static constexpr int kToolFolded = 8084;

    FoldingListView(wxWindow* parent, long style);
    ~FoldingListView() override;

    /// (tool id, state) when the view changed a switch itself.
    Signal<int, bool> switchChanged;

    void setModel(Model* model);
    /// The switches from the tool bar's toggle tools, or the stored ones without a tool bar.
    void refreshFromToolBar();
    /// The process-wide sort mode the selectors share.
    void applySharedSortMode();
    static int sharedSortMode();
    static void setSharedSortMode(int mode);
    void setFolded(bool folded);
    /// Sort mode 0 unsorted, else the ModelSortMode of the first column.
    void apply(int sortMode, bool folded);

    const Signal<const ModelSelection&>& rootSelectionChanged() const;
    const Signal<const ModelIndex&>& rootCellDoubleClicked() const;
    const ModelSelection& rootSelection() const;
    void selectIndexes(const ModelSelection& selection);
    void ensureCurrentVisible();
    bool SetFont(const wxFont& font) override;

    TreeGrid* grid() const noexcept
    {
        return m_grid;
    }
    wxToolBar* toolBar() const noexcept
    {
        return m_toolBar;
    }
    Model* shownModel() const noexcept
    {
        return m_shown.get();
    }
    int sortMode() const noexcept
    {
        return m_sortMode;
    }
    bool folded() const noexcept
    {
        return m_folded;
    }
    ModelProxySort& sortProxy() noexcept
    {
        return m_sortProxy;
    }
    ModelProxyFold& foldProxy() noexcept
    {
        return m_foldProxy;
    }

protected:
    /// Puts a subclass's tool bar above the grid.
    void setToolBar(wxToolBar* toolBar);

private:
    wxToolBar* m_toolBar = nullptr;
    TreeGrid* m_grid = nullptr;
    GuardedPtr<Model> m_model;
    GuardedPtr<Model> m_shown;
    ModelProxySort m_sortProxy;
    ModelProxyFold m_foldProxy;
    int m_sortMode = 0;
    bool m_folded = false;
    wxBoxSizer* m_sizer = nullptr;
};

} // namespace orvo::gui::wx
