#include "orvo/orvo_signalchannel.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>

#include "orvo_test_eventloop.h"

namespace {

class SignalChannelTest : public orvo::test::EventLoopTest
{
protected:
    orvo::SignalChannel channel;
};

TEST_F(SignalChannelTest, DuplicatesAndUniquePosts)
{
    orvo::Signal<> a;
    orvo::Signal<> b;
    int aCalls = 0;
    int bCalls = 0;
    a.connect([&] { ++aCalls; });
    b.connect([&] { ++bCalls; });
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NE(0, channel.postSignal(a));
            EXPECT_NE(0, channel.postSignalUnique(b));
        }
    });
    worker.join();
    EXPECT_EQ(4u, channel.pendingCount());
    EXPECT_TRUE(runLoopUntil([&] { return channel.pendingCount() == 0 && aCalls == 3; }));
    drainEvents();
    EXPECT_EQ(3, aCalls);
    EXPECT_EQ(1, bCalls);
}

TEST_F(SignalChannelTest, DestroyedSignalIsSkipped)
{
    auto gone = std::make_unique<orvo::Signal<>>();
    bool called = false;
    gone->connect([&] { called = true; });
    orvo::Signal<> kept;
    bool keptCalled = false;
    kept.connect([&] { keptCalled = true; });
    channel.postSignal(*gone);
    channel.postSignal(kept);
    gone.reset();
    EXPECT_TRUE(runLoopUntil([&] { return keptCalled; }));
    EXPECT_FALSE(called);
}

TEST_F(SignalChannelTest, PostFromSlotWaitsForItsOwnNotification)
{
    orvo::Signal<> s;
    int calls = 0;
    int callsWhenRepostDelivered = -1;
    s.connect([&] {
        if (++calls == 1)
            channel.postSignal(s);
    });
    orvo::Signal<> probe;
    probe.connect([&] { callsWhenRepostDelivered = calls; });
    channel.postSignal(s);
    channel.postSignal(probe);
    EXPECT_TRUE(runLoopUntil([&] { return calls == 2; }));
    EXPECT_EQ(1, callsWhenRepostDelivered); // the re-post came after the whole first pass
}

TEST_F(SignalChannelTest, ThrowingSlotLeavesRestQueuedUntilNextPost)
{
    orvo::Signal<> bad;
    orvo::Signal<> good;
    int goodCalls = 0;
    bad.connect([] { throw std::runtime_error("slot"); });
    good.connect([&] { ++goodCalls; });
    channel.postSignal(bad);
    channel.postSignal(good);
    // Deliver by hand so the exception reaches the test instead of the toolkit.
    EXPECT_THROW(
        {
            for (int i = 0; i < 100 && goodCalls == 0; ++i)
                drainEvents();
        },
        std::runtime_error);
    drainEvents();
    EXPECT_EQ(0, goodCalls);
    orvo::Signal<> trigger;
    channel.postSignal(trigger);
    EXPECT_TRUE(runLoopUntil([&] { return goodCalls == 1; }));
}

TEST_F(SignalChannelTest, PostDelegateUsesTheProcessChannel)
{
    orvo::Signal<> s;
    bool called = false;
    s.connect([&] { called = true; });
    std::thread worker([&] { orvo::postDelegate(s); });
    worker.join();
    EXPECT_TRUE(runLoopUntil([&] { return called; }));
}

} // namespace
