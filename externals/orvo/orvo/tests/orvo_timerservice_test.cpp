#include "orvo/orvo_timerservice.h"

#include "orvo/orvo_timerserviceimpl.h"
#include "orvo_fakeclock.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using orvo::RefCountedGuardedPtr;
using orvo::TimerService;
using orvo::TimerSingleShot;
using orvo::test::FakeClock;

// A console application with an event loop that runs until quit() or a bound of 10 s.
class TimerServiceTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_init = new wxInitializer();
        ASSERT_TRUE(s_init->IsOk());
    }
    static void TearDownTestSuite()
    {
        delete s_init;
        s_init = nullptr;
    }
    void SetUp() override
    {
        FakeClock::reset();
    }

    /// Runs the event loop; false when the bound ended it.
    bool runLoop()
    {
        std::unique_ptr<wxEventLoopBase> loop(wxTheApp->GetTraits()->CreateEventLoop());
        wxEventLoopActivator activate(loop.get());
        m_loop = loop.get();
        bool bounded = false;
        wxEvtHandler boundHandler;
        wxTimer bound(&boundHandler);
        boundHandler.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            bounded = true;
            m_loop->Exit();
        });
        bound.StartOnce(10000);
        loop->Run();
        m_loop = nullptr;
        return !bounded;
    }
    void quit()
    {
        if (m_loop)
            m_loop->Exit();
    }

    std::vector<int> m_fired;

private:
    static inline wxInitializer* s_init = nullptr;
    wxEventLoopBase* m_loop = nullptr;
};

TEST_F(TimerServiceTest, FiresOnTheGuiThreadOnceAndNotDuringSchedule)
{
    TimerService& service = TimerService::instance();
    EXPECT_EQ(&service, &TimerService::instance());
    std::thread::id firedOn;
    RefCountedGuardedPtr<TimerSingleShot> timer = service.scheduleIn(0);
    timer->fired().connect([&] {
        firedOn = std::this_thread::get_id();
        m_fired.push_back(1);
        quit();
    });
    EXPECT_TRUE(m_fired.empty());
    EXPECT_TRUE(service.isArmed());
    ASSERT_TRUE(runLoop());
    EXPECT_EQ(m_fired, (std::vector<int>{1}));
    EXPECT_EQ(firedOn, std::this_thread::get_id());
    EXPECT_EQ(service.pendingCount(), 0u);
    EXPECT_FALSE(service.isArmed());

    // A slot connected after the timer fired is never called.
    timer->fired().connect([&] { m_fired.push_back(2); });
    service.scheduleIn(5)->fired().connect([&] {
        m_fired.push_back(3);
        quit();
    });
    ASSERT_TRUE(runLoop());
    EXPECT_EQ(m_fired, (std::vector<int>{1, 3}));
    EXPECT_EQ(service.pendingCount(), 0u);
}

TEST_F(TimerServiceTest, FiresInDueOrderAndRearmsForTheEarliest)
{
    TimerService service(FakeClock::source());
    std::vector<RefCountedGuardedPtr<TimerSingleShot>> timers;
    for (std::uint32_t delay : {30u, 10u, 20u}) {
        timers.push_back(service.scheduleIn(delay));
        timers.back()->fired().connect([this, delay, &service] {
            m_fired.push_back(int(delay));
            // Move the clock so that each pass finds exactly the next timer due.
            FakeClock::tick = delay == 10 ? 25 : 1000;
            if (delay == 20) {
                EXPECT_EQ(service.nextDue(), 20u); // armed for the earliest left, 20
            }
            if (delay == 30)
                quit();
        });
    }
    EXPECT_EQ(service.nextDue(), 10u);
    EXPECT_EQ(service.impl().timer().GetInterval(), 10);
    FakeClock::tick = 10;
    ASSERT_TRUE(runLoop());
    EXPECT_EQ(m_fired, (std::vector<int>{10, 20, 30}));
    EXPECT_FALSE(service.isArmed());
}

TEST_F(TimerServiceTest, TimersDueInOnePassFireInTheOrderTheyWereScheduled)
{
    TimerService service(FakeClock::source());
    std::vector<RefCountedGuardedPtr<TimerSingleShot>> timers;
    for (std::uint32_t delay : {30u, 10u, 20u}) {
        timers.push_back(service.scheduleIn(delay));
        timers.back()->fired().connect([this, delay] { m_fired.push_back(int(delay)); });
    }
    service.scheduleIn(40)->fired().connect([this] { quit(); });
    FakeClock::tick = 1000;
    ASSERT_TRUE(runLoop());
    EXPECT_EQ(m_fired, (std::vector<int>{30, 10, 20}));
}

TEST_F(TimerServiceTest, SchedulingALaterTimerKeepsTheArmedOne)
{
    TimerService service(FakeClock::source());
    FakeClock::tick = 500;
    auto first = service.scheduleIn(100);
    EXPECT_EQ(service.nextDue(), 600u);
    auto later = service.schedule(900);
    EXPECT_EQ(service.nextDue(), 600u);
    EXPECT_EQ(service.impl().timer().GetInterval(), 100);
    auto sooner = service.scheduleIn(40);
    EXPECT_EQ(service.nextDue(), 540u);
    EXPECT_EQ(service.impl().timer().GetInterval(), 40);
    auto past = service.schedule(10);
    EXPECT_EQ(service.nextDue(), 10u);
    EXPECT_EQ(service.impl().timer().GetInterval(), 0);
    EXPECT_EQ(service.pendingCount(), 4u);
}

TEST_F(TimerServiceTest, DisconnectedSlotsAndDeadReceiversAreNotCalled)
{
    struct Receiver : orvo::GuardedObject
    {
        void onFired()
        {
            ++calls;
        }
        int calls = 0;
    };
    TimerService& service = TimerService::instance();
    auto timer = service.scheduleIn(1);
    auto connection = timer->fired().connect([this] { m_fired.push_back(1); });
    auto receiver = std::make_unique<Receiver>();
    timer->fired().connect(receiver.get(), &Receiver::onFired);
    timer->fired().connect([this] { m_fired.push_back(2); });
    timer->fired().disconnect(connection);
    receiver.reset();
    timer.reset(); // dropping the caller's reference cancels nothing by itself
    service.scheduleIn(2)->fired().connect([this] { quit(); });
    ASSERT_TRUE(runLoop());
    EXPECT_EQ(m_fired, (std::vector<int>{2}));
}

} // namespace
