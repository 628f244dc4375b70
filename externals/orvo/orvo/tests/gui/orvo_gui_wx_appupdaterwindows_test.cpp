// The windows of the update checks: a message as a notification or as a toaster, one at a
// time; the update question's answer and check box; the progress dialog following the
// download and installing only a finished one; light and dark pictures.

#include "orvo/orvo_gui_wx_appupdaterwindows.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/frame.h>

#include <algorithm>
#include <string>
#include <vector>

#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_hyperlink.h"
#include "orvo/orvo_gui_wx_label.h"
#include "orvo/orvo_gui_wx_notification.h"
#include "orvo/orvo_gui_wx_progressbar.h"
#include "orvo/orvo_gui_wx_taskdialog.h"
#include "orvo/orvo_gui_wx_toaster.h"
#include "orvo_test_dialogs.h"
#include "orvo_test_guiapp.h"

namespace {

using namespace orvo::gui::wx;
using orvo::AppUpdateItem;
using orvo::AppUpdateProgressShared;
using orvo::String;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;
using orvo::test::ScopedTestApp;

struct MainFrame
{
    explicit MainFrame(bool notificationArea)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(20, 20), wxSize(700, 500));
        frame->Show();
        wxTheApp->SetTopWindow(frame);
        pumpPending();
        if (notificationArea)
            NotificationController::instance().setMainWindow(frame);
    }
    ~MainFrame()
    {
        for (const auto& n : std::vector(NotificationController::instance().notifications().begin(),
                                         NotificationController::instance().notifications().end()))
            NotificationController::instance().remove(n);
        frame->Destroy();
        pumpPending();
    }
    wxFrame* frame;
};

UpdateMessage offer(int& accepted)
{
    UpdateMessage m;
    m.kind = UpdateMessage::Kind::UpdateAvailable;
    m.notificationKind = NotificationKind::Custom;
    m.notificationText = L"<b>Update Available</b><br/>Tesk version 4.6.0.0 is available to download.";
    m.notificationIcon = L"app-update.png";
    m.actions = {L"Download & Install Update...", L"Remind Me Later"};
    m.title = L"Update Available";
    m.toasterText = L"Tesk version 4.6.0.0 available to download.";
    m.toasterIcon = L"app-update.48x48.png";
    m.linkLabel = L"Download & Install Update...";
    m.accept = [&accepted] { ++accepted; };
    return m;
}

TEST(AppUpdaterWindows, MessagesGoToTheNotificationAreaOrAToasterOneAtATime)
{
    ScopedTestApp app;
    for (const bool area : {true, false})
    {
        SCOPED_TRACE(area ? "notification area" : "toaster");
        MainFrame main(area);
        AppUpdaterWindows windows;
        int accepted = 0;
        windows.showMessage(offer(accepted));
        pumpPending();
        if (area)
        {
            ASSERT_TRUE(windows.notification());
            EXPECT_EQ(nullptr, windows.toaster());
            const auto& n = *windows.notification();
            EXPECT_EQ(3, n.level);
            ASSERT_EQ(2u, n.actions.size());
            EXPECT_EQ(String(L"Remind Me Later"), n.actions[1].label);
            EXPECT_FALSE(n.actions[1].callback) << "reminding later does nothing but close";
            n.actions[0].callback();
        }
        else
        {
            SimpleToaster* toaster = windows.toaster();
            ASSERT_NE(nullptr, toaster);
            EXPECT_FALSE(windows.notification());
            EXPECT_EQ(String(L"Update Available"), toaster->title());
            ASSERT_NE(nullptr, toaster->link());
            toaster->linkClicked.emit();
        }
        EXPECT_EQ(1, accepted);

        // A second message replaces the first.
        const std::shared_ptr<Notification> first = windows.notification();
        orvo::GuardedPtr<SimpleToaster> firstToaster(windows.toaster());
        UpdateMessage upToDate;
        upToDate.kind = UpdateMessage::Kind::UpToDate;
        upToDate.notificationText = L"<b>No Updates Available</b>";
        upToDate.title = L"No Updates Available";
        upToDate.toasterText = L"You are already up to date.";
        upToDate.toasterIcon = L"tick.48x48.png";
        windows.showMessage(upToDate);
        pumpPending();
        if (area)
        {
            const auto& listed = NotificationController::instance().notifications();
            EXPECT_EQ(listed.end(), std::find(listed.begin(), listed.end(), first));
            EXPECT_EQ(1u, listed.size());
        }
        else
        {
            EXPECT_TRUE(pumpUntil([&] { return !firstToaster.get(); })) << "the first toaster went";
            ASSERT_NE(nullptr, windows.toaster());
            EXPECT_EQ(nullptr, windows.toaster()->link());
        }
        windows.closeMessages();
        pumpPending();
    }
}

