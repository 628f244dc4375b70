#include "orvo/orvo_gui_wx_notification.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_htmlview.h"
#include "orvo/orvo_gui_wx_imagewidget.h"
#include "orvo/orvo_gui_wx_shadowdecoratorframe.h"
#include "orvo_test_guiapp.h"
#include "orvo_test_theme.h"

namespace {

using namespace orvo::gui::wx;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;
using orvo::test::ScopedTestApp;

constexpr auto kBound = std::chrono::seconds(10);

// A main window that the controller stacks notifications over; whatever a test leaves listed
// goes at its end.
struct MainWindowFixture
{
    explicit MainWindowFixture(const wxPoint& at = wxPoint(40, 30))
    {
        frame = new wxFrame(nullptr, wxID_ANY, "main", at, wxSize(800, 600), wxBORDER_NONE);
        frame->Show();
        wxTheApp->SetTopWindow(frame);
        pumpPending();
        NotificationController::instance().setMainWindow(frame);
    }
    ~MainWindowFixture()
    {
        auto listed = NotificationController::instance().notifications();
        for (const auto& n : listed)
            DismissNotification(n);
        frame->Destroy();
        pumpPending();
    }
    wxFrame* frame;
};

bool settled(const std::shared_ptr<Notification>& n)
{
    NotificationPanel* p = n->panel.get();
    return p && !p->fading();
}

TEST(Notification, StackInTheCornerFadeInAndDismissTheMiddleOne)
{
    ScopedTestApp app;
    MainWindowFixture f;
    EXPECT_THROW(NotificationController::instance().setMainWindow(f.frame), orvo::Exception);
    auto a = ShowInfoNotification(L"First <b>message</b>");
    auto b = ShowWarningNotification(L"Second");
    auto c = ShowErrorNotification(L"Third, with a <a href='more'>link</a>");
    ASSERT_TRUE(a->panel.get());
    EXPECT_EQ(32u, a->id.size());
    EXPECT_NE(a->id, b->id);
    // Fading in on the 30 ms timer, from transparent to 248.
    EXPECT_TRUE(a->panel->fading());
    EXPECT_TRUE(a->panel->timerRunning());
    EXPECT_EQ(124, a->panel->alphaAt(150));
    ASSERT_TRUE(pumpUntil([&] { return settled(a) && settled(b) && settled(c); }, kBound));
    EXPECT_EQ(248, a->panel->alpha());
    EXPECT_FALSE(a->panel->timerRunning());

    const wxPoint corner = f.frame->ClientToScreen(wxPoint(799, 599));
    const wxRect ra = a->panel->frame()->GetRect(), rb = b->panel->frame()->GetRect(), rc = c->panel->frame()->GetRect();
    EXPECT_EQ(corner.x - 10, ra.x + ra.width);
    EXPECT_EQ(corner.y - 10, ra.y + ra.height);
    EXPECT_EQ(ra.y - 10, rb.y + rb.height);
    EXPECT_EQ(rb.y - 10, rc.y + rc.height);
    EXPECT_EQ(ra.GetRight(), rc.GetRight());
    // Each panel has its drop shadow following it.
    EXPECT_EQ(a->panel.get()->shadow()->ownerRect(), a->panel->GetScreenRect());

    orvo::test::saveScreenshot(orvo::test::grabScreen(wxRect(rc.x - 20, rc.y - 20, ra.GetRight() - rc.x + 40,
                                                             ra.GetBottom() - rc.y + 40)),
                               "notifications", false);

    NotificationPanel* middle = b->panel.get();
    DismissNotificationById(b->id);
    EXPECT_EQ(nullptr, b->panel.get());
    EXPECT_TRUE(middle->fading());
    EXPECT_FALSE(middle->fadingIn());
    EXPECT_EQ(size_t(2), NotificationController::instance().notifications().size());
    wxWeakRef<wxWindow> gone(middle->frame());
    ASSERT_TRUE(pumpUntil([&] { return !gone.get(); }, kBound));
    NotificationController::instance().layoutPanels();
    EXPECT_EQ(ra.y - 10, c->panel->frame()->GetRect().GetBottom() + 1);
    DismissNotificationById("00000000000000000000000000000000");
    EXPECT_EQ(size_t(2), NotificationController::instance().notifications().size());
}

TEST(Notification, TimesOutAndActionsRunTheirCallbacks)
{
    ScopedTestApp app;
    MainWindowFixture f;
    auto timed = ShowInfoNotification(L"Goes by itself");
    ASSERT_TRUE(pumpUntil([&] { return settled(timed); }, kBound));
    timed->setTimeout(300);
    EXPECT_EQ(300, timed->panel->timeout());
    ASSERT_TRUE(pumpUntil([&] { return NotificationController::instance().find(timed->id) == nullptr; }, kBound));

    std::vector<std::string> calls;
    std::weak_ptr<Notification> weak;
    auto n = ShowInfoNotification(L"Update available",
                                  {NotificationAction{L"Later", L"", [&] { calls.push_back("later"); }, false},
                                   NotificationAction{L"Install", L"Installs it", [&] {
                                                          // Dismissed before its callback runs.
                                                          calls.push_back(weak.lock() && weak.lock()->panel.get()
                                                                              ? "install while shown"
                                                                              : "install");
                                                      },
                                                      true}});
    weak = n;
    ASSERT_TRUE(pumpUntil([&] { return settled(n); }, kBound));
    NotificationPanel* panel = n->panel.get();
    ASSERT_EQ(size_t(2), panel->actionButtons().size());
    panel->actionButtons()[0]->clicked.emit();
    EXPECT_TRUE(n->panel.get());
    panel->actionButtons()[1]->clicked.emit();
    EXPECT_EQ((std::vector<std::string>{"later", "install"}), calls);
    EXPECT_FALSE(NotificationController::instance().find(n->id));

    // Links go to the notification's own handler.
    std::vector<orvo::String> links;
    auto linked = ShowNotification(3, IconFromSvgPath("M 2,2 H 14 V 14 H 2 Z"), L"<a href='details'>Details</a>");
    linked->onLink = [&](const orvo::String& target) { links.push_back(target); };
    ASSERT_TRUE(linked->panel->iconWidget());
    wxHtmlLinkEvent click(0, wxHtmlLinkInfo(L"details"));
    linked->panel->htmlView()->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(std::vector<orvo::String>{L"details"}, links);
}

TEST(Notification, PostedWithoutMainWindowStaysListedUnshown)
{
    ScopedTestApp app;
    {
        MainWindowFixture f;
    }
    pumpPending();
    ASSERT_FALSE(NotificationController::instance().hasMainWindow());
    auto n = ShowInfoNotification(L"Nobody sees this");
    EXPECT_FALSE(n->panel.get());
    EXPECT_EQ(n, NotificationController::instance().find(n->id));
    DismissWeakNotification(n);
    EXPECT_FALSE(NotificationController::instance().find(n->id));
}

TEST(Notification, DarkScreenshot)
{
    ScopedTestApp app;
    orvo::test::ScopedTheme theme(true);
    MainWindowFixture f(wxPoint(300, 200));
    f.frame->SetBackgroundColour(GetSystemColour(wxSYS_COLOUR_APPWORKSPACE));
    f.frame->Refresh();
    // The program's level pictures come with its resources; here the notification brings one.
    auto a = ShowNotification(3, IconFromSvgPath("M 7,2 H 9 V 4 H 7 Z M 7,6 H 9 V 14 H 7 Z", wxColour(80, 150, 230)),
                              L"Definition installed");
    auto b = ShowWarningNotification(L"The port is busy: <a href='x'>choose another</a>",
                                     {NotificationAction{L"Retry", L"", {}, true}});
    ASSERT_TRUE(pumpUntil([&] { return settled(a) && settled(b); }, kBound));
    pumpPending();
    const wxRect ra = a->panel->frame()->GetRect(), rb = b->panel->frame()->GetRect();
    orvo::test::saveScreenshot(orvo::test::grabScreen(wxRect(rb.x - 20, rb.y - 20, ra.GetRight() - rb.x + 40,
                                                             ra.GetBottom() - rb.y + 40)),
                               "notifications", true);
}

} // namespace
