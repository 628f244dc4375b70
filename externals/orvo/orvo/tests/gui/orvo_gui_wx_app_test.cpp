#include "orvo/orvo_gui_wx_app.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_gui_wx_initexception.h"
#include "orvo/orvo_runnablethread.h"
#include "orvo/orvo_signalchannel.h"
#include "orvo_test_guiapp.h"

namespace {

using orvo::Signal;
using orvo::String;
using orvo::gui::wx::App;
using orvo::gui::wx::EventFilterEntry;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;
using orvo::test::ScopedTestApp;

TEST(App, RunnableThreadIsCreatedOnceStartedAndStoppedWithTheApp)
{
    EXPECT_EQ(nullptr, App::instance());
    {
        ScopedTestApp app;
        EXPECT_EQ(app.get(), App::instance());
        orvo::RunnableThread* thread = app->runnableThread();
        ASSERT_NE(nullptr, thread);
        EXPECT_TRUE(thread->hasThread());
        EXPECT_EQ(thread, app->runnableThread());
        app->stopRunnableThread();
        EXPECT_EQ(thread, app->runnableThread());
    } // the destructor joins the thread; a hang here is the failure
    EXPECT_EQ(nullptr, App::instance());
    EXPECT_THROW(orvo::GetAppSettings(), orvo::InternalException);
    EXPECT_THROW(orvo::GetAppResources(), orvo::InternalException);
}

// Eight workers post their own signals as fast as they can; each signal records (thread, n).
TEST(App, SignalsFromEightWorkersArriveOncePerPostInPostingOrder)
{
    ScopedTestApp app;
    constexpr int kThreads = 8;
    constexpr int kPosts = 4000;
    std::vector<std::vector<std::unique_ptr<Signal<>>>> signals(kThreads);
    std::vector<std::vector<int>> received(kThreads);
    for (int t = 0; t < kThreads; ++t)
        for (int n = 0; n < kPosts; ++n)
        {
            signals[t].push_back(std::make_unique<Signal<>>());
            signals[t].back()->connect([&received, t, n] { received[t].push_back(n); });
        }
    std::atomic<int> failedPosts{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            for (int n = 0; n < kPosts; ++n)
                if (App::postSignal(*signals[t][n]) == 0)
                    ++failedPosts;
        });
    auto all = [&] {
        std::size_t total = 0;
        for (const auto& r : received)
            total += r.size();
        return total == std::size_t(kThreads) * kPosts;
    };
    EXPECT_TRUE(pumpUntil(all));
    for (auto& w : workers)
        w.join();
    pumpPending();
    EXPECT_EQ(0, failedPosts.load());
    for (int t = 0; t < kThreads; ++t)
    {
        SCOPED_TRACE(t);
        ASSERT_EQ(std::size_t(kPosts), received[t].size());
        for (int n = 0; n < kPosts; ++n)
            ASSERT_EQ(n, received[t][n]);
    }
}

TEST(App, SignalDestroyedBeforeDeliveryIsSkippedAndUniquePostsCoalesce)
{
    ScopedTestApp app;
    int goneCalls = 0, keptCalls = 0, uniqueCalls = 0;
    auto gone = std::make_unique<Signal<>>();
    gone->connect([&] { ++goneCalls; });
    Signal<> kept;
    kept.connect([&] { ++keptCalls; });
    Signal<> unique;
    unique.connect([&] { ++uniqueCalls; });
    std::thread worker([&] {
        App::postSignal(*gone);
        for (int i = 0; i < 3; ++i)
        {
            App::postSignal(kept);
            App::postSignalUnique(unique);
        }
    });
    worker.join();
    gone.reset();
    EXPECT_TRUE(pumpUntil([&] { return keptCalls == 3; }));
    pumpPending();
    EXPECT_EQ(0, goneCalls);
    EXPECT_EQ(3, keptCalls);
    EXPECT_EQ(1, uniqueCalls);
}

