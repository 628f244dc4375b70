#include "orvo/platform/thread.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <string>
#include <thread>

namespace {

using namespace orvo::platform;

TEST(PlatformThread, IdsDifferBetweenThreadsAndNamesAreCutToTheKernelLimit)
{
    const std::uint32_t mine = currentThreadId();
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(currentThreadId(), mine);

    std::uint32_t other = 0;
    std::string name;
    std::thread worker([&] {
        other = currentThreadId();
        setCurrentThreadName("EcuSimulation Thread");
        char buffer[32] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        name = buffer;
    });
    worker.join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, mine);
    EXPECT_EQ(name, "EcuSimulation T");
}

} // namespace
