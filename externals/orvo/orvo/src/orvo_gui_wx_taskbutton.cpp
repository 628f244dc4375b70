#include "orvo/orvo_gui_wx_taskbutton.h"

#include <wx/dcgraph.h>
#include <wx/dcscreen.h>
#include <wx/graphics.h>

#include <algorithm>

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_taskdialog.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

namespace {

void strokeRoundedRect(wxGraphicsContext* gc, double inset, double radius, double w, double h, const wxGraphicsPen& pen)
{
    inset = std::min({inset, w / 2, h / 2});
    gc->SetPen(pen);
    gc->SetBrush(*wxTRANSPARENT_BRUSH);
    gc->DrawRoundedRectangle(inset, inset, std::max(0.0, w - 2 * inset), std::max(0.0, h - 2 * inset), radius);
}

} // namespace

TaskButton::TaskButton(wxWindow* parent, wxWindowID id, const TaskButtonContent& content)
    : Button(parent, content.icon, String(), wxBORDER_NONE, id)
{
    const bool dark = App::isDarkTheme();
    m_titleColour = MainInstructionColour();
    m_noteColour = dark ? GetSystemColour(wxSYS_COLOUR_WINDOWTEXT) : wxColour(0, 51, 153);
    m_extraColour = dark ? GetSystemColour(wxSYS_COLOUR_WINDOWTEXT) : *wxBLACK;

    // GTK has no theme text styles: the main-instruction size over the parent's font.
    m_titleFont = MainInstructionFont(parent, parent ? parent->GetFont() : GetFont());
    m_noteFont = m_titleFont;
    m_noteFont.SetPointSize(9);
    m_extraFont = m_noteFont;

    m_label = content.label;
    m_note = content.note;
    m_extra = content.extra;
    wxControl::SetLabel(m_label);

    // The fonts are passed to each measurement: the context's own font gives the margin below.
    wxScreenDC dc;
    int width = 10, height = 10;
    const wxSize iconSize = icon().getBitmapSize(parent);
    if (iconSize.x > 0)
        width += iconSize.x + 5;
    wxCoord labelWidth = 0, labelHeight = 0;
    dc.GetMultiLineTextExtent(m_label, &labelWidth, &labelHeight, nullptr, &m_titleFont);
    m_labelHeight = labelHeight;
    height += labelHeight;
    int textWidth = labelWidth + 42;
    if (!m_note.empty())
    {
        height += 5;
        wxCoord w = 0, h = 0, lineHeight = 0;
        dc.GetMultiLineTextExtent(m_note, &w, &h, &lineHeight, &m_noteFont);
        m_noteLineHeight = lineHeight;
        height += h;
        m_noteLines.clear();
        for (const wxString& line : wxSplit(m_note, '\n', '\0'))
            m_noteLines.push_back(String(line));
        textWidth = std::max(textWidth, int(w) + 24);
    }
    width += textWidth;
    height += dc.GetCharHeight() / 2;
    m_size = wxSize(width, height);
    SetMinSize(m_size);
    SetSize(m_size);

    m_canvas.setTarget(this, [this](wxDC& target, const wxSize& size) { paintContent(target, size); });
}

wxSize TaskButton::DoGetBestClientSize() const
{
    return m_size;
}

void TaskButton::onStateChanged()
{
    m_canvas.invalidate();
}

void TaskButton::paintButton(wxDC& dc)
{
    m_canvas.paint(dc);
}

bool TaskButton::lightFrame(bool hot, bool focused, Frame& f)
{
    if (hot && focused)
        f = Frame{wxColour(125, 162, 206), wxColour(221, 236, 253), wxColour(194, 220, 253), wxColour(235, 244, 253),
                  wxColour(219, 234, 253)};
    else if (hot)
        f = Frame{wxColour(185, 215, 252), wxColour(253, 254, 255), wxColour(243, 248, 255), wxColour(253, 254, 255),
                  wxColour(243, 248, 255)};
    else if (focused)
        f = Frame{wxColour(218, 218, 218), wxColour(249, 249, 249), wxColour(241, 241, 241), wxColour(251, 251, 252),
                  wxColour(241, 241, 241)};
    else
        return false;
    return true;
}

bool TaskButton::darkFrame(bool hot, bool focused, wxColour& border, wxColour& fill)
{
    if (!hot && !focused)
        return false;
    border = GetSystemColour(focused ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_BTNSHADOW);
    fill = GetSystemColour(hot ? wxSYS_COLOUR_BTNSHADOW : wxSYS_COLOUR_BTNFACE);
    return true;
}

void TaskButton::paintContent(wxDC& dc, const wxSize& size)
{
    const bool focused = wxWindow::FindFocus() == this;
    const bool dark = App::isDarkTheme();
    const int w = size.x, h = size.y;

    dc.SetBackground(wxBrush(dark ? GetSystemColour(wxSYS_COLOUR_APPWORKSPACE) : *wxWHITE));
    dc.Clear();
    if (dark)
    {
        wxColour border, fill;
        if (darkFrame(isHot(), focused, border, fill))
        {
            dc.SetPen(wxPen(border, 1));
            dc.SetBrush(wxBrush(fill));
            dc.DrawRectangle(0, 0, w, h);
        }
    }
    else
    {
        Frame f;
        auto* gcdc = dynamic_cast<wxGCDC*>(&dc);
        wxGraphicsContext* gc = gcdc ? gcdc->GetGraphicsContext() : nullptr;
        if (gc && lightFrame(isHot(), focused, f))
        {
            // The insets are exact: no half-pixel shift of the device-context style.
            const bool offset = gc->OffsetEnabled();
            gc->DisableOffset();
            gc->SetPen(*wxTRANSPARENT_PEN);
            gc->SetBrush(gc->CreateLinearGradientBrush(0, 2, 0, h - 2, f.fillTop, f.fillBottom));
            gc->DrawRectangle(2, 2, std::max(0, w - 4), std::max(0, h - 4));
            wxGraphicsPenInfo inner(wxNullColour, 1);
            inner.LinearGradient(0, 1.5, 0, h - 1.5, f.innerTop, f.innerBottom);
            strokeRoundedRect(gc, 1.5, 1, w, h, gc->CreatePen(inner));
            strokeRoundedRect(gc, 0.5, 2, w, h, gc->CreatePen(wxGraphicsPenInfo(f.outer, 1)));
            if (offset)
                gc->EnableOffset();
        }
    }

    const int m = DefaultMargin();
    int x = m;
    const wxBitmap bitmap = icon().isEmpty() ? wxBitmap() : icon().bitmap(DpiScalePercent(this));
    if (bitmap.IsOk())
    {
        dc.DrawBitmap(bitmap, m, int(m_labelHeight * 0.5 + m - bitmap.GetLogicalHeight() * 0.5), true);
        x = m + int(bitmap.GetLogicalWidth()) + m;
    }
    dc.SetFont(m_titleFont);
    dc.SetTextForeground(IsEnabled() ? m_titleColour : GetSystemColour(wxSYS_COLOUR_GRAYTEXT));
    dc.DrawText(m_label, x, m);
    int y = m_labelHeight + 2 * m;
    if (!m_note.empty())
    {
        dc.SetFont(m_noteFont);
        dc.SetTextForeground(m_noteColour);
        for (const String& line : m_noteLines)
        {
            dc.DrawText(line, x, y);
            y += m_noteLineHeight;
        }
        y += m;
    }
    if (!m_extra.empty())
    {
        dc.SetFont(m_extraFont);
        dc.SetTextForeground(m_extraColour);
        dc.DrawText(m_extra, x, y);
    }
}

} // namespace orvo::gui::wx
