#include "orvo/orvo_gui_wx_basicgridcellrenderer.h"

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/pen.h>
#include <wx/window.h>

namespace orvo::gui::wx {

namespace {

GridCellRenderInfo basicRenderInfoFor(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row,
                                      int col, bool isSelected)
{
    GridCellRenderInfo info;
    info.grid = &grid;
    info.dc = &dc;
    info.cellRect = rect;
    info.innerRect = rect;
    info.row = row;
    info.column = col;
    info.state = isSelected ? std::uint32_t(GridCellSelected) : 0u;
    info.attr = &attr;
    return info;
}

} // namespace

void BasicGridCellRenderer::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
                                 bool isSelected)
{
    // The font is set here, not in prepareDC, so that a derived renderer may change it around draw().
    dc.SetFont(attr.GetFont());
    GridCellRenderInfo info = basicRenderInfoFor(grid, attr, dc, rect, row, col, isSelected);
    draw(info);
}

wxSize BasicGridCellRenderer::GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col)
{
    dc.SetFont(attr.GetFont());
    GridCellRenderInfo info = basicRenderInfoFor(grid, attr, dc, wxRect(), row, col, false);
    info.text = String(grid.GetCellValue(row, col));
    return wxSize(preferredWidth(info), dc.GetCharHeight() + 2 * m_verticalInset);
}

wxGridCellRenderer* BasicGridCellRenderer::Clone() const
{
    return new BasicGridCellRenderer(*this);
}

void BasicGridCellRenderer::draw(GridCellRenderInfo& info)
{
    prepareDC(info);
    innerRect(info);
    drawBackground(info);
    drawTextAligned(info);
}

void BasicGridCellRenderer::prepareDC(GridCellRenderInfo& info)
{
    wxGrid* grid = info.grid;
    const bool rowInGrid = grid && info.row >= 0 && info.row < grid->GetNumberRows() && info.column >= 0 &&
                           info.column < grid->GetNumberCols();
    info.text = rowInGrid ? String(grid->GetCellValue(info.row, info.column)) : String();
    if ((info.state & GridCellSelected) != 0 && grid) {
        info.backgroundColour = grid->GetSelectionBackground();
        info.textColour = grid->GetSelectionForeground();
    } else if (info.attr) {
        info.backgroundColour = info.attr->GetBackgroundColour();
        info.textColour = info.attr->GetTextColour();
    } else if (grid) {
        info.backgroundColour = grid->GetDefaultCellBackgroundColour();
        info.textColour = grid->GetDefaultCellTextColour();
    } else {
        info.backgroundColour = *wxWHITE;
        info.textColour = *wxBLACK;
    }
    info.dc->SetTextForeground(info.textColour);
}

void BasicGridCellRenderer::renderBitmap(GridCellRenderInfo& info, const wxBitmap& bitmap)
{
    prepareDC(info);
    innerRect(info);
    wxPoint at;
    if (bitmap.IsOk()) {
        at = wxPoint(info.innerRect.x, info.innerRect.y + (info.innerRect.height - bitmap.GetHeight()) / 2);
        const int taken = m_horizontalInset + bitmap.GetWidth();
        info.innerRect.x += taken;
        info.innerRect.width -= taken;
    }
    drawBackground(info);
    if (bitmap.IsOk())
        info.dc->DrawBitmap(bitmap, at, true);
    drawTextAligned(info);
}

int BasicGridCellRenderer::preferredWidth(GridCellRenderInfo& info) const
{
    const wxWindow* window = info.grid ? info.grid->GetGridWindow() : nullptr;
    return info.dc->GetTextExtent(info.text).x + 2 * (m_horizontalInset + indent(window));
}

int BasicGridCellRenderer::rowHeight(const wxWindow& window) const
{
    return window.GetCharHeight() + 2 * m_verticalInset;
}

void BasicGridCellRenderer::innerRect(GridCellRenderInfo& info) const
{
    info.innerRect = info.cellRect;
    info.innerRect.Deflate(m_horizontalInset, m_verticalInset);
}

void BasicGridCellRenderer::drawBackground(GridCellRenderInfo& info) const
{
    wxDC& dc = *info.dc;
    dc.SetBrush(wxBrush(info.backgroundColour));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(info.cellRect);
}

void BasicGridCellRenderer::drawText(GridCellRenderInfo& info, int horizontal, int vertical) const
{
    wxDC& dc = *info.dc;
    dc.SetTextBackground(info.backgroundColour);
    dc.SetTextForeground(info.textColour);
    dc.DrawLabel(info.text, info.innerRect, horizontal | vertical);
}

void BasicGridCellRenderer::drawTextAligned(GridCellRenderInfo& info) const
{
    int horizontal = wxALIGN_LEFT;
    int vertical = wxALIGN_TOP;
    if (info.attr)
        info.attr->GetAlignment(&horizontal, &vertical);
    drawText(info, horizontal, vertical);
}

int BasicGridCellRenderer::indent(const wxWindow* window)
{
    // The toolkit reports the scale that DPI / 96 expresses elsewhere.
    const int percent = window ? static_cast<int>(window->GetDPIScaleFactor() * 100.0) : 100;
    return percent * 5 / 100;
}

} // namespace orvo::gui::wx
