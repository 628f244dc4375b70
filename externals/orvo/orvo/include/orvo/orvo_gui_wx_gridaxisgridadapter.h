#pragma once
// Another grid as the header of a grid: the header grid sits in a panel of the main grid, its
// column (or row) sizes and its scroll position follow the main grid's and the other way round.
// GridAxisGridAdapter shows the main model's headers through its own ModelProxyHeader.

#include <wx/event.h>
#include <wx/weakref.h>

#include "orvo/orvo_gui_wx_gridheader.h"
#include "orvo/orvo_modelproxyheader.h"

namespace orvo::gui::wx {

class AbstractGrid;
class Panel;

class GridAxisGridAdapterBase : public wxEvtHandler, public GridHeader
{
public:
    /// Orientation 4 (column header) or 8 (row header).
    GridAxisGridAdapterBase(AbstractGrid* mainGrid, AbstractGrid* headerGrid, int orientation);
    ~GridAxisGridAdapterBase() override;

    wxWindow* window() override;
    int orientation() const override;
    wxSize bestSize() override;
    int sectionCount() override;
    void setSectionSize(int index, float size) override;
    void setUniformSize(float size) override;
    void setRect(const wxRect& rect) override;
    void setScrollOffset(int pixels) override;
    void setSectionAlignment(int index, int alignment) override;

    AbstractGrid* headerGrid() const noexcept
    {
        return m_headerGrid;
    }
    void fitHeaderGrid();
    void relayout();

protected:
    bool isColumnHeader() const noexcept
    {
        return m_orientation != 8;
    }

private:
    void headerSectionResized(int index, int size);
    void followHeaderScroll(int x, int y);
    void onPanelSize(wxSizeEvent& event);

    AbstractGrid* m_mainGrid;
    AbstractGrid* m_headerGrid;
    int m_orientation;
    bool m_busy = false;
    wxWeakRef<Panel> m_panel;
};

class GridAxisGridAdapter : public GridAxisGridAdapterBase
{
public:
    GridAxisGridAdapter(AbstractGrid* mainGrid, AbstractGrid* headerGrid, int orientation);
    ~GridAxisGridAdapter() override;

    /// The proxy takes the model as its source.
    void setModel(Model* model) override;
    ModelProxyHeader& proxy() noexcept
    {
        return m_proxy;
    }

private:
    ModelProxyHeader m_proxy;
};

class GenericGridAxisGridAdapter : public GridAxisGridAdapterBase
{
public:
    using GridAxisGridAdapterBase::GridAxisGridAdapterBase;
    /// The header grid keeps whatever model it was given.
    void setModel(Model* model) override;
};

} // namespace orvo::gui::wx
