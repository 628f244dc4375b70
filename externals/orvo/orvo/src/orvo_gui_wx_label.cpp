#include "orvo/orvo_gui_wx_label.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/sizer.h>

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_smartcolour.h"

namespace orvo::gui::wx {

wxDEFINE_EVENT(ORVO_EVT_UPDATE_LAYOUT, UpdateLayoutEvent);

UpdateLayoutEvent::UpdateLayoutEvent() : wxEvent(0, ORVO_EVT_UPDATE_LAYOUT) {}

Label::Label(wxWindow* parent, const String& text, long style)
    : wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, style, "staticText"), m_fullText(text)
{
    SetForegroundColour(GetSystemColour(wxSYS_COLOUR_BTNTEXT));
    Bind(wxEVT_PAINT, &Label::onPaint, this);
    Bind(ORVO_EVT_UPDATE_LAYOUT, &Label::onUpdateLayout, this);
}

Label::~Label() = default;

void Label::enableCache()
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_cache = std::make_unique<RenderCache>();
    m_cacheDirty = true;
}

void Label::setAlignment(int flags)
{
    Freeze();
    SetWindowStyleFlag((GetWindowStyleFlag() & ~long(wxALIGN_RIGHT | wxALIGN_CENTRE_HORIZONTAL | wxALIGN_CENTRE_VERTICAL)) |
                       flags);
    Thaw();
}

void Label::clearStyleBits(long bits)
{
    SetWindowStyleFlag(GetWindowStyleFlag() & ~bits);
}

void Label::setStyleBits(long bits)
{
    SetWindowStyleFlag(GetWindowStyleFlag() | bits);
}

void Label::allowAutoResize()
{
    clearStyleBits(wxST_NO_AUTORESIZE);
}

void Label::SetLabel(const wxString& text)
{
    if (m_cache && text != GetLabel())
    {
        m_cacheDirty = true;
        Refresh();
    }
    if (!m_resizing)
        m_fullText = String(text);
    wxStaticText::SetLabel(text);
}

bool Label::Enable(bool enable)
{
    const bool changed = wxStaticText::Enable(enable);
    if (changed)
    {
        // GTK draws the label itself and keeps a set colour while insensitive: grey it here.
        if (!enable)
        {
            m_enabledColour = GetForegroundColour();
            wxStaticText::SetForegroundColour(GetSystemColour(wxSYS_COLOUR_GRAYTEXT));
        }
        else if (m_enabledColour.IsOk())
            wxStaticText::SetForegroundColour(m_enabledColour);
        m_cacheDirty = true;
        Refresh();
    }
    return changed;
}

void Label::DoSetSize(int x, int y, int width, int height, int sizeFlags)
{
    if (m_wrap && !m_resizing && width > 0)
    {
        m_resizing = true;
        wxStaticText::SetLabel(m_fullText);
        Wrap(width);
        wxClientDC dc(this);
        dc.SetFont(GetFont());
        const wxSize text = dc.GetMultiLineTextExtent(GetLabel());
        SetMinSize(wxSize(-1, text.y));
        if (height >= 0 && height < text.y)
            requestLayout();
        m_resizing = false;
    }
    wxStaticText::DoSetSize(x, y, width, height, sizeFlags);
    m_cacheDirty = true;
    Refresh();
}

void Label::requestLayout()
{
    if (m_layoutPending)
        return;
    m_layoutPending = true;
    InvalidateBestSize();
    QueueEvent(new UpdateLayoutEvent());
}

void Label::onUpdateLayout(UpdateLayoutEvent& event)
{
    event.Skip();
    if (m_wrap)
    {
        // The outermost window whose sizers contain the label, one containing sizer at a time.
        wxWindow* outer = this;
        for (wxWindow* w = this; w && w->GetContainingSizer() && w->GetParent(); w = w->GetParent())
            outer = w->GetParent();
        outer->Layout();
        outer->Refresh();
        outer->Update();
    }
    m_layoutPending = false;
}

void Label::onPaint(wxPaintEvent& event)
{
    if (!m_ownerDraw && !m_divider && !App::isDarkTheme())
    {
        event.Skip();
        return;
    }
    wxPaintDC dc(this);
    paint(dc);
}

void Label::paint(wxDC& dc)
{
    const wxRect rect(GetClientSize());
    if (!m_cache)
    {
        drawInto(dc, rect);
        return;
    }
    if (!m_cache->bitmap.IsOk() || m_cache->bitmap.GetSize() != rect.GetSize())
    {
        m_cache->bitmap = wxBitmap(std::max(rect.width, 1), std::max(rect.height, 1));
        m_cacheDirty = true;
    }
    if (m_cacheDirty)
    {
        wxMemoryDC memory(m_cache->bitmap);
        const wxColour background = GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour();
        memory.SetBackground(wxBrush(background));
        memory.Clear();
        drawInto(memory, rect);
        m_cacheDirty = false;
    }
    dc.DrawBitmap(m_cache->bitmap, 0, 0);
}

void Label::drawInto(wxDC& dc, const wxRect& rect)
{
    dc.SetFont(GetFont());
    dc.SetTextForeground(IsEnabled() ? GetForegroundColour() : GetSystemColour(wxSYS_COLOUR_GRAYTEXT));
    const int alignment = int(GetWindowStyleFlag() & 0xF00);
    const wxString text = GetLabelText();
    dc.DrawLabel(text, rect, alignment);
    if (m_divider)
    {
        dc.SetPen(wxPen(GetSystemColour(wxSYS_COLOUR_BTNSHADOW), 1));
        const int start = text.empty() ? 0 : dc.GetTextExtent(text).x + dc.GetCharWidth();
        dc.DrawLine(start, rect.height / 2, rect.width, rect.height / 2);
    }
}

} // namespace orvo::gui::wx
