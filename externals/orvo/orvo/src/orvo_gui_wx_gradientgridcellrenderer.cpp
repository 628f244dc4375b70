#include "orvo/orvo_gui_wx_gradientgridcellrenderer.h"

#include <wx/dc.h>

namespace orvo::gui::wx {

void GradientGridCellRenderPolicy::cellGradient(GridCellRenderInfo& info, Gradient& out, bool& valid) const
{
    out = Gradient();
    valid = false;
    if (callback)
        callback(info, out, valid);
}

void GradientGridCellRenderPolicy::drawBackground(GridCellRenderInfo& info, IGridCellRenderer& renderer) const
{
    BasicGridCellRenderPolicy::drawBackground(info, renderer);
    Gradient gradient;
    bool valid = false;
    cellGradient(info, gradient, valid);
    if (!valid)
        return;
    const wxRect swatch(info.innerRect.x, info.innerRect.y, SwatchWidth, info.innerRect.height);
    const int taken = SwatchWidth + style.horizontalInset;
    info.innerRect.x += taken;
    info.innerRect.width -= taken;
    gradient.drawSwatch(*info.dc, swatch, *wxBLACK);
}

int GradientGridCellRenderPolicy::preferredWidth(GridCellRenderInfo& info) const
{
    Gradient gradient;
    bool valid = false;
    cellGradient(info, gradient, valid);
    const int base = BasicGridCellRenderPolicy::preferredWidth(info);
    return valid ? base + style.horizontalInset + SwatchWidth : base;
}

wxSize GradientGridCellRenderPolicy::contentSize(GridCellRenderInfo& info) const
{
    Gradient gradient;
    bool valid = false;
    cellGradient(info, gradient, valid);
    wxSize size = BasicGridCellRenderPolicy::contentSize(info);
    if (valid)
        size.x += style.horizontalInset + SwatchWidth;
    return size;
}

GradientGridCellRenderer::GradientGridCellRenderer() = default;

GradientGridCellRenderer::GradientGridCellRenderer(GradientCellCallback callback)
{
    m_policy.callback = std::move(callback);
}

GradientGridCellRenderer::~GradientGridCellRenderer() = default;

void GradientGridCellRenderer::setCallback(GradientCellCallback callback)
{
    m_policy.callback = std::move(callback);
}

} // namespace orvo::gui::wx
