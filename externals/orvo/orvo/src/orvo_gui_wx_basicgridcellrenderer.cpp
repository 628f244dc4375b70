#include "orvo/orvo_gui_wx_basicgridcellrenderer.h"

#include "orvo/orvo_gui_wx_abstractgrid.h"
#include "orvo/orvo_gui_wx_icon.h"

namespace orvo::gui::wx {

BasicGridCellRenderer::BasicGridCellRenderer() = default;
BasicGridCellRenderer::~BasicGridCellRenderer() = default;

void BasicGridCellRenderer::renderBitmap(GridCellRenderInfo& info, const wxBitmap& bitmap)
{
    BitmapGridCellRenderPolicy drawing(bitmap.IsOk() ? bitmap.GetWidth() : 0);
    drawing.style = m_policy.style;
    drawing.bitmap = bitmap;
    drawing.innerRect(info);
    drawing.drawBackground(info, *this);
    drawing.drawTextAligned(info);
}

void BasicGridCellRenderer::renderIcon(GridCellRenderInfo& info, const Icon& icon)
{
    renderBitmap(info, icon.isEmpty() ? wxNullBitmap : icon.getBitmap(info.grid));
}

DefaultGridCellRenderer::DefaultGridCellRenderer() = default;
DefaultGridCellRenderer::~DefaultGridCellRenderer() = default;

} // namespace orvo::gui::wx
