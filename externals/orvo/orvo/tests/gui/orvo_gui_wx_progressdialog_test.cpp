#include "orvo/orvo_gui_wx_progressdialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <wx/thread.h>

#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_label.h"
#include "orvo/orvo_gui_wx_progressbar.h"
#include "orvo/orvo_gui_wx_richtextedit.h"
#include "orvo/orvo_messagedelegate.h"
#include "orvo/orvo_messagedelegateserver.h"
#include "orvo_test_dialogs.h"
#include "orvo_test_guiapp.h"

namespace {

using namespace orvo::gui::wx;
using orvo::String;
using orvo::test::pumpPending;
using orvo::test::ScopedTestApp;

TEST(ProgressDialog, GaugeMessagesAndSize)
{
    ScopedTestApp app;
    ProgressDialog plain(nullptr, L"Export");
    EXPECT_GE(plain.GetMinSize().x, 400);
    EXPECT_GE(plain.GetMinSize().y, 180);
    EXPECT_EQ(nullptr, plain.log());
    plain.setProgress(-1);
    EXPECT_EQ(-1, plain.lastValue()) << "pulsing";
    plain.setProgress(0.5);
    EXPECT_EQ(50, plain.gauge()->GetValue());
    plain.gauge()->SetValue(7);
    plain.setValue(50);
    EXPECT_EQ(7, plain.gauge()->GetValue()) << "the same value again does not reach the gauge";
    plain.setProgress(3.0);
    EXPECT_EQ(100, plain.gauge()->GetValue()) << "kept within the range";
    plain.appendStyled(L"No log here", plain.errorStyle());
    EXPECT_EQ(wxString("No log here"), plain.message()->GetLabel()) << "nothing is lost without a log";
}

TEST(ProgressDialog, LogLinesAreColouredByLevel)
{
    for (bool darkTheme : {false, true})
    {
        SCOPED_TRACE(darkTheme ? "dark" : "light");
        ScopedTestApp app;
        orvo::test::DarkTheme dark(darkTheme);
        ProgressDialog dialog(nullptr, L"Download", ProgressDialog::WithLog);
        ASSERT_NE(nullptr, dialog.log());
        dialog.addMessage(L"Connected", 3, false);
        dialog.addMessage(L"Block 4 failed", 1, false);
        dialog.addMessage(L"Slow answer", 2, false);
        const wxColour error = dialog.errorStyle().GetTextColour(), warning = dialog.warningStyle().GetTextColour();
        if (darkTheme)
        {
            EXPECT_GT(error.Red() + error.Green() + error.Blue(), 170 + 0 + 0) << "lighter in the dark theme";
            EXPECT_GT(warning.Red(), 170);
        }
        else
        {
            EXPECT_EQ(wxColour(170, 0, 0), error);
            EXPECT_EQ(wxColour(170, 170, 0), warning);
        }
        const String text = dialog.log()->text();
        const long errorAt = long(text.find(L"Block"));
        wxTextAttr style;
        ASSERT_TRUE(dialog.log()->GetStyle(errorAt + 1, style));
        EXPECT_EQ(error, style.GetTextColour());
        EXPECT_NE(String::npos, text.find(L"Connected\nBlock 4 failed\nSlow answer\n"));
    }
}

TEST(ProgressDialog, FinishTurnsAbortIntoOk)
{
    ScopedTestApp app;
    ProgressDialog dialog(nullptr, L"Install");
    int aborted = 0;
    dialog.aborted.connect([&] { ++aborted; });
    dialog.finish();
    EXPECT_EQ(wxString("&OK"), dialog.abortButton()->GetLabel());
    EXPECT_EQ(100, dialog.gauge()->GetValue());
    dialog.abortIfRunning();
    EXPECT_EQ(0, aborted);
    auto driver = orvo::test::whenModal([&](wxDialog&) { orvo::test::clickOn(dialog.abortButton()); });
    EXPECT_EQ(wxID_OK, dialog.ShowModal());
    EXPECT_EQ(0, aborted);
}

// A worker reports through message delegates; the user aborts; the worker sees it at its next
// report. The worker never touches the dialog.
TEST(ProgressDialog, WorkerSeesTheAbortWithinOneReport)
{
    ScopedTestApp app;
    ProgressDialog dialog(nullptr, L"Reading the ECU's logs", ProgressDialog::WithLog);
    std::mutex m;
    std::condition_variable cv;
    int handled = 0;
    int handledAtAbort = -1;
    bool abortRequested = false;
    bool offGuiThread = false;
    dialog.aborted.connect([&] {
        std::lock_guard lock(m);
        abortRequested = true;
        handledAtAbort = handled;
        cv.notify_all();
    });

    int lastReport = -1;
    std::thread worker([&] {
        for (int i = 0; i < 1000; ++i)
        {
            {
                std::lock_guard lock(m);
                if (abortRequested)
                    return;
            }
            lastReport = i;
            orvo::MessageDelegateServer::instance().post(orvo::makeMessageDelegate([&, i] {
                offGuiThread |= !wxThread::IsMain();
                dialog.setProgress(i / 1000.0);
                dialog.addMessage(String(L"Block %0 read").arg(i).str(), i % 7 == 0 ? 2 : 3, false);
                if (i == 5)
                    orvo::test::clickOn(dialog.abortButton());
                std::lock_guard lock(m);
                handled = i + 1;
                cv.notify_all();
            }));
            std::unique_lock lock(m);
            if (!cv.wait_for(lock, std::chrono::seconds(10), [&] { return handled == i + 1 || abortRequested; }))
                return;
        }
    });
    auto driver = orvo::test::whenModal([](wxDialog&) {});
    EXPECT_EQ(wxID_CANCEL, dialog.ShowModal());
    worker.join();
    pumpPending();
    EXPECT_FALSE(offGuiThread);
    ASSERT_GE(handledAtAbort, 6);
    EXPECT_LE(lastReport, handledAtAbort) << "at most the report under way when the user aborted";
}

TEST(ProgressDialog, Screenshots)
{
    for (bool darkTheme : {false, true})
    {
        ScopedTestApp app;
        orvo::test::DarkTheme dark(darkTheme);
        ProgressDialog dialog(nullptr, L"Programming firmware", ProgressDialog::WithLog);
        dialog.addMessage(L"Erasing flash sectors 0 to 7", 3, false);
        dialog.addMessage(L"Sector 3 needed a second erase", 2, false);
        dialog.addMessage(L"Block 112 was refused, retrying", 1, false);
        dialog.addMessage(L"Writing block 240 of 512", 3, false);
        dialog.status()->SetLabel(L"47 % - about 1 minute left");
        dialog.setProgress(0.47);
        auto driver = orvo::test::whenModal([&](wxDialog& d) {
            orvo::test::photograph(&d, darkTheme ? "progressdialog-dark" : "progressdialog-light");
            dialog.abortIfRunning();
        });
        EXPECT_EQ(wxID_CANCEL, dialog.ShowModal());
    }
}

} // namespace
