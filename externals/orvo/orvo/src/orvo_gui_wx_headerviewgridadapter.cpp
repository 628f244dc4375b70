#include "orvo/orvo_gui_wx_headerviewgridadapter.h"

#include <wx/sizer.h>

#include "orvo/orvo_gui_wx_abstractmodelgrid.h"
#include "orvo/orvo_gui_wx_headerview.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_modelproxysort.h"

namespace orvo::gui::wx {

HeaderViewGridAdapterPanel::HeaderViewGridAdapterPanel(wxWindow* parent) : Panel(parent, wxBORDER_NONE)
{
    setBackground(SmartColour(wxSYS_COLOUR_BTNSHADOW));
}

HeaderViewGridAdapter::HeaderViewGridAdapter(AbstractModelGrid* grid) : m_grid(grid)
{
    m_panel = new HeaderViewGridAdapterPanel(grid);
    m_header = new HeaderView(m_panel);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_header, 1, wxEXPAND);
    sizer->AddSpacer(2 * WindowScalePercent(grid) / 100);
    m_panel->SetSizer(sizer);
    m_header->setModel(grid->model());
    m_header->columnResized.connect(grid, &AbstractGrid::setColWidth);
    grid->modelChanged.connect(this, &HeaderViewGridAdapter::setModel);
}

HeaderViewGridAdapter::~HeaderViewGridAdapter() = default;

RefCountedGuardedPtr<HeaderViewGridAdapter> HeaderViewGridAdapter::create(AbstractModelGrid* grid)
{
    RefCountedGuardedPtr<HeaderViewGridAdapter> adapter(new HeaderViewGridAdapter(grid));
    grid->setColumnHeader(RefCountedGuardedPtr<GridHeader>(adapter.get()));
    return adapter;
}

wxWindow* HeaderViewGridAdapter::window()
{
    return m_panel;
}

void HeaderViewGridAdapter::setModel(Model* model)
{
    m_header->setModel(model);
}

int HeaderViewGridAdapter::orientation() const
{
    return 4;
}

wxSize HeaderViewGridAdapter::bestSize()
{
    return m_panel->GetBestSize();
}

int HeaderViewGridAdapter::sectionCount()
{
    return m_header->itemCount();
}

void HeaderViewGridAdapter::setSectionSize(int index, float size)
{
    m_header->setColumnWidth(index, int(size));
}

void HeaderViewGridAdapter::setUniformSize(float size)
{
    for (int i = 0; i < m_header->itemCount(); ++i)
        m_header->setColumnWidth(i, int(size));
}

void HeaderViewGridAdapter::setRect(const wxRect& rect)
{
    m_panel->SetSize(rect);
}

void HeaderViewGridAdapter::setScrollOffset(int pixels)
{
    m_header->setScrollOffset(pixels);
    m_header->Refresh();
}

void HeaderViewGridAdapter::setSectionAlignment(int index, int alignment)
{
    OrvoWxHeaderItem item;
    item.mask = HeaderMaskFormat;
    item.format = alignment == 1 ? 2 : alignment == 2 ? 1 : 0;
    item.sort = m_header->sortIndicator(index);
    m_header->setItem(index, item);
}

void HeaderViewGridAdapter::setSortProxy(ModelProxySort* proxy)
{
    if (ModelProxySort* old = m_sortProxy.get())
        old->sortChanged.disconnect(this);
    m_sortProxy = proxy;
    m_header->sortOnClick = proxy ? 1 : 0;
    m_header->sortModeChanged->disconnect(this);
    if (!proxy)
        return;
    m_header->sortModeChanged->connect(this, &HeaderViewGridAdapter::onSortModeChanged);
    proxy->sortChanged.connect(this, &HeaderViewGridAdapter::showProxySort);
    showProxySort();
}

void HeaderViewGridAdapter::onSortModeChanged(int column, ModelSortMode mode)
{
    if (ModelProxySort* proxy = m_sortProxy.get())
        proxy->setSort(mode == ModelSortMode::None ? -1 : column, mode);
}

void HeaderViewGridAdapter::showProxySort()
{
    if (ModelProxySort* proxy = m_sortProxy.get())
        m_header->setSortColumn(proxy->sortColumn(), ToHeaderSort(proxy->sortMode()));
}

} // namespace orvo::gui::wx
