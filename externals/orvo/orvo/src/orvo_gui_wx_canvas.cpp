#include "orvo/orvo_gui_wx_canvas.h"

#include <wx/dcclient.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/window.h>

#include <optional>

namespace orvo::gui::wx {

namespace {

/// Follows the client size; true when a new bitmap was made (its content is then undefined).
bool fitLayer(wxBitmap& bitmap, bool wanted, const wxSize& size)
{
    if (!wanted)
    {
        bitmap = wxBitmap();
        return false;
    }
    if (size.x <= 0 || size.y <= 0 || (bitmap.IsOk() && bitmap.GetSize() == size))
        return false;
    bitmap = wxBitmap(size, 24);
    return true;
}

void clearTo(wxDC& dc, const wxColour& colour)
{
    dc.SetBackground(wxBrush(colour));
    dc.Clear();
}

} // namespace

Canvas::~Canvas()
{
    detach();
}

void Canvas::attach(wxWindow* window, PaintFunction base, PaintFunction overlay)
{
    detach();
    m_window = window;
    m_bound = true;
    m_paintBase = std::move(base);
    m_paintOverlay = std::move(overlay);
    if (!m_paintOnErase)
        window->SetBackgroundStyle(wxBG_STYLE_PAINT);
    window->Bind(wxEVT_PAINT, &Canvas::onPaint, this);
    window->Bind(wxEVT_SIZE, &Canvas::onSize, this);
    window->Bind(wxEVT_ERASE_BACKGROUND, &Canvas::onErase, this);
    m_dirty = true;
    invalidateOverlay(true);
}

void Canvas::attachBitmap(wxWindow* window, BitmapPaintFunction base, PaintFunction overlay)
{
    attach(window, PaintFunction(), std::move(overlay));
    m_paintBitmap = std::move(base);
}

void Canvas::setTarget(wxWindow* window, PaintFunction base, PaintFunction overlay)
{
    detach();
    m_window = window;
    m_bound = false;
    m_paintBase = std::move(base);
    m_paintOverlay = std::move(overlay);
    m_dirty = true;
    invalidateOverlay(false);
}

void Canvas::detach()
{
    m_paintBitmap = nullptr;
    if (!m_window)
        return;
    if (!m_bound)
    {
        m_window = nullptr;
        return;
    }
    m_window->Unbind(wxEVT_PAINT, &Canvas::onPaint, this);
    m_window->Unbind(wxEVT_SIZE, &Canvas::onSize, this);
    m_window->Unbind(wxEVT_ERASE_BACKGROUND, &Canvas::onErase, this);
    m_window = nullptr;
}

void Canvas::invalidate(bool refresh)
{
    m_dirty = true;
    invalidateOverlay(refresh);
}

void Canvas::invalidateOverlay(bool refresh)
{
    m_overlayDirty = true;
    m_overlayDirtyRect = m_window ? wxRect(m_window->GetClientSize()) : wxRect();
    if (refresh && m_window)
        m_window->Refresh(true);
}

void Canvas::invalidateOverlayRect(const wxRect& rect)
{
    m_overlayDirty = true;
    m_overlayDirtyRect.Union(rect);
    if (!m_window)
        return;
    if (rect.IsEmpty())
        m_window->Refresh(false);
    else
        m_window->RefreshRect(rect, false);
}

void Canvas::drawBaseRect(const wxRect& rect, wxDC& dc)
{
    if (!m_base.IsOk())
        return;
    wxMemoryDC source;
    source.SelectObjectAsSource(m_base);
    dc.Blit(rect.x, rect.y, rect.width, rect.height, &source, rect.x, rect.y, wxCOPY, false);
    m_pendingRect.Union(rect);
}

void Canvas::blitComposed(wxDC& dc, int x, int y) const
{
    const wxBitmap& picture = composed();
    if (!picture.IsOk())
        return;
    wxMemoryDC source;
    source.SelectObjectAsSource(picture);
    dc.Blit(x, y, picture.GetWidth(), picture.GetHeight(), &source, 0, 0, wxCOPY, false);
}

const wxBitmap& Canvas::renderBase()
{
    if (!m_window)
        return m_base;
    const wxSize size = m_window->GetClientSize();
    if (fitLayer(m_base, hasBase(), size))
        m_dirty = true;
    if (m_dirty && m_base.IsOk())
        drawBase(size);
    return m_base;
}

void Canvas::drawBase(const wxSize& size)
{
    m_dirty = false;
    ++m_baseDraws;
    // The overlay was composed on the old base: a partial rebuild would keep stale pixels.
    m_overlayDirty = true;
    m_overlayDirtyRect = wxRect(size);
    if (m_paintBitmap)
    {
        m_paintBitmap(m_base);
        return;
    }
    wxMemoryDC memory(m_base);
    wxGCDC dc(memory);
    if (m_paintBase)
        m_paintBase(dc, size);
}

void Canvas::rebuildOverlay(const wxSize& size)
{
    m_overlayDirty = false;
    ++m_overlayDraws;
    wxMemoryDC memory(m_overlay);
    if (hasBase() && m_base.IsOk())
    {
        const wxRect& r = m_overlayDirtyRect;
        if (r.Contains(wxRect(size)))
        {
            memory.DrawBitmap(m_base, 0, 0, false);
        }
        else if (!r.IsEmpty())
        {
            wxMemoryDC source;
            source.SelectObjectAsSource(m_base);
            memory.Blit(r.x, r.y, r.width, r.height, &source, r.x, r.y, wxCOPY, false);
        }
    }
    wxGCDC dc(memory);
    m_paintOverlay(dc, size);
}

void Canvas::paint(wxDC& dc, bool fullPaint)
{
    if (!m_window)
        return;
    const wxSize size = m_window->GetClientSize();
    if (fitLayer(m_base, hasBase(), size))
        m_dirty = true;
    if (fitLayer(m_overlay, bool(m_paintOverlay), size))
        m_overlayDirty = true;
    if (size.x <= 0 || size.y <= 0)
        return;
    if (hasBase() && !m_base.IsOk())
    {
        clearTo(dc, m_window->GetBackgroundColour());
        return;
    }
    const int drawsBefore = m_baseDraws + m_overlayDraws;
    if (hasBase() && m_dirty)
        drawBase(size);
    if (m_paintOverlay && m_overlayDirty && m_overlay.IsOk())
        rebuildOverlay(size);
    present(dc, composed(), fullPaint && drawsBefore == m_baseDraws + m_overlayDraws);
    m_pendingRect = wxRect();
    m_overlayDirtyRect = wxRect();
}

void Canvas::present(wxDC& dc, const wxBitmap& picture, bool unchangedFullPaint)
{
    const wxColour background = m_window->GetBackgroundColour();
    if (!picture.IsOk())
    {
        clearTo(dc, background);
        return;
    }
    wxMemoryDC source;
    source.SelectObjectAsSource(picture);
    if (unchangedFullPaint)
    {
        const wxRect box = m_window->GetUpdateRegion().GetBox();
        if (!box.IsEmpty())
            dc.Blit(box.x, box.y, box.width, box.height, &source, box.x, box.y, wxCOPY, false);
        if (!m_pendingRect.IsEmpty() && (box.IsEmpty() || !box.Contains(m_pendingRect)))
            m_window->RefreshRect(m_pendingRect, false);
    }
    else
    {
        dc.Blit(0, 0, picture.GetWidth(), picture.GetHeight(), &source, 0, 0, wxCOPY, false);
    }
    const wxSize client = m_window->GetClientSize();
    const int w = picture.GetWidth();
    const int h = picture.GetHeight();
    if (w >= client.x && h >= client.y)
        return;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(background));
    if (w < client.x)
        dc.DrawRectangle(w, 0, client.x - w, client.y);
    if (h < client.y)
        dc.DrawRectangle(0, h, w, client.y - h);
}

void Canvas::onPaint(wxPaintEvent&)
{
    // The layers are drawn antialiased already; the window only receives block copies.
    wxPaintDC dc(m_window);
    paint(dc, true);
}

void Canvas::onSize(wxSizeEvent& event)
{
    event.Skip();
    m_dirty = true;
    invalidateOverlay(true);
}

void Canvas::onErase(wxEraseEvent& event)
{
    if (!m_paintOnErase)
        return;
    wxDC* dc = event.GetDC();
    std::optional<wxClientDC> own;
    if (dc == nullptr)
        dc = &own.emplace(m_window);
    clearTo(*dc, m_window->GetBackgroundColour());
    m_window->SetBackgroundStyle(wxBG_STYLE_PAINT);
    paint(*dc, false);
    m_paintOnErase = false;
}

} // namespace orvo::gui::wx
