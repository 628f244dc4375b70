#pragma once
// Small helpers every window uses: DPI scaling of pixel values (a percentage of 96 DPI; 0
// counts as 100), the standard margins, text measuring, scoped freeze and update locks,
// window relations and a colour blend.

#include <wx/colour.h>
#include <wx/dcscreen.h>
#include <wx/gdicmn.h>

#include "orvo/orvo_string.h"

class wxDC;
class wxFont;
class wxWindow;

namespace orvo::gui::wx {

/// The window's DPI as a percentage of 96; the screen's for a null window.
int DpiScalePercent(const wxWindow* window);
/// The scale of sizes in the window's own coordinates: DpiScalePercent without the content
/// scale factor, which GTK's logical pixels already carry (100 at GDK_SCALE=2 on a 96 DPI screen).
int WindowScalePercent(const wxWindow* window);
int DcDpiScalePercent(const wxDC& dc);
int ScreenDpiScalePercent();
/// ScaleByDpi, ScaleSize and UnscaleByDpi of a window work in its coordinates (WindowScalePercent).
int ScaleByDpi(const wxWindow* window, int value);
int ScaleByDcDpi(const wxDC& dc, int value);
double ScaleByDcDpi(const wxDC& dc, double value);
/// A negative component (the toolkit's default) stays as it is.
wxSize ScaleSize(const wxWindow* window, int width, int height);
wxSize ScaleSizeByDc(const wxDC& dc, int width, int height);
double UnscaleByDpi(const wxWindow* window, double value);
double UnscaleByDpi(const wxDC& dc, double value);
/// value x percent / 100 with a percent of 0 counting as 100.
int ScaleByPercent(int percent, int value);
wxSize ScaleSizeByPercent(int percent, int width, int height);
double UnscaleByPercent(int percent, double value);

/// 5 % of the top window's DPI percentage, measured once per run.
int DefaultMargin();
int SmallMargin(const wxWindow* window);

/// A screen device context with the default GUI font selected.
class GuiFontScreenDC : public wxScreenDC
{
public:
    GuiFontScreenDC();
};
class FontScreenDC : public wxScreenDC
{
public:
    explicit FontScreenDC(const wxFont& font);
};
int TextLineHeight(wxDC& dc);
/// Measured once per run.
int GuiFontLineHeight();
int TextWidth(wxDC& dc, const String& text);
int SixtyCharacterWidth(wxDC& dc);
int StripHeight(const wxWindow* window);
int VerticalScrollBarWidth();

/// Freezes a window that is not frozen yet for the guard's lifetime.
class FreezeGuard
{
public:
    explicit FreezeGuard(wxWindow* window);
    ~FreezeGuard();
    FreezeGuard(const FreezeGuard&) = delete;
    FreezeGuard& operator=(const FreezeGuard&) = delete;

private:
    wxWindow* m_window = nullptr;
};

/// Stops repainting of one window for the outermost guard's lifetime; nested guards on any
/// window only count.
class LockWindowUpdateGuard
{
public:
    explicit LockWindowUpdateGuard(wxWindow* window);
    ~LockWindowUpdateGuard();
    LockWindowUpdateGuard(const LockWindowUpdateGuard&) = delete;
    LockWindowUpdateGuard& operator=(const LockWindowUpdateGuard&) = delete;

    /// The process-wide nesting count.
    static int nesting();
    /// The window whose drawing is locked, or null.
    static wxWindow* lockedWindow();

private:
    wxWindow* m_window = nullptr;
};

/// True for the same window or an ancestor; false when either is null.
bool IsDescendantOf(const wxWindow* window, const wxWindow* ancestor);
/// Detaches the window from its sizer when the parent changes, then reparents it.
void ReparentWindow(wxWindow* window, wxWindow* newParent);
/// Sibling clipping is what GTK does anyway.
void SetClipSiblings(wxWindow* panel);
/// Double-buffered painting of the window.
void SetComposited(wxWindow* window);
void CloseClipboard();
/// Each of red, green and blue c1 + (c2 - c1) x t, truncated; alpha 255.
wxColour BlendColours(const wxColour& c1, const wxColour& c2, double t);

/// The window's system menu. GTK frames have none: null, and the two additions report
/// false, so extra items go nowhere.
void* GetSystemMenuHandle(wxWindow* window);
bool AddSystemMenuSeparator(wxWindow* window);
bool AddSystemMenuItem(int id, const String& text, wxWindow* window);

} // namespace orvo::gui::wx
