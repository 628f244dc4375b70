#pragma once
// Light and dark looks for the window tests and their screenshots: the dark theme is the
// application's theme mode 1 with the system colours overridden, as the user settings do it.

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/app.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <gtk/gtk.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "orvo/orvo_colourrgba.h"
#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_smartcolour.h"

#include "orvo_test_screenshot.h"

namespace orvo::test {

inline const std::pair<int, ColourRgba> kDarkColours[] = {
    {wxSYS_COLOUR_MENU, {0x2B, 0x2B, 0x2B, 255}},        {wxSYS_COLOUR_WINDOW, {0x1E, 0x1E, 0x1E, 255}},
    {wxSYS_COLOUR_MENUTEXT, {0xE8, 0xE8, 0xE8, 255}},    {wxSYS_COLOUR_WINDOWTEXT, {0xE8, 0xE8, 0xE8, 255}},
    {wxSYS_COLOUR_APPWORKSPACE, {0x20, 0x20, 0x20, 255}}, {wxSYS_COLOUR_HIGHLIGHT, {0x3D, 0x6F, 0xB4, 255}},
    {wxSYS_COLOUR_HIGHLIGHTTEXT, {0xFF, 0xFF, 0xFF, 255}}, {wxSYS_COLOUR_BTNFACE, {0x2B, 0x2B, 0x2B, 255}},
    {wxSYS_COLOUR_BTNSHADOW, {0x50, 0x50, 0x50, 255}},   {wxSYS_COLOUR_GRAYTEXT, {0x80, 0x80, 0x80, 255}},
    {wxSYS_COLOUR_BTNTEXT, {0xE8, 0xE8, 0xE8, 255}},     {wxSYS_COLOUR_BTNHIGHLIGHT, {0x3C, 0x3C, 0x3C, 255}},
    {wxSYS_COLOUR_3DDKSHADOW, {0x11, 0x11, 0x11, 255}},  {wxSYS_COLOUR_INFOTEXT, {0xE8, 0xE8, 0xE8, 255}},
    {wxSYS_COLOUR_INFOBK, {0x33, 0x33, 0x37, 255}},      {wxSYS_COLOUR_HOTLIGHT, {0x6D, 0xA8, 0xFF, 255}},
};

/// The theme for the scope of a test; the light one comes back at its end.
class ScopedTheme
{
public:
    explicit ScopedTheme(bool dark) : m_dark(dark)
    {
        apply(dark);
    }
    ~ScopedTheme()
    {
        if (m_dark)
            apply(false);
    }
    ScopedTheme(const ScopedTheme&) = delete;
    ScopedTheme& operator=(const ScopedTheme&) = delete;

    static void apply(bool dark)
    {
        gui::wx::App::setThemeMode(dark ? 1 : 0);
        for (const auto& [index, colour] : kDarkColours)
            gui::wx::SetSystemColourOverride(index, dark ? colour : ColourRgba{0, 0, 0, 0});
        gui::wx::sysColoursChanged().emit();
    }

private:
    bool m_dark;
};

inline const char* themeName(bool dark)
{
    return dark ? "dark" : "light";
}

/// Writes build/screenshots/<name>-<light|dark>.png and checks it reads back.
inline void saveScreenshot(const wxBitmap& bitmap, const std::string& name, bool dark)
{
    const std::string file = name + "-" + themeName(dark);
    ASSERT_TRUE(writeScreenshot(bitmap.ConvertToImage(), file)) << file;
}

/// A bitmap of the size given, filled with the colour, for a painter to draw on.
inline wxBitmap canvas(const wxSize& size, const wxColour& background)
{
    wxBitmap bitmap(size.x, size.y, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    return bitmap;
}

/// A window that paints text lines in the theme's colours, one of them selected: page and popup
/// content for screenshots, where native controls would not follow the test's dark theme.
inline wxWindow* sampleContent(wxWindow* parent, std::vector<wxString> lines, int selected = -1,
                               int background = wxSYS_COLOUR_WINDOW)
{
    auto* window = new wxWindow(parent, wxID_ANY);
    window->SetBackgroundStyle(wxBG_STYLE_PAINT);
    window->Bind(wxEVT_PAINT, [window, lines = std::move(lines), selected, background](wxPaintEvent&) {
        wxPaintDC dc(window);
        dc.SetBackground(wxBrush(gui::wx::GetSystemColour(background)));
        dc.Clear();
        const int step = dc.GetCharHeight() + 6;
        for (int i = 0; i < int(lines.size()); ++i)
        {
            const wxRect row(0, 4 + i * step, window->GetClientSize().x, step);
            if (i == selected)
            {
                dc.SetPen(*wxTRANSPARENT_PEN);
                dc.SetBrush(wxBrush(gui::wx::GetSystemColour(wxSYS_COLOUR_HIGHLIGHT)));
                dc.DrawRectangle(row);
            }
            dc.SetTextForeground(gui::wx::GetSystemColour(i == selected ? wxSYS_COLOUR_HIGHLIGHTTEXT
                                                                        : wxSYS_COLOUR_WINDOWTEXT));
            dc.DrawText(lines[std::size_t(i)], row.x + 8, row.y + 3);
        }
    });
    return window;
}

/// What the display shows in a rectangle of the screen (windows as the X server drew them).
/// Read through GDK each time: the toolkit's screen context keeps its first picture.
inline wxBitmap grabScreen(const wxRect& rect)
{
    // Every window paints now, so the picture holds no older content.
    for (wxWindow* top : wxTopLevelWindows)
        if (top->IsShown())
        {
            top->Refresh();
            top->Update();
        }
    for (int i = 0; i < 5; ++i)
        wxTheApp->Yield(true);
    gdk_display_sync(gdk_display_get_default());
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), rect.x, rect.y, rect.width,
                                                   rect.height);
    if (!pixbuf)
        return wxBitmap(rect.width, rect.height, 24);
    // On a scaled display the picture holds the device pixels: scale times the rectangle.
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    wxImage image(width, height);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const guchar* p = pixels + y * stride + x * channels;
            image.SetRGB(x, y, p[0], p[1], p[2]);
        }
    g_object_unref(pixbuf);
    return wxBitmap(image);
}

} // namespace orvo::test