// The application goes away while workers keep posting: posts made during the shut-down are
// either delivered before it or refused, later ones are refused, and nothing is delivered after.
// The workers pause while the GUI thread pumps, because a flood that never ends keeps the
// toolkit's pending-event loop busy for as long as it lasts.
TEST(App, ShutsDownWhileWorkersStillPost)
{
    std::atomic<bool> stop{false};
    std::atomic<bool> paused{false};
    std::atomic<long> delivered{0};
    std::atomic<long> refused{0};
    std::atomic<long> posted{0};
    Signal<> signal;
    signal.connect([&] {
        if (++delivered >= 200)
            paused = true;
    });
    std::vector<std::thread> workers;
    {
        ScopedTestApp app;
        for (int t = 0; t < 8; ++t)
            workers.emplace_back([&] {
                while (!stop.load())
                {
                    if (paused.load())
                    {
                        std::this_thread::yield();
                        continue;
                    }
                    if (App::postSignal(signal) == 0)
                        ++refused;
                    else
                        ++posted;
                }
            });
        EXPECT_TRUE(pumpUntil([&] { return delivered.load() >= 200; }));
        const long before = posted.load();
        paused = false;
        // Wait without pumping until the workers are posting again.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (posted.load() < before + 1000 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        EXPECT_GE(posted.load(), before + 1000);
        app.reset(); // the workers are posting right now
        const long afterShutdown = delivered.load();
        const long refusedBefore = refused.load();
        EXPECT_TRUE(pumpUntil([&] { return refused.load() > refusedBefore + 100; }));
        pumpPending();
        EXPECT_EQ(afterShutdown, delivered.load());
        stop = true;
        for (auto& w : workers)
            w.join();
    }
    EXPECT_FALSE(orvo::SignalChannel::instance().isOpen());
    // The next application opens the channel again.
    ScopedTestApp next;
    EXPECT_TRUE(orvo::SignalChannel::instance().isOpen());
}

struct FilterLog
{
    std::vector<int> calls;
    int result = -1;
    int id = 0;
    static int callback(void* object, wxEvent&)
    {
        auto* f = static_cast<FilterLog*>(object);
        f->calls.push_back(f->id);
        return f->result;
    }
};

TEST(App, EventFiltersRunNewestFirstAndAStopEndsTheChainAndTheFocusTracking)
{
    ScopedTestApp app;
    FilterLog older{{}, -1, 1}, newer{{}, -1, 2};
    app->addEventFilter({&older, &FilterLog::callback});
    app->addEventFilter({&newer, &FilterLog::callback});
    app->addEventFilter({&newer, &FilterLog::callback}); // moves to the front, not twice
    int focusSignals = 0;
    app->focusChanged.connect([&](wxWindow*, wxWindow*) { ++focusSignals; });

    wxFrame frame(nullptr, wxID_ANY, "f");
    wxFocusEvent gain(wxEVT_SET_FOCUS);
    gain.SetEventObject(&frame);
    EXPECT_EQ(-1, app->FilterEvent(gain));
    std::vector<int> all;
    all.insert(all.end(), newer.calls.begin(), newer.calls.end());
    all.insert(all.end(), older.calls.begin(), older.calls.end());
    EXPECT_EQ((std::vector<int>{2, 1}), all);
    EXPECT_EQ(1, focusSignals);
    EXPECT_EQ(&frame, app->focusWindow());

    newer.result = 0;
    older.calls.clear();
    wxFocusEvent lose(wxEVT_KILL_FOCUS);
    lose.SetEventObject(&frame);
    EXPECT_EQ(0, app->FilterEvent(lose));
    EXPECT_TRUE(older.calls.empty());
    EXPECT_EQ(1, focusSignals);

    EXPECT_TRUE(app->removeEventFilter({&newer, &FilterLog::callback}));
    EXPECT_FALSE(app->removeEventFilter({&newer, &FilterLog::callback}));
    // A focus loss whose other window is null leaves no focus window.
    wxWindow* lost = nullptr;
    wxWindow* has = &frame;
    app->focusChanged.connect([&](wxWindow* l, wxWindow* h) {
        lost = l;
        has = h;
    });
    EXPECT_EQ(-1, app->FilterEvent(lose));
    EXPECT_EQ(&frame, lost);
    EXPECT_EQ(nullptr, has);
    EXPECT_EQ(nullptr, app->focusWindow());

    std::vector<bool> activations;
    app->activationChanged.connect([&](bool a) { activations.push_back(a); });
    wxActivateEvent on(wxEVT_ACTIVATE_APP, true), off(wxEVT_ACTIVATE_APP, false);
    app->FilterEvent(on);
    app->FilterEvent(on);
    app->FilterEvent(off);
    EXPECT_EQ((std::vector<bool>{true, true, false}), activations);

    {
        App::EventFilterRegistration registration;
        registration.set(&older, &FilterLog::callback);
        registration.add();
        EXPECT_TRUE(registration.registered());
    }
    EXPECT_FALSE(app->removeEventFilter({&older, &FilterLog::callback}));
}

