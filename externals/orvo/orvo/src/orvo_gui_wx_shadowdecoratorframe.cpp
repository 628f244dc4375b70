#include "orvo/orvo_gui_wx_shadowdecoratorframe.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/rawbmp.h>
#include <wx/region.h>

#include "orvo/orvo_gui_wx_floatingwindow.h"

namespace orvo::gui::wx {

ShadowDecoratorFrame::ShadowDecoratorFrame(wxWindow* owner, const ShadowPainter& painter)
    : m_painter(painter), m_owner(owner)
{
    // Per-pixel alpha needs a compositor; it must be chosen before the window exists.
    m_canAppear = CanBlendWindows();
    if (m_canAppear)
        SetBackgroundStyle(wxBG_STYLE_TRANSPARENT);
    Create(owner, wxID_ANY, L"shadow", wxDefaultPosition, wxDefaultSize,
           wxBORDER_NONE | wxFRAME_SHAPED | wxFRAME_FLOAT_ON_PARENT | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR,
           L"frame");
    MakeFloating(this, true);
    if (m_canAppear)
        SetTransparent(static_cast<wxByte>(m_opacity * 255));
    Bind(wxEVT_PAINT, &ShadowDecoratorFrame::onPaint, this);
    updateGeometry();
    m_filter.set(this, &ShadowDecoratorFrame::filter);
    m_filter.add();
}

ShadowDecoratorFrame::~ShadowDecoratorFrame()
{
    m_filter.unregister();
}

int ShadowDecoratorFrame::filter(void* object, wxEvent&)
{
    auto* self = static_cast<ShadowDecoratorFrame*>(object);
    // Showing and moving the frame raise events of their own.
    if (self->m_busy || self->IsBeingDeleted())
        return -1;
    self->m_busy = true;
    self->syncVisibility();
    self->updateGeometry();
    self->m_busy = false;
    return -1;
}

void ShadowDecoratorFrame::syncVisibility()
{
    wxWindow* owner = m_owner.get();
    const bool ownerShown = owner && !owner->IsBeingDeleted() && owner->IsShownOnScreen();
    if (ownerShown == m_shown)
        return;
    m_shown = ownerShown;
    if (!m_canAppear)
        return;
    if (ownerShown)
        ShowWithoutActivating();
    else
        Hide();
}

void ShadowDecoratorFrame::updateGeometry()
{
    wxWindow* owner = m_owner.get();
    if (!owner || owner->IsBeingDeleted())
        return;
    const wxRect r = owner->GetScreenRect();
    if (r == m_ownerRect)
        return;
    m_ownerRect = r;
    const int s = m_painter.size;
    const wxRect f(r.x - s, r.y - s, r.width + 2 * s, r.height + 2 * s);
    SetSize(f);
    if (m_bitmap.IsOk() && m_bitmap.GetSize() != f.GetSize())
        m_bitmap = wxNullBitmap;
    m_hole = wxRect(r.x - f.x, r.y - f.y, r.width, r.height);
    if (m_canAppear)
    {
        wxRegion shape(0, 0, f.width, f.height);
        shape.Subtract(m_hole);
        SetShape(shape);
    }
    repaint();
}

void ShadowDecoratorFrame::repaint()
{
    const wxSize size = GetSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    m_bitmap = wxBitmap(size.x, size.y, 32);
    m_bitmap.UseAlpha();
    {
        wxAlphaPixelData data(m_bitmap);
        if (data)
        {
            wxAlphaPixelData::Iterator row(data);
            for (int y = 0; y < size.y; ++y)
            {
                wxAlphaPixelData::Iterator p = row;
                for (int x = 0; x < size.x; ++x, ++p)
                {
                    p.Red() = p.Green() = p.Blue() = 0;
                    p.Alpha() = 0;
                }
                row.OffsetY(data, 1);
            }
        }
    }
    {
        wxMemoryDC dc(m_bitmap);
        m_painter.draw(dc, m_hole);
    }
    if (m_canAppear)
        Refresh(false);
}

void ShadowDecoratorFrame::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (m_bitmap.IsOk())
        dc.DrawBitmap(m_bitmap, 0, 0, true);
}

ShadowFrame::ShadowFrame(wxWindow* parent, long style)
    : wxFrame(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, style, L"frame")
{
}

ShadowFrame::~ShadowFrame()
{
    if (wxWindow* child = m_child.get())
        delete child;
}

} // namespace orvo::gui::wx
