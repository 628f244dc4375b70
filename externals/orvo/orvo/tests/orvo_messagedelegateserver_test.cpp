#include "orvo/orvo_messagedelegateserver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "orvo/orvo_exception.h"
#include "orvo_test_eventloop.h"

namespace {

using namespace std::chrono_literals;
using orvo::MessageDelegateServer;

class MessageDelegateServerTest : public orvo::test::EventLoopTest
{
protected:
    MessageDelegateServer& server = MessageDelegateServer::instance();
};

// Counts live instances so tests can see deletion.
struct Tracked
{
    explicit Tracked(std::atomic<int>* live) : live(live)
    {
        ++*live;
    }
    Tracked(const Tracked& o) : live(o.live)
    {
        ++*live;
    }
    ~Tracked()
    {
        --*live;
    }
    std::atomic<int>* live;
};

TEST_F(MessageDelegateServerTest, PostFromGuiThreadRunsLaterFromTheLoop)
{
    ASSERT_TRUE(MessageDelegateServer::isGuiThread());
    std::atomic<int> live{0};
    bool ran = false;
    EXPECT_TRUE(server.post(orvo::makeMessageDelegate([&ran, t = Tracked(&live)] { ran = true; })));
    EXPECT_FALSE(ran);
    EXPECT_EQ(1, live.load());
    EXPECT_TRUE(runLoopUntil([&] { return ran; }));
    EXPECT_EQ(0, live.load());
}

TEST_F(MessageDelegateServerTest, SendFromGuiThreadRunsAtOnce)
{
    int got = 0;
    EXPECT_TRUE(server.send(orvo::makeMessageDelegate([&got](int a, int b) { got = a * b; }, 6, 7)));
    EXPECT_EQ(42, got);
    EXPECT_EQ(0u, server.pendingCount());
}

TEST_F(MessageDelegateServerTest, WorkerDelegatesRunOnGuiThreadInOrder)
{
    const auto gui = std::this_thread::get_id();
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::atomic<bool> sendReturned{false};
    bool sendSawInvoke = false;
    std::thread worker([&] {
        for (int i = 0; i < 5; ++i)
            server.post(orvo::makeMessageDelegate([&, i] {
                order.push_back(i);
                threads.push_back(std::this_thread::get_id());
            }));
        const bool ok = server.send(orvo::makeMessageDelegate([&] { order.push_back(5); }));
        sendSawInvoke = ok && order.size() == 6;
        sendReturned = true;
    });
    EXPECT_TRUE(runLoopUntil([&] { return sendReturned.load(); }));
    worker.join();
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5}), order);
    EXPECT_TRUE(sendSawInvoke);
    for (auto id : threads)
        EXPECT_EQ(gui, id);
}

TEST_F(MessageDelegateServerTest, SendTimesOutWhileGuiThreadIsBusyAndIsWithdrawn)
{
    drainEvents();
    std::atomic<int> live{0};
    bool ran = false;
    auto result = std::async(std::launch::async, [&] {
        return server.send(orvo::makeMessageDelegate([&ran, t = Tracked(&live)] { ran = true; }), 20ms);
    });
    EXPECT_FALSE(result.get()); // this thread processes no events meanwhile
    EXPECT_EQ(0, live.load());  // withdrawn and deleted without running
    drainEvents();
    EXPECT_FALSE(ran);

    auto thrown = std::async(std::launch::async, [] {
        try
        {
            orvo::sendDelegate([] {}, 10ms);
        }
        catch (const orvo::SendDelegateFailure& e)
        {
            return std::string(e.what());
        }
        return std::string();
    });
    EXPECT_EQ(0u, thrown.get().rfind("SendDelegateFailure: ", 0));
    drainEvents();

    // The waiter is reused: a stale event of the timed-out send must not complete this one.
    std::atomic<bool> done{false};
    bool ok = false;
    std::thread worker([&] {
        ok = server.send(orvo::makeMessageDelegate([] {}));
        done = true;
    });
    EXPECT_TRUE(runLoopUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(ok);
}

TEST_F(MessageDelegateServerTest, ConcurrentSendsEachWaitForTheirOwnRequest)
{
    constexpr int kWorkers = 4;
    constexpr int kSends = 25;
    int runs = 0; // touched only on the GUI thread
    std::atomic<int> succeeded{0};
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&] {
            for (int i = 0; i < kSends; ++i)
            {
                bool ran = false;
                if (server.send(orvo::makeMessageDelegate([&] {
                        ++runs;
                        ran = true;
                    })) && ran)
                    ++succeeded;
            }
            ++finished;
        });
    EXPECT_TRUE(runLoopUntil([&] { return finished.load() == kWorkers; }));
    for (auto& t : workers)
        t.join();
    EXPECT_EQ(kWorkers * kSends, succeeded.load());
    EXPECT_EQ(kWorkers * kSends, runs);
}

TEST_F(MessageDelegateServerTest, SameDelegateTwiceIsCorruption)
{
    MessageDelegateServer local;
    auto* d = orvo::makeMessageDelegate([] {});
    EXPECT_TRUE(local.post(d));
    try
    {
        local.post(d);
        FAIL() << "no exception";
    }
    catch (const orvo::MessageDelegateServerCorruptedException& e)
    {
        EXPECT_EQ(orvo::String("Message delegate server has been corrupted"), e.message());
    }
    EXPECT_EQ(1u, local.pendingCount());
}

TEST_F(MessageDelegateServerTest, DestroyedServerDeletesPendingUnrun)
{
    std::atomic<int> live{0};
    bool ran = false;
    {
        MessageDelegateServer local;
        local.post(orvo::makeMessageDelegate([&ran, t = Tracked(&live)] { ran = true; }));
        EXPECT_EQ(1, live.load());
    }
    EXPECT_EQ(0, live.load());
    drainEvents();
    EXPECT_FALSE(ran);
}

struct Holder
{
    orvo::Signal<int, std::string> changed;
};

TEST_F(MessageDelegateServerTest, PostSignalEmitsCopiesOnGuiThreadUnlessSignalGone)
{
    Holder kept;
    std::string got;
    kept.changed.connect([&](int n, const std::string& s) { got = s + std::to_string(n); });
    auto gone = std::make_unique<Holder>();
    bool goneCalled = false;
    gone->changed.connect([&] { goneCalled = true; });

    std::thread worker([&] {
        std::string text = "n=";
        orvo::postSignal(kept.changed, 3, text);
        orvo::postSignal(gone->changed, 1, text);
        text = "changed";
    });
    worker.join();
    gone.reset();
    EXPECT_TRUE(runLoopUntil([&] { return !got.empty() && server.pendingCount() == 0; }));
    EXPECT_EQ("n=3", got);
    EXPECT_FALSE(goneCalled);
}

} // namespace
