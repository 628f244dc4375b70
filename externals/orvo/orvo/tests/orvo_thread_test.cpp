#include "orvo/orvo_thread.h"

#include "orvo/orvo_logging.h"
#include "orvo_testevent.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using orvo::test::Event;

// Loops until the running flag clears; requestStop wakes it.
class LoopThread : public orvo::Thread
{
public:
    ~LoopThread() override
    {
        stop();
    }

    std::vector<std::thread::id> runs;
    std::vector<int> endedBefore; // runs that had returned when each run began
    std::atomic<int> ended{0};
    std::atomic<int> stopRequests{0};
    Event started[2]; // one per run
    std::string name;

    void requestStop() override
    {
        ++stopRequests;
        std::lock_guard lock(m_mutex);
        m_cv.notify_all();
    }

protected:
    void run() override
    {
        orvo::setThreadName("OrvoComms Thread");
        char buffer[32] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        name = buffer;
        const std::size_t n = runs.size();
        runs.push_back(std::this_thread::get_id());
        endedBefore.push_back(ended);
        started[n].set();
        std::unique_lock lock(m_mutex);
        while (isRunning())
            m_cv.wait(lock);
        ++ended;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
};

TEST(Thread, StartRunsUntilStopRequestsTheEndAndJoins)
{
    LoopThread t;
    t.stop(); // never started: returns at once
    EXPECT_FALSE(t.hasThread());
    EXPECT_EQ(t.stopRequests, 1);

    t.start();
    EXPECT_TRUE(t.isRunning());
    ASSERT_TRUE(t.started[0].wait());
    EXPECT_EQ(t.name, "OrvoComms Threa");

    t.stop();
    EXPECT_FALSE(t.isRunning());
    EXPECT_FALSE(t.hasThread());
    EXPECT_EQ(t.stopRequests, 2);
    ASSERT_EQ(t.runs.size(), 1u);
    EXPECT_NE(t.runs[0], std::this_thread::get_id());
}

TEST(Thread, StartWhileRunningStopsAndJoinsBeforeStartingANewThread)
{
    LoopThread t;
    t.start();
    ASSERT_TRUE(t.started[0].wait());

    t.start();
    EXPECT_EQ(t.stopRequests, 1);
    ASSERT_TRUE(t.started[1].wait());
    ASSERT_EQ(t.runs.size(), 2u);
    EXPECT_EQ(t.endedBefore, (std::vector<int>{0, 1}));
    EXPECT_TRUE(t.isRunning());
}

// Ignores requestStop: returns only when the gate opens. It has no members of its own, so the
// base destructor may join it.
struct StubbornState
{
    Event gate, entered;
    std::atomic<bool> finished{false};
};
StubbornState* g_stubborn = nullptr;

class StubbornThread : public orvo::Thread
{
protected:
    void run() override
    {
        g_stubborn->entered.set();
        g_stubborn->gate.wait();
        g_stubborn->finished = true;
    }
};

TEST(Thread, DestructorWaitsForARunThatIgnoresTheStopRequest)
{
    StubbornState state;
    g_stubborn = &state;
    auto t = std::make_unique<StubbornThread>();
    t->start();
    ASSERT_TRUE(state.entered.wait());
    std::thread opener([&] { state.gate.set(); });
    t.reset();
    EXPECT_TRUE(state.finished);
    opener.join();
    g_stubborn = nullptr;
}

class ThrowingThread : public orvo::Thread
{
protected:
    void run() override
    {
        throw std::runtime_error("ECU link lost");
    }
};

struct StderrPolicy : orvo::logging::LoggerPolicy
{
    void write(const std::string& line) override
    {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    void flush() override
    {
        std::fflush(stderr);
    }
};

TEST(ThreadDeathTest, ExceptionEscapingRunIsLoggedAndEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            orvo::logging::Logger::install(
                std::make_unique<orvo::logging::Logger>(std::make_unique<StderrPolicy>()));
            ThrowingThread t;
            t.start();
            t.join();
        },
        "<Error> :Unhandled thread exception:ECU link lost");
}

} // namespace