class ColourHandler : public wxEvtHandler
{
public:
    void onColours(wxSysColourChangedEvent&) {}
};

TEST(App, SystemColourChangeOfTheTopWindowIsAnnouncedOnce)
{
    ScopedTestApp app;
    auto* top = new wxFrame(nullptr, wxID_ANY, "top");
    app->SetTopWindow(top);
    auto* child = new wxPanel(top);
    int announced = 0;
    // The signal is process-wide: the connection must not outlive the test.
    const orvo::SignalConnection connection = orvo::gui::wx::sysColoursChanged().connect([&] {
        ++announced;
        // Handling that raises the event again does not announce it again.
        wxSysColourChangedEvent again;
        app->HandleEvent(top, wxEventFunction(&ColourHandler::onColours), again);
    });
    ColourHandler sink;
    wxSysColourChangedEvent event;
    app->HandleEvent(child, wxEventFunction(&ColourHandler::onColours), event);
    EXPECT_EQ(0, announced);
    app->HandleEvent(top, wxEventFunction(&ColourHandler::onColours), event);
    EXPECT_EQ(1, announced);
    app->SetTopWindow(nullptr);
    top->Destroy();
    pumpPending();
}

TEST(App, DarkThemeBorderStyles)
{
    struct Case
    {
        const char* name;
        int mode;
        long style;
        long themed;
        long themeOnly;
    };
    const Case cases[] = {
        {"light default", 0, 0, 0, 0},
        {"light theme", 0, wxBORDER_THEME, wxBORDER_THEME, wxBORDER_THEME},
        {"dark default", 1, wxTAB_TRAVERSAL, wxTAB_TRAVERSAL | wxBORDER_SIMPLE, wxTAB_TRAVERSAL},
        {"dark theme", 1, wxBORDER_THEME, wxBORDER_SIMPLE, wxBORDER_SIMPLE},
        {"dark none", 1, wxBORDER_NONE, wxBORDER_NONE, wxBORDER_NONE},
        {"dark sunken", 1, wxBORDER_SUNKEN, wxBORDER_SUNKEN, wxBORDER_SUNKEN},
        {"dark raised", 1, wxBORDER_RAISED, wxBORDER_RAISED, wxBORDER_RAISED},
    };
    ScopedTestApp app;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        App::setThemeMode(c.mode);
        EXPECT_EQ(c.mode == 1, App::isDarkTheme());
        EXPECT_EQ(c.themed, orvo::gui::wx::DarkThemeBorderStyle(c.style));
        EXPECT_EQ(c.themeOnly, orvo::gui::wx::DarkThemeBorderStyleThemeOnly(c.style));
    }
    app.reset();
    EXPECT_FALSE(App::isThemed());
    EXPECT_EQ(long(wxBORDER_THEME), orvo::gui::wx::DarkThemeBorderStyle(wxBORDER_THEME));
}

