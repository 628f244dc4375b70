#pragma once
// The renderer the others build on: background, an optional check box, then the cell's text
// aligned as its column says, optionally with a bitmap or an icon beside it. Every grid draws
// with a DefaultGridCellRenderer until it is given another.

#include "orvo/orvo_gui_wx_gridcellrenderer.h"

namespace orvo::gui::wx {

class Icon;

class BasicGridCellRenderer : public TemplateGridCellRenderer<BasicGridCellRenderPolicy>
{
public:
    BasicGridCellRenderer();
    ~BasicGridCellRenderer() override;

    /// The drawing with the bitmap left of the text (an invalid bitmap draws none). The
    /// render info's text and colours must have been prepared.
    void renderBitmap(GridCellRenderInfo& info, const wxBitmap& bitmap);
    /// The same with the icon's bitmap at the grid window's scale.
    void renderIcon(GridCellRenderInfo& info, const Icon& icon);

    int horizontalInset() const noexcept
    {
        return m_policy.style.horizontalInset;
    }
    int verticalInset() const noexcept
    {
        return m_policy.style.verticalInset;
    }
    static int indent(const wxWindow* window)
    {
        return GridCellIndent(window);
    }
};

class DefaultGridCellRenderer : public BasicGridCellRenderer
{
public:
    DefaultGridCellRenderer();
    ~DefaultGridCellRenderer() override;
};

} // namespace orvo::gui::wx
