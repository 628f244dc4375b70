#include "orvo/orvo_gui_wx_gridaxisgridadapter.h"

#include <wx/sizer.h>

#include "orvo/orvo_gridaxis.h"
#include "orvo/orvo_gui_wx_abstractgrid.h"

namespace orvo::gui::wx {

GridAxisGridAdapterBase::GridAxisGridAdapterBase(AbstractGrid* mainGrid, AbstractGrid* headerGrid, int orientation)
    : m_mainGrid(mainGrid), m_headerGrid(headerGrid), m_orientation(orientation == 8 ? 8 : 4)
{
    auto* panel = new Panel(mainGrid, String("panel"), wxTAB_TRAVERSAL | wxBORDER_NONE);
    m_panel = panel;
    headerGrid->Reparent(panel);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(headerGrid, 1, wxEXPAND);
    panel->SetSizer(sizer);
    panel->Bind(wxEVT_SIZE, &GridAxisGridAdapterBase::onPanelSize, this);
    headerGrid->scrolled.connect(this, &GridAxisGridAdapterBase::followHeaderScroll);
    headerGrid->hideScrollBars();
    if (isColumnHeader()) {
        headerGrid->columnResized.connect(this, &GridAxisGridAdapterBase::headerSectionResized);
        headerGrid->rowResized.connect(this, &GridAxisGridAdapterBase::relayout);
    } else {
        headerGrid->rowResized.connect(this, &GridAxisGridAdapterBase::headerSectionResized);
        headerGrid->columnResized.connect(this, &GridAxisGridAdapterBase::relayout);
    }
    fitHeaderGrid();
    relayout();
}

GridAxisGridAdapterBase::~GridAxisGridAdapterBase()
{
    if (Panel* panel = m_panel.get())
        panel->Unbind(wxEVT_SIZE, &GridAxisGridAdapterBase::onPanelSize, this);
}

wxWindow* GridAxisGridAdapterBase::window()
{
    return m_panel.get();
}

int GridAxisGridAdapterBase::orientation() const
{
    return m_orientation;
}

wxSize GridAxisGridAdapterBase::bestSize()
{
    Panel* panel = m_panel.get();
    if (!panel)
        return wxSize(0, 0);
    // Only the header cells count: the header grid shows no scroll bars.
    if (isColumnHeader())
        return wxSize(m_headerGrid->columnAxis().totalSize(), m_headerGrid->rowAxis().totalSize());
    return wxSize(m_headerGrid->columnAxis().totalSize(), m_headerGrid->rowAxis().totalSize());
}

int GridAxisGridAdapterBase::sectionCount()
{
    return isColumnHeader() ? m_headerGrid->columnCount() : m_headerGrid->rowCount();
}

void GridAxisGridAdapterBase::setSectionSize(int index, float size)
{
    if (isColumnHeader())
        m_headerGrid->setColWidth(index, size);
    else
        m_headerGrid->setRowSize(index, size);
    fitHeaderGrid();
}

void GridAxisGridAdapterBase::setUniformSize(float size)
{
    if (isColumnHeader())
        m_headerGrid->columnAxis().setDefaultSize(size);
    else
        m_headerGrid->rowAxis().setDefaultSize(size);
    m_headerGrid->layoutChanged();
    fitHeaderGrid();
}

void GridAxisGridAdapterBase::setRect(const wxRect& rect)
{
    if (Panel* panel = m_panel.get())
        panel->SetSize(rect);
}

void GridAxisGridAdapterBase::setScrollOffset(int pixels)
{
    int ux = 1;
    int uy = 1;
    m_headerGrid->GetScrollPixelsPerUnit(&ux, &uy);
    m_busy = true;
    if (isColumnHeader())
        m_headerGrid->Scroll(pixels / ux, 0);
    else
        m_headerGrid->Scroll(0, pixels / uy);
    m_busy = false;
}

void GridAxisGridAdapterBase::setSectionAlignment(int, int)
{
}

void GridAxisGridAdapterBase::fitHeaderGrid()
{
    Panel* panel = m_panel.get();
    if (!panel)
        return;
    // The header grid is as wide (or high) as the part of the panel it shows, so that its own
    // scrolling brings the right sections into view.
    const wxSize client = panel->GetClientSize();
    if (isColumnHeader())
        m_headerGrid->SetSize(0, 0, std::max(0, client.x), m_headerGrid->rowAxis().totalSize());
    else
        m_headerGrid->SetSize(0, 0, m_headerGrid->columnAxis().totalSize(), std::max(0, client.y));
}

void GridAxisGridAdapterBase::relayout()
{
    Panel* panel = m_panel.get();
    if (!panel)
        return;
    if (isColumnHeader())
        panel->SetMinSize(wxSize(-1, m_headerGrid->rowAxis().totalSize()));
    else
        panel->SetMinSize(wxSize(m_headerGrid->columnAxis().totalSize(), -1));
    fitHeaderGrid();
    m_mainGrid->AdjustScrollbars();
    m_mainGrid->layoutHeaders();
    panel->Update();
}

void GridAxisGridAdapterBase::headerSectionResized(int index, int size)
{
    if (isColumnHeader())
        m_mainGrid->setColWidth(index, float(size));
    else
        m_mainGrid->setRowSize(index, float(size));
    fitHeaderGrid();
    m_headerGrid->Update();
}

void GridAxisGridAdapterBase::followHeaderScroll(int x, int y)
{
    if (m_busy)
        return;
    int ux = 1;
    int uy = 1;
    m_mainGrid->GetScrollPixelsPerUnit(&ux, &uy);
    if (isColumnHeader())
        m_mainGrid->Scroll(x / ux, -1);
    else
        m_mainGrid->Scroll(-1, y / uy);
}

void GridAxisGridAdapterBase::onPanelSize(wxSizeEvent& event)
{
    event.Skip();
    fitHeaderGrid();
}

GridAxisGridAdapter::GridAxisGridAdapter(AbstractGrid* mainGrid, AbstractGrid* headerGrid, int orientation)
    : GridAxisGridAdapterBase(mainGrid, headerGrid, orientation)
{
    m_proxy.setOrientation(orientation == 8 ? 8 : 4);
}

GridAxisGridAdapter::~GridAxisGridAdapter() = default;

void GridAxisGridAdapter::setModel(Model* model)
{
    m_proxy.setSourceModel(model);
    relayout();
}

void GenericGridAxisGridAdapter::setModel(Model*)
{
}

} // namespace orvo::gui::wx
