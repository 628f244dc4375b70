#include "orvo/orvo_criticalsection.h"

#include "orvo/orvo_waitabletimer.h"
#include "orvo/platform/thread.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(CriticalSection, NestsOnItsOwnerAndIsFreeAfterTheLastLeave)
{
    orvo::CriticalSection section;
    const std::uint32_t self = orvo::platform::currentThreadId();
    {
        orvo::CriticalSection::Scope outer(section);
        section.enter();
        EXPECT_EQ(section.owner(), self);
        EXPECT_EQ(section.depth(), 2u);
        EXPECT_TRUE(section.isHeldByCurrentThread());

        bool heldSeenByOther = true;
        std::thread([&] { heldSeenByOther = section.isHeldByCurrentThread(); }).join();
        EXPECT_FALSE(heldSeenByOther);

        section.leave();
        EXPECT_EQ(section.owner(), self);
        EXPECT_EQ(section.depth(), 1u);
    }
    EXPECT_EQ(section.owner(), 0u);
    EXPECT_EQ(section.depth(), 0u);

    std::uint32_t ownerInOther = 0;
    std::thread([&] {
        orvo::CriticalSection::Scope scope(section);
        ownerInOther = section.owner();
    }).join();
    EXPECT_NE(ownerInOther, self);
    EXPECT_NE(ownerInOther, 0u);
    EXPECT_EQ(section.owner(), 0u);
}

TEST(WaitableTimer, FiresOnceForEachArming)
{
    orvo::WaitableTimer timer;
    ASSERT_TRUE(timer.isValid());
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(timer.arm(10000));
        EXPECT_TRUE(timer.wait());
    }
}

} // namespace
