#pragma once
// Light and dark screenshots of a frame of controls: the builder fills the frame's panel once
// per theme, the frame is shown and its client area saved as build/screenshots/<name>-light.png
// and <name>-dark.png.

#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/imagpng.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <filesystem>
#include <functional>
#include <string>

#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo_test_dialogs.h"
#include "orvo_test_gridhelpers.h"
#include "orvo_test_guiapp.h"
#include "orvo_test_theme.h"

namespace orvo::test {

/// The window's client area as the X server shows it.
inline wxImage captureClient(wxWindow* window)
{
    window->Update();
    pumpPending();
    const wxSize size = window->GetClientSize();
    wxBitmap shot(size);
    {
        wxClientDC screen(window);
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    }
    return shot.ConvertToImage();
}

/// Builds the controls into a panel of the theme's face colour, once light and once dark;
/// check runs on each shot (with the theme's flag) before the frame goes.
inline void shootLightAndDark(const std::string& name, const wxSize& size,
                              const std::function<void(wxWindow* panel, wxSizer* sizer)>& build,
                              const std::function<void(const wxImage& shot, bool dark)>& check = {})
{
    for (const bool dark : {false, true})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        ScopedTestApp app;
        DarkTheme theme(dark);
        TestFrame window(size, name.c_str());
        auto* panel = new wxPanel(window.frame);
        panel->SetBackgroundColour(gui::wx::GetSystemColour(wxSYS_COLOUR_BTNFACE));
        panel->SetForegroundColour(gui::wx::GetSystemColour(wxSYS_COLOUR_BTNTEXT));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        build(panel, sizer);
        panel->SetSizer(sizer);
        auto* outer = new wxBoxSizer(wxVERTICAL);
        outer->Add(panel, 1, wxEXPAND);
        window.frame->SetSizer(outer);
        window.frame->Show();
        window.frame->Layout();
        pumpPending();
        wxImage shot = captureClient(window.frame);
        // A scaled display is read from the screen in device pixels; the checks still see
        // the picture at its logical size.
        const int scale = screenshotScale();
        const wxImage saved =
            scale > 1 ? grabScreen(wxRect(window.frame->ClientToScreen(wxPoint(0, 0)), window.frame->GetClientSize()))
                            .ConvertToImage()
                      : shot;
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        EXPECT_TRUE(saved.SaveFile(screenshotPath(name + (dark ? "-dark" : "-light")).string(), wxBITMAP_TYPE_PNG));
        if (check)
            check(shot, dark);
    }
}

} // namespace orvo::test
