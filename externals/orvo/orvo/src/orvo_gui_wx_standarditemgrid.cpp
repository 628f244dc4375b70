#include "orvo/orvo_gui_wx_standarditemgrid.h"

#include "orvo/orvo_gridaxis.h"
#include "orvo/orvo_gui_wx_standarditemcellrenderer.h"

namespace orvo::gui::wx {

namespace {
gui::GridAxis* itemColumns()
{
    auto* axis = new gui::GridAxisAutoVariable();
    axis->setMinimumSize(10.0f);
    axis->setNewCellSize(20.0f);
    return axis;
}
} // namespace

StandardItemGrid::StandardItemGrid(wxWindow* parent)
    : AbstractModelGrid(parent, itemColumns(), nullptr, wxVSCROLL | wxHSCROLL | wxBORDER_THEME)
{
    enableFontRowHeight();
    resetRowHeight();
    setEllipsizeText(true);
    m_sort.setSourceModel(&m_items);
    setModel(&m_sort);
    setCellRenderer(m_items.sharedCellRenderer());
}

StandardItemGrid::~StandardItemGrid()
{
    AbstractModelGrid::detachModel();
}

void StandardItemGrid::appendItem(const RCPtr<StandardModelItem>& item)
{
    m_items.append(item);
}

RCPtr<StandardModelItem> StandardItemGrid::itemAt(int row)
{
    const ModelIndex root = m_sort.mapToRoot(m_sort.createIndex(row, 0));
    return RCPtr<StandardModelItem>(m_items.itemAt(root.row()));
}

void StandardItemGrid::detachModel()
{
    clearSelection();
    m_items.clear();
}

} // namespace orvo::gui::wx
