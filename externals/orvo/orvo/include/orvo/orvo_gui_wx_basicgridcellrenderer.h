#pragma once
// The grid cell renderer that the others build on: background, then the cell's text aligned as
// its attributes say, optionally with a bitmap at its left.

#include "orvo/orvo_gui_wx_gridcellrenderinfo.h"

#include <wx/grid.h>

class wxBitmap;

namespace orvo::gui::wx {

class BasicGridCellRenderer : public wxGridCellRenderer
{
public:
    BasicGridCellRenderer() = default;

    /// Fills a render info for the cell and hands it to draw().
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override;
    wxSize GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col) override;
    wxGridCellRenderer* Clone() const override;

    /// The default drawing: prepareDC, innerRect, drawBackground, drawTextAligned.
    virtual void draw(GridCellRenderInfo& info);
    /// The cell's text and colours from the grid; the DC takes the text colour.
    virtual void prepareDC(GridCellRenderInfo& info);
    /// The default drawing with the bitmap left of the text (an invalid bitmap draws none).
    void renderBitmap(GridCellRenderInfo& info, const wxBitmap& bitmap);

    /// Text width plus the insets and indent on both sides.
    int preferredWidth(GridCellRenderInfo& info) const;
    int rowHeight(const wxWindow& window) const;

    void innerRect(GridCellRenderInfo& info) const;
    void drawBackground(GridCellRenderInfo& info) const;
    /// Alignments as wxALIGN_LEFT/CENTRE_HORIZONTAL/RIGHT and wxALIGN_TOP/CENTRE_VERTICAL/BOTTOM.
    void drawText(GridCellRenderInfo& info, int horizontal, int vertical) const;
    /// drawText with the cell's alignment.
    void drawTextAligned(GridCellRenderInfo& info) const;

    /// 5 % of the window's scale percentage: 5 pixels at 96 DPI.
    static int indent(const wxWindow* window);

    int horizontalInset() const noexcept
    {
        return m_horizontalInset;
    }
    int verticalInset() const noexcept
    {
        return m_verticalInset;
    }

private:
    int m_horizontalInset = 2;
    int m_verticalInset = 2;
};

} // namespace orvo::gui::wx
