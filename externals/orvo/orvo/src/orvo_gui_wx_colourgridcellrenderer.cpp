#include "orvo/orvo_gui_wx_colourgridcellrenderer.h"

#include <wx/dc.h>

#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

void ColourGridCellRenderPolicy::cellColour(GridCellRenderInfo& info, ColourRgba& out, bool& valid) const
{
    if (!callback) {
        out = colour;
        valid = true;
        return;
    }
    out = ColourRgba{};
    valid = false;
    callback(info, out, valid);
}

int ColourGridCellRenderPolicy::swatchWidth(const wxDC& dc)
{
    return 20 * DcDpiScalePercent(dc) / 100;
}

void ColourGridCellRenderPolicy::drawBackground(GridCellRenderInfo& info, IGridCellRenderer& renderer) const
{
    BasicGridCellRenderPolicy::drawBackground(info, renderer);
    ColourRgba value;
    bool valid = false;
    cellColour(info, value, valid);
    if (!valid)
        return;
    wxDC& dc = *info.dc;
    const int width = swatchWidth(dc);
    const wxRect swatch(info.innerRect.x, info.innerRect.y, width, info.innerRect.height);
    const int taken = width + style.horizontalInset;
    info.innerRect.x += taken;
    info.innerRect.width -= taken;
    dc.SetBrush(wxBrush(wxColour(value.red, value.green, value.blue, value.alpha)));
    dc.SetPen(wxPen(*wxBLACK, 1));
    dc.DrawRectangle(swatch);
}

int ColourGridCellRenderPolicy::preferredWidth(GridCellRenderInfo& info) const
{
    ColourRgba value;
    bool valid = false;
    cellColour(info, value, valid);
    const int base = BasicGridCellRenderPolicy::preferredWidth(info);
    return valid ? base + style.horizontalInset + swatchWidth(*info.dc) : base;
}

wxSize ColourGridCellRenderPolicy::contentSize(GridCellRenderInfo& info) const
{
    ColourRgba value;
    bool valid = false;
    cellColour(info, value, valid);
    wxSize size = BasicGridCellRenderPolicy::contentSize(info);
    if (valid)
        size.x += style.horizontalInset + swatchWidth(*info.dc);
    return size;
}

ColourGridCellRenderer::ColourGridCellRenderer() = default;

ColourGridCellRenderer::ColourGridCellRenderer(ColourCellCallback callback)
{
    m_policy.callback = std::move(callback);
}

ColourGridCellRenderer::~ColourGridCellRenderer() = default;

void ColourGridCellRenderer::setCallback(ColourCellCallback callback)
{
    m_policy.callback = std::move(callback);
}

} // namespace orvo::gui::wx
