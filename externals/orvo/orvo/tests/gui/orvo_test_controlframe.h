#pragma once
// A shown frame of controls for tests that drive them with real events: the controls go into
// one panel, the user types, clicks and drags through the UI action simulator.

#include <gtest/gtest.h>

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "orvo_test_gridhelpers.h"
#include "orvo_test_guiapp.h"

namespace orvo::test {

struct ControlFrame
{
    explicit ControlFrame(const wxSize& size = wxSize(320, 200), const char* title = "controls")
        : window(size, title), panel(new wxPanel(window.frame)), sizer(new wxBoxSizer(wxVERTICAL))
    {
    }

    template <class T>
    T* add(T* control, int flags = wxALL | wxEXPAND, int proportion = 0)
    {
        sizer->Add(control, proportion, flags, 4);
        return control;
    }
    void show()
    {
        panel->SetSizer(sizer);
        auto* outer = new wxBoxSizer(wxVERTICAL);
        outer->Add(panel, 1, wxEXPAND);
        window.frame->SetSizer(outer);
        window.frame->Show();
        window.frame->Layout();
        ASSERT_TRUE(pumpUntil([&] { return window.frame->IsShownOnScreen(); }));
        pumpPending();
    }

    /// Focuses the edit, replaces its text by typing, and presses Enter unless told not to.
    static void typeInto(wxTextCtrl* edit, const char* text, bool enter = true)
    {
        edit->SetFocus();
        ASSERT_TRUE(pumpUntil([&] { return wxWindow::FindFocus() == edit; }));
        edit->SelectAll();
        wxUIActionSimulator sim;
        if (*text)
            sim.Text(text);
        else
            sim.Char(WXK_DELETE);
        if (enter)
            sim.Char(WXK_RETURN);
        pumpPending();
    }
    /// The screen point at (x, y) of the window's client area.
    static wxPoint at(wxWindow* window, int x, int y)
    {
        return window->ClientToScreen(wxPoint(x, y));
    }
    static wxPoint centre(wxWindow* window)
    {
        const wxSize size = window->GetClientSize();
        return at(window, size.x / 2, size.y / 2);
    }
    static void clickAt(const wxPoint& point)
    {
        wxUIActionSimulator sim;
        sim.MouseMove(point);
        pumpPending();
        sim.MouseClick();
        pumpPending();
    }

    ScopedTestApp app;
    TestFrame window;
    wxPanel* panel;
    wxBoxSizer* sizer;
};

} // namespace orvo::test
