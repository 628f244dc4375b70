#include "orvo/orvo_gui_wx_animtimer.h"

#include <gtest/gtest.h>

#include <wx/evtloop.h>

#include "orvo/orvo_signalchannel.h"
#include "orvo_test_guiapp.h"

namespace {

using orvo::gui::wx::AnimTimer;
using orvo::gui::wx::AnimTimerThread;
using orvo::test::pumpUntil;
using orvo::test::ScopedTestApp;

TEST(AnimTimer, RatesAndSleepsFollowTheRules)
{
    struct Case
    {
        const char* name;
        int set;
        int expectRate;
    };
    AnimTimer::setRate(24);
    const Case cases[] = {{"too fast", 5000, 1000}, {"negative", -5, 1000}, {"zero keeps", 0, 1000}, {"back", 24, 24}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnimTimer::setRate(c.set);
        EXPECT_EQ(c.expectRate, AnimTimer::rate());
    }
    // 1000 / 24 ms and 1,000,000 / 24 us both sleep 41 ms; 1000 per second and 0 sleep 1 ms.
    EXPECT_EQ(41, AnimTimerThread::sleepMsOf(-(1000 / 24) * 10000LL));
    EXPECT_EQ(41, AnimTimerThread::sleepMsOf(-(1000000 / 24) * 10LL));
    EXPECT_EQ(1, AnimTimerThread::sleepMsOf(-(1000 / 1000) * 10000LL));
    EXPECT_EQ(1, AnimTimerThread::sleepMsOf(0));
}

TEST(AnimTimer, SharedTimerTicksOnTheGuiThreadAndStopsWithTheApplication)
{
    ScopedTestApp app;
    AnimTimer::setRate(1000);
    auto timer = AnimTimer::acquire();
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer.get(), AnimTimer::acquire().get());
    EXPECT_NE(timer.get(), AnimTimer::acquireFast().get());
    EXPECT_EQ(60, AnimTimer::acquireFast()->effectiveRate());

    int ticks = 0;
    std::size_t mostPending = 0;
    timer->connect([&] {
        ++ticks;
        mostPending = std::max(mostPending, orvo::SignalChannel::instance().pendingCount());
    });
    EXPECT_TRUE(pumpUntil([&] { return ticks >= 10; }));
    // The worker waits for each tick to be handled before it posts the next one.
    EXPECT_EQ(0u, mostPending);
    // A new rate reaches the following timer in microseconds, as a fixed rate does.
    AnimTimer::setRate(24);
    EXPECT_EQ(-(1000000 / 24) * 10LL, timer->thread().period());
    auto fast = AnimTimer::acquireFast();
    fast->applyRate();
    EXPECT_EQ(-16666 * 10LL, fast->thread().period());

    app.reset();
    EXPECT_FALSE(timer->thread().isRunning());
    EXPECT_FALSE(timer->thread().hasThread() && timer->thread().isRunning());
}

TEST(AnimTimer, SlowsDownWhileTheActiveLoopIsExitingAndRestoresAfterwards)
{
    ScopedTestApp app;
    AnimTimer::setRate(24);
    AnimTimer timer(-1);
    timer.stop();
    int ticks = 0;
    timer.connect([&] { ++ticks; });
    // The worker may have posted a tick before it stopped: let it arrive before counting.
    wxTheApp->ProcessPendingEvents();
    wxYield();
    ticks = 0;

    wxGUIEventLoop loop;
    bool slowedInLoop = false;
    wxTheApp->CallAfter([&] {
        loop.ScheduleExit();
        timer.handleTick();
        slowedInLoop = timer.slowed();
    });
    loop.Run();
    EXPECT_TRUE(slowedInLoop);
    EXPECT_EQ(0, ticks);
    EXPECT_EQ(-100 * 10000LL, timer.thread().period());

    timer.handleTick();
    EXPECT_FALSE(timer.slowed());
    EXPECT_EQ(1, ticks);
    EXPECT_EQ(-(1000000 / 24) * 10LL, timer.thread().period());
}

TEST(AnimTimer, AReceiverDestroyedBetweenTicksIsSkipped)
{
    ScopedTestApp app;
    AnimTimer::setRate(1000);
    auto timer = AnimTimer::acquire();
    struct View : orvo::GuardedObject
    {
        void onTick()
        {
            ++ticks;
        }
        int ticks = 0;
    };
    auto view = std::make_unique<View>();
    int kept = 0;
    timer->tick.connect(view.get(), &View::onTick);
    timer->connect([&] { ++kept; });
    EXPECT_TRUE(pumpUntil([&] { return view->ticks >= 2; }));
    view.reset();
    const int before = kept;
    EXPECT_TRUE(pumpUntil([&] { return kept >= before + 3; }));
    AnimTimer::setRate(24);
}

} // namespace
