// Small operations of the library's windows: progress states, drag formats, the one-call custom
// dialog and the broadcast through a window tree.

#include <gtest/gtest.h>

#include <wx/dataobj.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <map>
#include <memory>
#include <vector>

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_customdialog.h"
#include "orvo/orvo_gui_wx_dragsource.h"
#include "orvo/orvo_gui_wx_progressbar.h"
#include "orvo/orvo_gui_wx_windowtree.h"
#include "orvo_test_dialogs.h"
#include "orvo_test_guiapp.h"

namespace {

using namespace orvo::gui::wx;
using orvo::String;
using orvo::test::pumpPending;
using orvo::test::ScopedTestApp;

struct CountingBar : ProgressBar
{
    using ProgressBar::ProgressBar;
    void applyState(int state) override
    {
        applied.push_back(state);
    }
    std::vector<int> applied;
};

TEST(ProgressBar, OnlyAChangeOfStateReachesTheControl)
{
    ScopedTestApp app;
    wxFrame frame(nullptr, wxID_ANY, "f");
    auto* bar = new CountingBar(&frame, wxID_ANY, 100);
    bar->setState(2);
    bar->setState(2);
    bar->setState(1);
    EXPECT_EQ((std::vector<int>{2, 1}), bar->applied);
    EXPECT_EQ(1, bar->state());
}

struct Source : IDragSource
{
    void onDragFinished(bool) override {}
    wxDataObject* dataObject() const override
    {
        return data.get();
    }
    std::unique_ptr<wxDataObject> data;
};

TEST(DragSource, OffersOnlyTheFormatsOfItsData)
{
    ScopedTestApp app;
    const String ours = L"{6F1C2B1E-3F57-4E2B-9A0D-2B8C6C1F4A11}";
    Source source;
    EXPECT_FALSE(source.hasFormat(ours)) << "no data object";
    source.data = std::make_unique<wxCustomDataObject>(wxDataFormat(ours));
    EXPECT_TRUE(source.hasFormat(ours));
    EXPECT_FALSE(source.hasFormat(L"{00000000-0000-0000-0000-000000000002}"));
}

TEST(ShowCustomDialog, StandsOverTheTopWindowAndAnswersTheButtonsId)
{
    ScopedTestApp app;
    auto* top = new wxFrame(nullptr, wxID_ANY, "top", wxPoint(50, 50), wxSize(600, 400));
    wxTheApp->SetTopWindow(top);
    top->Show();
    pumpPending();
    wxWindow* parent = nullptr;
    std::vector<bool> iconless;
    auto driver = orvo::test::whenModal([&](wxDialog& d) {
        parent = d.GetParent();
        for (int id : {wxID_RETRY, wxID_ABORT})
            iconless.push_back(static_cast<Button*>(wxWindow::FindWindowById(id, &d))->icon().isEmpty());
        orvo::test::clickOn(wxWindow::FindWindowById(wxID_RETRY, &d));
    });
    // Icons without a source give buttons with their text only.
    const int answer = ShowCustomDialog(L"The ECU did not answer.", Icon(),
                                        {ButtonSpec(wxID_RETRY, String(), 0, 0, Icon()),
                                         ButtonSpec(wxID_ABORT, String(), 0, wxALIGN_RIGHT, Icon())});
    EXPECT_EQ(wxID_RETRY, answer);
    EXPECT_EQ(top, parent);
    EXPECT_EQ((std::vector<bool>{true, true}), iconless);
    for (wxWindow* w : wxTopLevelWindows)
        EXPECT_EQ(nullptr, wxDynamicCast(w, CustomDialog)) << "the dialog is gone once the call returns";
    top->Destroy();
    pumpPending();
}

TEST(WindowTree, EveryWindowHearsOnceDeepestFirst)
{
    ScopedTestApp app;
    wxFrame frame(nullptr, wxID_ANY, "f");
    auto* middle = new wxPanel(&frame);
    auto* leaf = new wxPanel(middle);
    auto* sibling = new wxPanel(&frame);
    std::vector<wxWindow*> heard;
    std::map<wxWindow*, int> times;
    for (wxWindow* w : std::initializer_list<wxWindow*>{&frame, middle, leaf, sibling})
        // Handlers that consume the event must not keep it from the other windows.
        w->Bind(ORVO_EVT_SETTINGS_CHANGED, [&, w](SettingsChangedEvent& event) {
            EXPECT_EQ(w, event.GetEventObject());
            heard.push_back(w);
            ++times[w];
        });
    SettingsChangedEvent event;
    sendToWindowTree(&frame, event);
    EXPECT_EQ((std::vector<wxWindow*>{leaf, middle, sibling, &frame}), heard);
    for (auto [window, count] : times)
        EXPECT_EQ(1, count);
    sendToWindowTree(nullptr, event);
}

} // namespace
