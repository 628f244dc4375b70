#pragma once
// Puts a HeaderView above a model grid and keeps it in step: the grid's model, the column
// widths both ways, the horizontal scroll offset and, with a sort proxy, the sort state.

#include "orvo/orvo_gui_wx_gridheader.h"
#include "orvo/orvo_gui_wx_panel.h"
#include "orvo/orvo_guardedobject.h"

namespace orvo {
class ModelProxySort;
enum class ModelSortMode : int;
} // namespace orvo

namespace orvo::gui::wx {

class AbstractModelGrid;
class HeaderView;

/// The panel that holds the header and a thin line below it.
class HeaderViewGridAdapterPanel : public Panel
{
public:
    explicit HeaderViewGridAdapterPanel(wxWindow* parent);
};

class HeaderViewGridAdapter : public GridHeader
{
public:
    /// Creates the header in its panel above the grid and installs it as the grid's column header.
    static RefCountedGuardedPtr<HeaderViewGridAdapter> create(AbstractModelGrid* grid);
    ~HeaderViewGridAdapter() override;

    wxWindow* window() override;
    void setModel(Model* model) override;
    int orientation() const override;
    wxSize bestSize() override;
    int sectionCount() override;
    void setSectionSize(int index, float size) override;
    void setUniformSize(float size) override;
    void setRect(const wxRect& rect) override;
    void setScrollOffset(int pixels) override;
    /// The header item's alignment follows the column's (0 left, 1 centre, 2 right).
    void setSectionAlignment(int index, int alignment) override;

    /// Clicks sort through the proxy, and the header shows the proxy's sort state.
    void setSortProxy(ModelProxySort* proxy);
    HeaderView* headerView() const noexcept
    {
        return m_header;
    }

private:
    explicit HeaderViewGridAdapter(AbstractModelGrid* grid);
    void onSortModeChanged(int column, ModelSortMode mode);
    void showProxySort();

    AbstractModelGrid* m_grid;
    HeaderViewGridAdapterPanel* m_panel = nullptr;
    HeaderView* m_header = nullptr;
    GuardedPtr<ModelProxySort> m_sortProxy;
};

} // namespace orvo::gui::wx