TEST(AppUpdaterWindows, TheQuestionReturnsTheAnswerAndTheCheckBox)
{
    ScopedTestApp app;
    MainFrame main(false);
    AppUpdaterWindows windows;
    UpdateQuestion q;
    q.caption = L"Tesk";
    q.icon = L"app-update.48x48.png";
    q.mainInstruction = L"Update Tesk?";
    q.content = L"An newer version is available to download.";
    q.commandLabel = L"Update to version 4.6.0.0";
    q.commandNote = L"You are currently running version 4.5.0";
    q.commandIcon = L"go.png";
    q.cancelLabel = L"Cancel";
    q.verificationText = L"Check for updates automatically";
    q.verificationChecked = true;
    for (const int answer : {5101, 5103})
    {
        SCOPED_TRACE(answer);
        auto act = orvo::test::whenModal([&](wxDialog& d) {
            auto* dialog = dynamic_cast<TaskDialog*>(&d);
            ASSERT_NE(nullptr, dialog);
            EXPECT_EQ(wxString("Tesk"), dialog->GetTitle());
            ASSERT_NE(nullptr, dialog->verificationBox());
            EXPECT_TRUE(dialog->verificationBox()->IsChecked());
            dialog->verificationBox()->SetValue(false);
            dialog->endDialog(answer);
        });
        const UpdateAnswer got = windows.askUpdateQuestion(q);
        EXPECT_EQ(answer, got.id);
        EXPECT_FALSE(got.verificationChecked) << "the box counts whatever the answer";
    }
}

struct Launches : InstallerLauncher
{
    void launch(const String& path) override
    {
        paths.push_back(path);
    }
    std::vector<String> paths;
};

TEST(AppUpdaterProgressDialog, FollowsTheDownloadAndInstallsOnlyAFinishedOne)
{
    ScopedTestApp app;
    MainFrame main(false);
    AppUpdateItem item;
    item.name = L"Tesk";
    item.version = L"4.6.0.0";
    item.whats_new = L"<ul><li>Faster logs</li></ul>";
    item.file_path = L"/tmp/none/Setup Tesk 4.6.0.0 Update.exe";
    struct Case
    {
        const char* name;
        std::string error; // of the finished item; empty: a good download
        bool installs;
    } cases[] = {
        {"a good download installs", "", true},
        {"a failed one offers Close only", "The installer is not signed.", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto progress = std::make_shared<AppUpdateProgressShared>();
        auto launcher = std::make_unique<Launches>();
        Launches* launches = launcher.get();
        auto* dialog = new AppUpdaterProgressDialog(main.frame, item, progress, std::move(launcher));
        dialog->Show();
        pumpPending();
        EXPECT_EQ(wxString("Whats new in 4.6.0.0"), dialog->whatsNewLabel()->GetLabel());
        EXPECT_EQ(wxString("Connecting..."), dialog->detailLabel()->GetLabel());
        EXPECT_FALSE(dialog->installButton()->IsEnabled());

        // No size reported: the bar pulses and the detail stays.
        progress->stored.bytesReceived = 1000;
        dialog->onProgressTick();
        EXPECT_EQ(wxString("Connecting..."), dialog->detailLabel()->GetLabel());
        progress->stored.contentLength = 1200000;
        progress->stored.bytesReceived = 600000;
        dialog->onProgressTick();
        EXPECT_EQ(500, dialog->progressBar()->GetValue());
        EXPECT_NE(wxString("Connecting..."), dialog->detailLabel()->GetLabel());

        AppUpdateItem done = item;
        done.error = String(c.error);
        progress->stored.finished = true;
        progress->finished.emit(done);
        pumpPending();
        EXPECT_EQ(c.installs, dialog->installButton()->IsEnabled());
        EXPECT_EQ(wxString(c.installs ? "Download completed" : "Download Failed"), dialog->stateLabel()->GetLabel());
        if (!c.installs)
        {
            EXPECT_EQ(wxString("Close"), dialog->closeButton()->GetLabel());
            EXPECT_EQ(wxString(c.error), dialog->detailLabel()->GetLabel());
        }
        dialog->accept();
        EXPECT_EQ(c.installs ? 1u : 0u, launches->paths.size());
        if (c.installs)
        {
            EXPECT_EQ(item.file_path, launches->paths.front());
        }
        dialog->Destroy();
        pumpPending();
    }
}

TEST(AppUpdaterProgressDialog, Screenshots)
{
    for (const bool dark : {false, true})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        ScopedTestApp app;
        orvo::test::DarkTheme theme(dark);
        MainFrame main(false);
        AppUpdateItem item;
        item.name = L"Tesk";
        item.version = L"4.6.0.0";
        item.whats_new = L"<h3>Tesk 4.6</h3><ul><li>Faster log loading</li><li>New gauge styles</li></ul>";
        auto progress = std::make_shared<AppUpdateProgressShared>();
        progress->stored.contentLength = 40u << 20;
        progress->stored.bytesReceived = 13u << 20;
        auto* dialog = new AppUpdaterProgressDialog(main.frame, item, progress, std::make_unique<Launches>());
        dialog->Show();
        dialog->onProgressTick();
        ASSERT_TRUE(pumpUntil([&] { return dialog->IsShownOnScreen(); }));
        pumpPending();
        EXPECT_TRUE(orvo::test::photograph(dialog, std::string("appupdaterprogress-") + (dark ? "dark" : "light")).IsOk());
        dialog->Destroy();
        pumpPending();
    }
}

} // namespace
