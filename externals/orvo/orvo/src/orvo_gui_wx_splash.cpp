#include "orvo/orvo_gui_wx_splash.h"

#include <wx/dcclient.h>
#include <wx/rawbmp.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <algorithm>
#include <thread>

#include "orvo/orvo_fileversioninfo.h"
#include "orvo/orvo_gui_wx_animtimer.h"
#include "orvo/orvo_gui_wx_buttonspec.h"
#include "orvo/orvo_gui_wx_floatingwindow.h"
#include "orvo/orvo_stringarg.h"

namespace orvo::gui::wx {

SplashBitmap::SplashBitmap(const wxBitmap& bitmap) : wxBitmap(bitmap.GetSubBitmap(wxRect(bitmap.GetSize())))
{
    if (!HasAlpha())
        UseAlpha();
    m_dc.SelectObject(*this);
    m_dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    m_dc.SetTextForeground(*wxWHITE);
}

SplashBitmap::~SplashBitmap()
{
    m_dc.SelectObject(wxNullBitmap);
}

void SplashBitmap::setTextColour(const wxColour& colour)
{
    m_dc.SetTextForeground(colour);
}

void SplashBitmap::drawText(const wxRect& rect, const String& text)
{
    const wxSize extent = m_dc.GetMultiLineTextExtent(text);
    const wxRect drawn(rect.x + (rect.width - extent.x) / 2, rect.y + (rect.height - extent.y) / 2, extent.x, extent.y);
    m_dc.DrawText(text, drawn.GetTopLeft());
    m_textRects.push_back(drawn);
}

void SplashBitmap::drawVersion(const wxRect& rect)
{
    const FileVersionInfo info;
    const FileVersionInfo::Version v = info.version();
    drawText(rect, String(translate(L"%1.%2.%3 build %4").arg(v.major).arg(v.minor).arg(v.patch).arg(v.build)));
}

wxBitmap SplashBitmap::bitmap()
{
    if (m_dc.IsOk())
        m_dc.SelectObject(wxNullBitmap);
    if (HasAlpha())
    {
        wxAlphaPixelData data(*this);
        if (data)
        {
            const wxRect all(GetSize());
            for (const wxRect& r0 : m_textRects)
            {
                const wxRect r = r0.Intersect(all);
                if (r.IsEmpty())
                    continue;
                wxAlphaPixelData::Iterator row(data);
                row.Offset(data, r.x, r.y);
                for (int y = 0; y < r.height; ++y)
                {
                    wxAlphaPixelData::Iterator p = row;
                    for (int x = 0; x < r.width; ++x, ++p)
                        p.Alpha() = 255;
                    row.OffsetY(data, 1);
                }
            }
        }
    }
    return GetSubBitmap(wxRect(GetSize()));
}

SplashFrame::SplashFrame(const wxBitmap& bitmap, const wxRect& display) : m_picture(bitmap)
{
    m_canBlend = CanBlendWindows();
    if (m_canBlend)
        SetBackgroundStyle(wxBG_STYLE_TRANSPARENT);
    else
        SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(nullptr, wxID_ANY, AppTitle(), wxDefaultPosition, bitmap.GetSize(),
           wxBORDER_NONE | wxSTAY_ON_TOP | wxFRAME_NO_TASKBAR, L"frame");
    const wxSize size = bitmap.GetSize();
    SetPosition(wxPoint(display.x + (display.width - size.x) / 2, display.y + (display.height - size.y) / 2));
    Bind(wxEVT_PAINT, &SplashFrame::onPaint, this);
    MakeFloating(this, false);
    setOpacity(0.0);
    ShowWithoutActivating();
    m_animTimer = AnimTimer::acquire();
    if (AnimTimer* timer = m_animTimer.get())
        timer->tick.connect(this, &SplashFrame::onTick);
    m_shownSince = std::chrono::steady_clock::now();
}

SplashFrame::~SplashFrame()
{
    if (AnimTimer* timer = m_animTimer.get())
        timer->tick.disconnect(this);
}

void SplashFrame::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (!m_canBlend)
    {
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
    }
    dc.DrawBitmap(m_picture, 0, 0, true);
}

void SplashFrame::setOpacity(double alpha)
{
    m_opacity = std::clamp(alpha, 0.0, 1.0);
    ++m_opacitySteps;
    if (m_canBlend)
        SetTransparent(static_cast<wxByte>(m_opacity * 255));
    Update();
}

void SplashFrame::fade(bool in)
{
    const auto start = std::chrono::steady_clock::now();
    for (;;)
    {
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (elapsed >= 0.2)
            break;
        setOpacity(in ? elapsed / 0.2 : 1.0 - elapsed / 0.2);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    setOpacity(in ? 1.0 : 0.0);
}

void SplashFrame::fadeIn()
{
    fade(true);
}

void SplashFrame::onTick()
{
    if (m_minimumTime <= 0)
        return;
    const double since = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_shownSince).count();
    if (since < m_minimumTime)
        return;
    if (AnimTimer* timer = m_animTimer.get())
        timer->tick.disconnect(this);
    m_animTimer = nullptr;
    m_minimumElapsed = true;
    if (m_closeRequested)
        closeNow();
}

bool SplashFrame::Destroy()
{
    m_closeRequested = true;
    if (m_minimumElapsed)
    {
        closeNow();
        return true;
    }
    return false;
}

void SplashFrame::closeNow()
{
    if (IsBeingDeleted())
        return;
    if (AnimTimer* timer = m_animTimer.get())
        timer->tick.disconnect(this);
    m_animTimer = nullptr;
    fade(false);
    closed.emit();
    wxFrame::Destroy();
}

} // namespace orvo::gui::wx
