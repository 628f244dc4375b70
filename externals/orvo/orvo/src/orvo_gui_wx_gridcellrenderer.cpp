#include "orvo/orvo_gui_wx_gridcellrenderer.h"

#include <map>

#include <wx/renderer.h>
#include <wx/window.h>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_gui_wx_abstractgrid.h"
#include "orvo/orvo_gui_wx_gridtextcache.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

namespace {

const wchar_t kEllipsis = L'\u2026';

/// Setting the text colour costs the toolkit a new font object each time, even when unchanged.
void setTextColour(wxDC& dc, const wxColour& colour)
{
    if (dc.GetTextForeground() != colour)
        dc.SetTextForeground(colour);
}

bool hasNewline(const String& text)
{
    return text.find(L'\n') != String::npos;
}

/// A single line at its place in the rectangle; labels of several lines go to the toolkit.
void drawAligned(wxDC& dc, const String& text, const wxRect& r, int horizontal, int vertical)
{
    if (text.empty())
        return;
    if (hasNewline(text)) {
        const int h = horizontal == 1 ? wxALIGN_CENTRE_HORIZONTAL : horizontal == 2 ? wxALIGN_RIGHT : wxALIGN_LEFT;
        const int v = vertical == 1 ? wxALIGN_CENTRE_VERTICAL : vertical == 2 ? wxALIGN_BOTTOM : wxALIGN_TOP;
        dc.DrawLabel(text, wxNullBitmap, r, h | v, -1);
        return;
    }
    int x = r.x;
    int y = r.y;
    if (horizontal != 0 || vertical != 0) {
        wxSize extent;
        if (!GridTextCache::instance().textExtent(dc, text, extent))
            extent = dc.GetTextExtent(text);
        if (horizontal == 1)
            x = r.x + (r.width - extent.x) / 2;
        else if (horizontal == 2)
            x = r.x + r.width - extent.x;
        if (vertical == 1)
            y = r.y + (r.height - extent.y) / 2;
        else if (vertical == 2)
            y = r.y + r.height - extent.y;
    }
    if (!GridTextCache::instance().drawText(dc, text, x, y))
        dc.DrawText(text, x, y);
}

wxSize textExtent(wxDC& dc, const String& text)
{
    if (hasNewline(text)) {
        wxCoord w = 0;
        wxCoord h = 0;
        dc.GetMultiLineTextExtent(text, &w, &h);
        return wxSize(w, h);
    }
    wxSize extent;
    if (GridTextCache::instance().textExtent(dc, text, extent))
        return extent;
    return dc.GetTextExtent(text);
}

} // namespace

const wxWindow* GridWindowOf(const GridCellRenderInfo& info)
{
    return info.grid;
}

int GridColumnAlignmentOf(const GridCellRenderInfo& info)
{
    return info.grid ? info.grid->columnAlignment(info.column) : 0;
}

IGridCellRenderer::~IGridCellRenderer() = default;

void IGridCellRenderer::drawDefault()
{
    throw Exception(String("IGridCellRenderer::drawDefault not overridden"));
}

GridCellRenderer::GridCellRenderer() = default;
GridCellRenderer::~GridCellRenderer() = default;

int GridCellIndent(const wxWindow* window)
{
    return WindowScalePercent(window) * 5 / 100;
}

wxSize GridCheckBoxSize(const wxWindow* window)
{
    wxWindow* w = const_cast<wxWindow*>(window);
    if (!w)
        w = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    return wxRendererNative::Get().GetCheckBoxSize(w, wxCONTROL_CHECKED);
}

wxRect GridCheckBoxRect(const wxRect& rect, int alignment, const wxWindow* window)
{
    const wxSize box = GridCheckBoxSize(window);
    wxRect r = rect;
    if (alignment != 1) {
        r.x += GridCellIndent(window);
        r.width = box.x;
    }
    return wxRect(r.x + (r.width - box.x) / 2, r.y + (r.height - box.y) / 2, box.x, box.y);
}

void GridPrepareDC(GridCellRenderInfo& info)
{
    if (AbstractGrid* grid = info.grid) {
        info.text = grid->cellText(info.row, info.column);
        grid->cellColours(info, info.backgroundColour, info.textColour);
    }
    if (info.dc)
        setTextColour(*info.dc, info.textColour);
}

