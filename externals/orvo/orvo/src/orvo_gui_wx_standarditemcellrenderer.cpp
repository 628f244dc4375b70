#include "orvo/orvo_gui_wx_standarditemcellrenderer.h"

#include <algorithm>

#include <wx/bitmap.h>
#include <wx/dc.h>

#include "orvo/orvo_gui_wx_abstractgrid.h"
#include "orvo/orvo_gui_wx_icon.h"
#include "orvo/orvo_gui_wx_variantpayload.h"
#include "orvo/orvo_standarditemmodel.h"

namespace orvo::gui::wx {

namespace {

int textWidth(const GridCellRenderInfo& info)
{
    return info.dc ? info.dc->GetTextExtent(info.text).x : 0;
}

} // namespace

StandardItemCellRenderer::StandardItemCellRenderer(StandardItemModel& model)
    : AbstractBitmapGridCellRenderer(0), m_guard(&model), m_model(&model)
{
}

StandardItemCellRenderer::~StandardItemCellRenderer() = default;

RCPtr<GridCellRenderer> StandardItemCellRenderer::shared(StandardItemModel& model)
{
    RCPtr<RCObject>& slot = model.sharedCellRendererSlot();
    if (!slot)
        slot = static_cast<GridCellRenderer*>(new StandardItemCellRenderer(model));
    return RCPtr<GridCellRenderer>(static_cast<GridCellRenderer*>(slot.get()));
}

} // namespace orvo::gui::wx

namespace orvo {

RCPtr<gui::wx::GridCellRenderer> StandardItemModel::sharedCellRenderer()
{
    return gui::wx::StandardItemCellRenderer::shared(*this);
}

RCPtr<gui::wx::GridCellRenderer> StandardItemModel::createCellRenderer()
{
    return RCPtr<gui::wx::GridCellRenderer>(new gui::wx::StandardItemCellRenderer(*this));
}

} // namespace orvo

namespace orvo::gui::wx {

const StandardItemModel* StandardItemCellRenderer::model() const
{
    return m_guard ? m_model : nullptr;
}

bool StandardItemCellRenderer::cellBitmap(const GridCellRenderInfo& info, wxBitmap& bitmap) const
{
    bitmap = wxNullBitmap;
    AbstractGrid* grid = info.grid;
    const Model* shown = grid ? grid->model() : nullptr;
    if (!m_guard || !shown)
        return false;
    const ModelIndex index = shown->mapIndexToModel(grid->indexFor(info.row, info.column), m_model);
    if (!m_model->isValid(index))
        return false;
    const Variant value = m_model->iconValueAt(index);
    if (value.type() == Variant::Type::Icon) {
        const Icon icon = value.toIcon();
        if (!icon.isEmpty())
            bitmap = icon.getBitmap(info.grid);
    } else if (value.type() == Variant::Type::Bitmap) {
        bitmap = value.toBitmap();
    }
    return true;
}

int StandardItemCellRenderer::preferredWidth(GridCellRenderInfo& info)
{
    if (!m_guard)
        return textWidth(info) + m_policy.bitmapWidth;
    wxBitmap bitmap;
    cellBitmap(info, bitmap);
    return textWidth(info) + std::max(m_policy.bitmapWidth, bitmap.IsOk() ? bitmap.GetWidth() : 0);
}

void StandardItemCellRenderer::draw(GridCellRenderInfo& info)
{
    if (!m_guard) {
        TemplateGridCellRenderer<BitmapGridCellRenderPolicy>::draw(info);
        return;
    }
    wxBitmap bitmap;
    cellBitmap(info, bitmap);
    prepareDC(info);
    renderBitmap(info, bitmap);
}

} // namespace orvo::gui::wx
