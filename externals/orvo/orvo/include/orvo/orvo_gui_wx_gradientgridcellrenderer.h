#pragma once
// A cell renderer that shows a gradient swatch left of the cell's text; the gradient of each
// cell comes from a callback, and a renderer without one draws text only.

#include <functional>

#include "orvo/orvo_gui_wx_gradient.h"
#include "orvo/orvo_gui_wx_gridcellrenderer.h"

namespace orvo::gui::wx {

/// Sets the cell's gradient (handed in as a default gradient) and whether it has one.
using GradientCellCallback = std::function<void(GridCellRenderInfo& info, Gradient& gradient, bool& valid)>;

struct GradientGridCellRenderPolicy : BasicGridCellRenderPolicy
{
    /// Not scaled with the display: the swatch is a sample, not a control.
    static constexpr int SwatchWidth = 20;

    GradientCellCallback callback;

    void cellGradient(GridCellRenderInfo& info, Gradient& out, bool& valid) const;
    void drawBackground(GridCellRenderInfo& info, IGridCellRenderer& renderer) const;
    int preferredWidth(GridCellRenderInfo& info) const;
    wxSize contentSize(GridCellRenderInfo& info) const;
};

class GradientGridCellRenderer : public TemplateGridCellRenderer<GradientGridCellRenderPolicy>
{
public:
    GradientGridCellRenderer();
    explicit GradientGridCellRenderer(GradientCellCallback callback);
    ~GradientGridCellRenderer() override;

    void setCallback(GradientCellCallback callback);
};

} // namespace orvo::gui::wx