String ShortenText(wxDC& dc, const String& text, int width)
{
    if (width < 0)
        return String();
    String t = text;
    if (int(t.length()) > width)
        t = String(t.Left(std::size_t(width)));
    if (t.length() <= 1 || textExtent(dc, t).x <= width)
        return t;
    // The longest start that fits with the ellipsis; the widths grow with the length.
    int lo = 0;
    int hi = int(t.length()) - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (textExtent(dc, String(t.Left(std::size_t(mid)) + kEllipsis)).x <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    return String(t.Left(std::size_t(lo)) + kEllipsis);
}

const wxFont& BoldFontOf(const wxFont& font)
{
    static std::map<wxString, wxFont> cache;
    const wxString key = font.GetNativeFontInfoDesc();
    auto it = cache.find(key);
    if (it == cache.end()) {
        wxFont bold = font;
        bold.SetNumericWeight(wxFONTWEIGHT_BOLD);
        it = cache.emplace(key, bold).first;
    }
    return it->second;
}

void drawCellCheckBox(bool ticked, GridCellRenderInfo& info, IGridCellRenderer& renderer)
{
    if (info.grid)
        info.grid->cellColours(info, info.backgroundColour, info.textColour);
    renderer.drawParts(info, GridCellPartInner | GridCellPartBackground);
    const wxSize box = GridCheckBoxSize(info.grid);
    const wxRect& cell = info.cellRect;
    const wxRect r(cell.x + (cell.width - box.x) / 2, cell.y + (cell.height - box.y) / 2, box.x, box.y);
    int flags = 0;
    if (ticked)
        flags |= wxCONTROL_CHECKED;
    if (info.state & GridCellCurrent)
        flags |= wxCONTROL_CURRENT;
    wxRendererNative::Get().DrawCheckBox(info.grid, *info.dc, r, flags);
}

// ---- BasicGridCellRenderPolicy ---------------------------------------------------------------

void BasicGridCellRenderPolicy::innerRect(GridCellRenderInfo& info) const
{
    info.innerRect = info.cellRect;
    info.innerRect.x += style.horizontalInset;
    info.innerRect.width -= 2 * style.horizontalInset;
    info.innerRect.y += style.verticalInset;
    info.innerRect.height -= 2 * style.verticalInset;
}

void BasicGridCellRenderPolicy::drawBackground(GridCellRenderInfo& info, IGridCellRenderer& renderer) const
{
    wxDC& dc = *info.dc;
    // Neighbouring cells mostly share a colour; a new brush costs the toolkit a new pattern.
    const wxBrush& current = dc.GetBrush();
    if (!current.IsOk() || current.GetStyle() != wxBRUSHSTYLE_SOLID || current.GetColour() != info.backgroundColour)
        dc.SetBrush(wxBrush(info.backgroundColour));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(info.cellRect);
    if ((info.state & GridCellHasCheckBox) == 0)
        return;
    const wxWindow* window = GridWindowOf(info);
    const int shift = GridCheckBoxSize(window).x + 2 * GridCellIndent(window);
    info.innerRect.x += shift;
    info.innerRect.width -= shift;
    const wxRect box = renderer.checkBoxRect(info.cellRect, GridColumnAlignmentOf(info), window);
    const int state = (info.state & GridCellChecked) ? 1 : (info.state & GridCellUndetermined) ? 2 : 0;
    drawCheckBox(info, state, box);
}

void BasicGridCellRenderPolicy::drawCheckBox(GridCellRenderInfo& info, int state, const wxRect& box) const
{
    if (info.grid)
        info.grid->cellColours(info, info.backgroundColour, info.textColour);
    int flags = 0;
    if (state == 1)
        flags |= wxCONTROL_CHECKED;
    else if (state == 2)
        flags |= wxCONTROL_UNDETERMINED;
    if (info.state & GridCellCurrent)
        flags |= wxCONTROL_CURRENT;
    if (info.state & GridCellGreyText)
        flags |= wxCONTROL_DISABLED;
    wxRendererNative::Get().DrawCheckBox(info.grid, *info.dc, box, flags);
}

void BasicGridCellRenderPolicy::drawText(GridCellRenderInfo& info, int horizontal, int vertical) const
{
    wxDC& dc = *info.dc;
    const wxFont previous = info.textStyle != 0 ? dc.GetFont() : wxNullFont;
    if (info.textStyle != 0)
        dc.SetFont(BoldFontOf(previous));
    dc.SetPen(style.pen);
    dc.SetTextBackground(info.backgroundColour);
    setTextColour(dc, info.textColour);

    const bool ellipsize = info.grid && info.grid->ellipsizesText();
    wxRect r = info.innerRect;
    String text = info.text;
    bool shortened = false;
    int drawH = horizontal;
    int drawV = vertical;
    if (horizontal == 1) {
        const int width = textExtent(dc, text).x;
        const int x = r.x + (r.width - width) / 2;
        if (ellipsize && x < r.x) {
            text = ShortenText(dc, text, r.width);
            shortened = true;
        } else {
            r.x = x;
            r.width = width;
            drawH = 0;
        }
    } else if (horizontal == 2) {
        if (ellipsize) {
            text = ShortenText(dc, text, r.width);
            shortened = true;
        }
        const int width = textExtent(dc, text).x;
        r.x = r.x + r.width - 1 - width;
        r.width = width;
        drawH = 0;
    }
    if (vertical == 1) {
        const int height = textExtent(dc, text).y;
        r.y = r.y + (r.height - height) / 2;
        r.height = height;
        drawV = 0;
    } else if (vertical == 2) {
        const int height = textExtent(dc, text).y;
        r.y = r.y + r.height - 1 - height;
        r.height = height;
        drawV = 0;
    }
    if (ellipsize && !shortened)
        text = ShortenText(dc, text, r.width);
    drawAligned(dc, text, r, drawH, drawV);
    dc.SetPen(*wxTRANSPARENT_PEN);
    if (info.textStyle != 0)
        dc.SetFont(previous);
}

void BasicGridCellRenderPolicy::drawTextAligned(GridCellRenderInfo& info) const
{
    const int horizontal = info.grid ? info.grid->columnAlignment(info.column) : 0;
    const int vertical = info.grid ? info.grid->verticalAlignment() : 0;
    drawText(info, horizontal, vertical);
}

int BasicGridCellRenderPolicy::rowHeight(const wxWindow& window) const
{
    return window.GetCharHeight() + 2 * style.verticalInset;
}

int BasicGridCellRenderPolicy::preferredWidth(GridCellRenderInfo& info) const
{
    return textExtent(*info.dc, info.text).x + 2 * (style.horizontalInset + GridCellIndent(GridWindowOf(info)));
}

wxSize BasicGridCellRenderPolicy::contentSize(GridCellRenderInfo& info) const
{
    const wxSize extent = textExtent(*info.dc, info.text);
    return wxSize(extent.x + 2 * style.horizontalInset, extent.y + 2 * style.verticalInset);
}

wxRect BasicGridCellRenderPolicy::editorRect(const GridCellRenderInfo& info) const
{
    return info.innerRect;
}

// ---- BitmapGridCellRenderPolicy --------------------------------------------------------------

void BitmapGridCellRenderPolicy::drawBackground(GridCellRenderInfo& info, IGridCellRenderer& renderer) const
{
    wxPoint at;
    const bool valid = bitmap.IsOk();
    if (valid) {
        at.y = info.innerRect.y + (info.innerRect.height - bitmap.GetHeight()) / 2;
        const int taken = style.horizontalInset + bitmap.GetWidth();
        if (rightAligned == 0) {
            at.x = info.innerRect.x;
            info.innerRect.x += taken;
            info.innerRect.width -= taken;
        } else {
            info.innerRect.width -= taken;
            at.x = info.innerRect.x + info.innerRect.width - 1;
        }
    }
    const int before = info.innerRect.x;
    BasicGridCellRenderPolicy::drawBackground(info, renderer);
    if (!valid)
        return;
    if (rightAligned == 0)
        at.x += info.innerRect.x - before;
    info.dc->DrawBitmap(bitmap, at, true);
}

int BitmapGridCellRenderPolicy::rowHeight(const wxWindow& window) const
{
    return std::max(BasicGridCellRenderPolicy::rowHeight(window), minimumRowHeight);
}

int BitmapGridCellRenderPolicy::preferredWidth(GridCellRenderInfo& info) const
{
    return BasicGridCellRenderPolicy::preferredWidth(info) + bitmapWidth;
}

wxSize BitmapGridCellRenderPolicy::contentSize(GridCellRenderInfo& info) const
{
    wxSize size = BasicGridCellRenderPolicy::contentSize(info);
    if (bitmap.IsOk()) {
        size.x += bitmap.GetWidth() + style.horizontalInset;
        size.y = std::max(size.y, bitmap.GetHeight());
    }
    return size;
}

wxRect BitmapGridCellRenderPolicy::editorRect(const GridCellRenderInfo& info) const
{
    wxRect r = info.cellRect;
    r.x += bitmapWidth + editorLeft;
    r.width -= bitmapWidth + editorLeft + editorRight;
    r.y += editorTop;
    r.height -= editorTop + editorBottom;
    return r;
}

} // namespace orvo::gui::wx
