#include "orvo/orvo_gui_wx_mainstatus.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/statusbr.h>

#include "orvo_test_guiapp.h"

namespace {

using orvo::gui::wx::setMainStatusText;
using orvo::test::pumpPending;

TEST(MainStatusText, GoesToTheFirstFieldOfTheTopFrameOnly)
{
    orvo::test::ScopedTestApp app;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
    wxTheApp->SetTopWindow(frame);
    setMainStatusText(L"ignored: no status bar yet");

    frame->CreateStatusBar(2);
    frame->SetStatusText(L"second", 1);
    setMainStatusText(L"X = 1.5, Y = 20");
    EXPECT_EQ(L"X = 1.5, Y = 20", frame->GetStatusBar()->GetStatusText(0));
    EXPECT_EQ(L"second", frame->GetStatusBar()->GetStatusText(1));
    setMainStatusText(L"");
    EXPECT_EQ(L"", frame->GetStatusBar()->GetStatusText(0));

    // A top window that is not a frame has no status bar to write to.
    auto* dialogLike = new wxTopLevelWindow(nullptr, wxID_ANY, "other");
    wxTheApp->SetTopWindow(dialogLike);
    setMainStatusText(L"nowhere");
    EXPECT_EQ(L"", frame->GetStatusBar()->GetStatusText(0));
    dialogLike->Destroy();
    frame->Destroy();
    pumpPending();
}

} // namespace
