#include "orvo/orvo_gui_wx_canvas.h"

#include <wx/dcclient.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/window.h>

namespace orvo::gui::wx {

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
    m_dirty = true;
    window->SetBackgroundStyle(wxBG_STYLE_PAINT);
    window->Bind(wxEVT_PAINT, &Canvas::onPaint, this);
    window->Bind(wxEVT_SIZE, &Canvas::onSize, this);
    window->Bind(wxEVT_ERASE_BACKGROUND, &Canvas::onErase, this);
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

void Canvas::invalidate()
{
    m_dirty = true;
    if (m_window)
        m_window->Refresh(false);
}

void Canvas::invalidateOverlay()
{
    if (m_window)
        m_window->Refresh(false);
}

const wxBitmap& Canvas::renderBase()
{
    if (!m_window)
        return m_base;
    const wxSize size = m_window->GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return m_base;
    if (!m_base.IsOk() || m_base.GetSize() != size)
    {
        m_base = wxBitmap(size, 24);
        m_dirty = true;
    }
    if (m_dirty)
    {
        m_dirty = false;
        ++m_baseDraws;
        if (m_paintBitmap)
        {
            m_paintBitmap(m_base);
            return m_base;
        }
        wxMemoryDC memory(m_base);
        wxGCDC dc(memory);
        if (m_paintBase)
            m_paintBase(dc, size);
    }
    return m_base;
}

void Canvas::onPaint(wxPaintEvent&)
{
    wxPaintDC paintDc(m_window);
    wxGCDC dc(paintDc);
    paint(dc);
}

void Canvas::paint(wxDC& dc)
{
    if (!m_window)
        return;
    const wxBitmap& base = renderBase();
    if (base.IsOk())
        dc.DrawBitmap(base, 0, 0, false);
    if (m_paintOverlay)
        m_paintOverlay(dc, m_window->GetClientSize());
}

void Canvas::onSize(wxSizeEvent& event)
{
    invalidate();
    event.Skip();
}

void Canvas::onErase(wxEraseEvent&)
{
}

} // namespace orvo::gui::wx
