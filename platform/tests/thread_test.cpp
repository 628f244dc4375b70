#include "orvo/platform/thread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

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

namespace {

TEST(PlatformThread, ForkedChildSeesItsOwnId)
{
    const std::uint32_t parent = orvo::platform::currentThreadId();
    const pid_t child = fork();
    if (child == 0)
        _exit(orvo::platform::currentThreadId() == std::uint32_t(getpid()) ? 0 : 1);
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(orvo::platform::currentThreadId(), parent);
}

} // namespace
