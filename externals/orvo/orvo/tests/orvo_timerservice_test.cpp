#include "orvo/orvo_timerservice.h"

#include "orvo/orvo_timerserviceimpl.h"
#include "orvo_fakeclock.h"
#include "orvo_test_eventloop.h"

#include <gtest/gtest.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using orvo::RefCountedGuardedPtr;
using orvo::TimerService;
using orvo::TimerSingleShot;
using orvo::test::FakeClock;

// The test thread runs the console event loop and so plays the GUI thread.
class TimerServiceTest : public orvo::test::EventLoopTest
{
protected:
    void SetUp() override
    {
        FakeClock::reset();
    }

    std::vector<int> m_fired;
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
    });
    EXPECT_TRUE(m_fired.empty());
    EXPECT_TRUE(service.isArmed());
    ASSERT_TRUE(runLoopUntil([&] { return !m_fired.empty(); }));
    EXPECT_EQ(m_fired, (std::vector<int>{1}));
    EXPECT_EQ(firedOn, std::this_thread::get_id());
    EXPECT_EQ(service.pendingCount(), 0u);
    EXPECT_FALSE(service.isArmed());

    // A slot connected after the timer fired is never called.
    timer->fired().connect([&] { m_fired.push_back(2); });
    service.scheduleIn(5)->fired().connect([&] { m_fired.push_back(3); });
    ASSERT_TRUE(runLoopUntil([&] { return m_fired.size() >= 2; }));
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
        });
    }
    EXPECT_EQ(service.nextDue(), 10u);
    EXPECT_EQ(service.impl().timer().GetInterval(), 10);
    FakeClock::tick = 10;
    ASSERT_TRUE(runLoopUntil([&] { return m_fired.size() == 3; }));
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
    FakeClock::tick = 1000;
    ASSERT_TRUE(runLoopUntil([&] { return m_fired.size() == 3; }));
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
    bool sentinel = false;
    service.scheduleIn(2)->fired().connect([&] { sentinel = true; });
    ASSERT_TRUE(runLoopUntil([&] { return sentinel; }));
    EXPECT_EQ(m_fired, (std::vector<int>{2}));
}

} // namespace
