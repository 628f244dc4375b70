#include "orvo/orvo_gui_wx_windowhelpers.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dc.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <algorithm>
#include <cmath>

namespace orvo::gui::wx {

namespace {

int percentOfFactor(double factor)
{
    const int percent = int(std::lround(factor * 100.0));
    return percent <= 0 ? 100 : percent;
}

int g_lockNesting = 0;
wxWeakRef<wxWindow> g_lockedWindow;

} // namespace

int DpiScalePercent(const wxWindow* window)
{
    if (!window)
        return ScreenDpiScalePercent();
    return percentOfFactor(window->GetDPIScaleFactor());
}

int WindowScalePercent(const wxWindow* window)
{
    const double content = window ? window->GetContentScaleFactor()
                                  : (wxDisplay::GetCount() == 0 ? 1.0 : wxDisplay(0u).GetScaleFactor());
    return percentOfFactor(DpiScalePercent(window) / 100.0 / std::max(1.0, content));
}

int DcDpiScalePercent(const wxDC& dc)
{
    return percentOfFactor(dc.GetContentScaleFactor());
}

int ScreenDpiScalePercent()
{
    if (wxDisplay::GetCount() == 0)
        return 100;
    return percentOfFactor(wxDisplay(0u).GetScaleFactor());
}

int ScaleByPercent(int percent, int value)
{
    if (percent == 0)
        percent = 100;
    return value * percent / 100;
}

wxSize ScaleSizeByPercent(int percent, int width, int height)
{
    return wxSize(width < 0 ? width : ScaleByPercent(percent, width), height < 0 ? height : ScaleByPercent(percent, height));
}

double UnscaleByPercent(int percent, double value)
{
    if (percent == 0)
        percent = 100;
    return value * 100.0 / percent;
}

int ScaleByDpi(const wxWindow* window, int value)
{
    return ScaleByPercent(WindowScalePercent(window), value);
}

int ScaleByDcDpi(const wxDC& dc, int value)
{
    return ScaleByPercent(DcDpiScalePercent(dc), value);
}

double ScaleByDcDpi(const wxDC& dc, double value)
{
    return value * DcDpiScalePercent(dc) / 100.0;
}

wxSize ScaleSize(const wxWindow* window, int width, int height)
{
    return ScaleSizeByPercent(WindowScalePercent(window), width, height);
}

wxSize ScaleSizeByDc(const wxDC& dc, int width, int height)
{
    return ScaleSizeByPercent(DcDpiScalePercent(dc), width, height);
}

double UnscaleByDpi(const wxWindow* window, double value)
{
    return UnscaleByPercent(WindowScalePercent(window), value);
}

double UnscaleByDpi(const wxDC& dc, double value)
{
    return UnscaleByPercent(DcDpiScalePercent(dc), value);
}

int DefaultMargin()
{
    static const int margin = WindowScalePercent(wxTheApp ? wxTheApp->GetTopWindow() : nullptr) * 5 / 100;
    return margin;
}

int SmallMargin(const wxWindow* window)
{
    return WindowScalePercent(window) * 4 / 100;
}

GuiFontScreenDC::GuiFontScreenDC()
{
    SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
}

FontScreenDC::FontScreenDC(const wxFont& font)
{
    SetFont(font);
}

int TextLineHeight(wxDC& dc)
{
    return dc.GetTextExtent("Tp").GetHeight();
}

int GuiFontLineHeight()
{
    static int height = -1;
    if (height < 0)
    {
        GuiFontScreenDC dc;
        height = TextLineHeight(dc);
    }
    return height;
}

int TextWidth(wxDC& dc, const String& text)
{
    return dc.GetTextExtent(text).GetWidth();
}

int SixtyCharacterWidth(wxDC& dc)
{
    return TextWidth(dc, L"123456789-123456789-123456789-123456789-123456789-123456789-");
}

int StripHeight(const wxWindow* window)
{
    return std::max(GuiFontLineHeight() + 2 * SmallMargin(window), WindowScalePercent(window) * 20 / 100);
}

int VerticalScrollBarWidth()
{
    return wxSystemSettings::GetMetric(wxSYS_VSCROLL_X);
}

FreezeGuard::FreezeGuard(wxWindow* window)
{
    if (window && !window->IsFrozen())
    {
        window->Freeze();
        m_window = window;
    }
}

FreezeGuard::~FreezeGuard()
{
    if (m_window)
        m_window->Thaw();
}

LockWindowUpdateGuard::LockWindowUpdateGuard(wxWindow* window)
{
    if (!window)
        return;
    m_window = window;
    if (g_lockNesting++ == 0)
    {
        // GTK has no system-wide update lock; freezing the window stops its repainting the same way.
        g_lockedWindow = window;
        window->Freeze();
    }
}

LockWindowUpdateGuard::~LockWindowUpdateGuard()
{
    if (!m_window)
        return;
    if (--g_lockNesting == 0)
    {
        if (wxWindow* locked = g_lockedWindow.get())
            locked->Thaw();
        g_lockedWindow = nullptr;
    }
}

int LockWindowUpdateGuard::nesting()
{
    return g_lockNesting;
}

wxWindow* LockWindowUpdateGuard::lockedWindow()
{
    return g_lockedWindow.get();
}

bool IsDescendantOf(const wxWindow* window, const wxWindow* ancestor)
{
    if (!window || !ancestor)
        return false;
    for (const wxWindow* w = window; w; w = w->GetParent())
        if (w == ancestor)
            return true;
    return false;
}

void ReparentWindow(wxWindow* window, wxWindow* newParent)
{
    if (!window || window->GetParent() == newParent)
        return;
    if (wxSizer* sizer = window->GetContainingSizer())
        sizer->Detach(window);
    window->Reparent(newParent);
}

void SetClipSiblings(wxWindow*)
{
}

void SetComposited(wxWindow* window)
{
    if (window)
        window->SetDoubleBuffered(true);
}

void CloseClipboard()
{
    if (wxTheClipboard->IsOpened())
        wxTheClipboard->Close();
}

wxColour BlendColours(const wxColour& c1, const wxColour& c2, double t)
{
    auto mix = [t](int a, int b) { return static_cast<unsigned char>(int(a + (b - a) * t)); };
    return wxColour(mix(c1.Red(), c2.Red()), mix(c1.Green(), c2.Green()), mix(c1.Blue(), c2.Blue()), 255);
}

void* GetSystemMenuHandle(wxWindow*)
{
    return nullptr;
}

bool AddSystemMenuSeparator(wxWindow*)
{
    return false;
}

bool AddSystemMenuItem(int, const String&, wxWindow*)
{
    return false;
}

} // namespace orvo::gui::wx