TEST(App, VersionRecordIsWrittenOnTheFirstRunOnly)
{
    char pattern[] = "/tmp/orvo-app-version-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(pattern));
    const std::string home = pattern;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);

    auto hiveFiles = [&] {
        std::map<std::string, std::string> files;
        std::error_code ec;
        for (const auto& e : std::filesystem::recursive_directory_iterator(home, ec))
            if (e.is_regular_file() && e.path().filename() != ".lock")
            {
                std::ifstream in(e.path());
                std::stringstream text;
                text << in.rdbuf();
                files[e.path().string()] = text.str();
            }
        return files;
    };
    String current;
    {
        ScopedTestApp first;
        EXPECT_TRUE(first->storedVersion().empty());
        current = first->currentVersion();
        EXPECT_FALSE(current.empty());
    }
    const auto afterFirst = hiveFiles();
    EXPECT_FALSE(afterFirst.empty());
    {
        ScopedTestApp second;
        EXPECT_EQ(current, second->storedVersion());
    }
    EXPECT_EQ(afterFirst, hiveFiles());

    if (old)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(home);
}

TEST(App, StartUpExceptionsAreDescribedByKind)
{
    using orvo::gui::wx::DescribeInitException;
    using Kind = orvo::gui::wx::InitExceptionReport::Kind;
    const auto nonFatal = DescribeInitException(std::make_exception_ptr(orvo::NonFatalException(L"disk full")));
    EXPECT_EQ(Kind::Message, nonFatal.kind);
    EXPECT_EQ(String(L"Error"), nonFatal.caption);
    EXPECT_EQ(String(L"disk full"), nonFatal.text);

    const auto other = DescribeInitException(std::make_exception_ptr(std::out_of_range("index 7")));
    EXPECT_EQ(Kind::AbortRetryIgnore, other.kind);
    EXPECT_EQ(String(L"Unhandled exception"), other.caption);
    EXPECT_TRUE(other.text.StartsWith(L"An exception occurred:\r\nindex 7\r\n\r\nType:\r\nstd::out_of_range\r\n"));

    EXPECT_EQ(Kind::Rethrow, DescribeInitException(std::make_exception_ptr(std::bad_alloc())).kind);
    EXPECT_EQ(Kind::Rethrow, DescribeInitException(std::make_exception_ptr(42)).kind);
}

TEST(App, SettingsAreReadThroughTheApplication)
{
    ScopedTestApp app;
    EXPECT_TRUE(orvo::ReadAppSettingBool(L"updates/enabled"));
    app->store.setValueForKey(L"updates/enabled", orvo::Variant(false));
    EXPECT_FALSE(orvo::ReadAppSettingBool(L"updates/enabled"));
}

TEST(App, SettingsChangeReachesChildrenBeforeTheirParentsAndTheTopWindowLast)
{
    ScopedTestApp app;
    auto* top = new wxFrame(nullptr, wxID_ANY, "top");
    app->SetTopWindow(top);
    auto* outer = new wxPanel(top, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "outer");
    auto* inner = new wxPanel(outer, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "inner");
    std::vector<wxString> order;
    for (wxWindow* w : {static_cast<wxWindow*>(top), static_cast<wxWindow*>(outer), static_cast<wxWindow*>(inner)})
        w->Bind(orvo::gui::wx::ORVO_EVT_SETTINGS_CHANGED,
                [&order, w](orvo::gui::wx::SettingsChangedEvent&) { order.push_back(w->GetName()); });
    orvo::gui::wx::SettingsChangedEvent::broadcastDeferred();
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(pumpUntil([&] { return order.size() >= 3; }));
    EXPECT_EQ((std::vector<wxString>{"inner", "outer", top->GetName()}), order);
    app->SetTopWindow(nullptr);
    top->Destroy();
    pumpPending();
}

} // namespace
