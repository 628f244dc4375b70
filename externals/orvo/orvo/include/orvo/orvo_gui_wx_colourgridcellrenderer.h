#pragma once
// A cell renderer that shows a colour swatch left of the cell's text. The colour comes from a
// callback per cell, or is one fixed colour for every cell when there is none.

#include <functional>

#include "orvo/orvo_colourrgba.h"
#include "orvo/orvo_gui_wx_gridcellrenderer.h"

namespace orvo::gui::wx {

/// Sets the cell's colour and whether it has one (no swatch and no offset without).
using ColourCellCallback = std::function<void(GridCellRenderInfo& info, ColourRgba& colour, bool& valid)>;

struct ColourGridCellRenderPolicy : BasicGridCellRenderPolicy
{
    ColourCellCallback callback;
    ColourRgba colour{0, 0, 0, 255};

    void cellColour(GridCellRenderInfo& info, ColourRgba& out, bool& valid) const;
    /// The swatch width at the DC's scale: 20 pixels at 100 %.
    static int swatchWidth(const wxDC& dc);
    /// The basic background, then the swatch; the inner rectangle moves past it.
    void drawBackground(GridCellRenderInfo& info, IGridCellRenderer& renderer) const;
    int preferredWidth(GridCellRenderInfo& info) const;
    wxSize contentSize(GridCellRenderInfo& info) const;
};

class ColourGridCellRenderer : public TemplateGridCellRenderer<ColourGridCellRenderPolicy>
{
public:
    ColourGridCellRenderer();
    explicit ColourGridCellRenderer(ColourCellCallback callback);
    ~ColourGridCellRenderer() override;

    void setCallback(ColourCellCallback callback);
    /// The colour of every cell while there is no callback.
    void setColour(ColourRgba colour) noexcept
    {
        m_policy.colour = colour;
    }
};

} // namespace orvo::gui::wx
