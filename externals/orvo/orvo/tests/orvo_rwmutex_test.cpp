#include "orvo/orvo_rwmutex.h"

#include "orvo/platform/thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

TEST(RwMutex, RefusesRecursionInEitherModeWithTheThreadId)
{
    orvo::RwMutex mutex;
    const std::uint32_t self = orvo::platform::currentThreadId();
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", self);
    const std::string expected = std::string("Recursive lock of RwMutex in thread 0x") + hex;

    struct Case
    {
        const char* name;
        bool holdWrite;
        bool tryWrite;
    };
    for (const Case c : {Case{"read then read", false, false}, Case{"read then write", false, true},
                         Case{"write then read", true, false}, Case{"write then write", true, true}}) {
        SCOPED_TRACE(c.name);
        if (c.holdWrite)
            mutex.lockWrite();
        else
            mutex.lockRead();
        try {
            if (c.tryWrite)
                mutex.lockWrite();
            else
                mutex.lockRead();
            ADD_FAILURE() << "no exception";
        } catch (const orvo::RwMutexRecursiveLockException& e) {
            EXPECT_EQ(std::string(e.message().utf8_str()), expected);
        }
        if (c.holdWrite) {
            EXPECT_EQ(mutex.writerOwner(), self);
            mutex.unlockWrite();
        } else {
            mutex.unlockRead();
        }
        EXPECT_EQ(mutex.writerOwner(), 0u);
    }
}

TEST(RwMutex, AdmitsAllThirtyTwoReadersAtOnce)
{
    orvo::RwMutex mutex;
    std::mutex m;
    std::condition_variable cv;
    int inside = 0;
    bool release = false;
    std::vector<std::thread> readers;
    for (int i = 0; i < orvo::RwMutex::Slots; ++i) {
        readers.emplace_back([&] {
            orvo::RwMutex::ReadGuard guard(mutex);
            std::unique_lock lock(m);
            ++inside;
            cv.notify_all();
            cv.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
        });
    }
    {
        std::unique_lock lock(m);
        EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return inside == orvo::RwMutex::Slots; }));
        release = true;
        cv.notify_all();
    }
    for (auto& t : readers)
        t.join();
    orvo::RwMutex::WriteGuard guard(mutex); // every share was returned
}

TEST(RwMutex, WritersExcludeReadersAndUpgradedReaders)
{
    orvo::RwMutex mutex;
    long a = 0, b = 0; // written together under the write lock
    std::atomic<int> torn{0};
    auto work = [&](int kind) {
        for (int i = 0; i < 2000; ++i) {
            if (kind == 0) {
                orvo::RwMutex::WriteGuard guard(mutex);
                ++a;
                ++b;
            } else if (kind == 1) {
                orvo::RwMutex::UpgradableReadGuard guard(mutex);
                guard.upgrade();
                EXPECT_TRUE(guard.isUpgraded());
                ++a;
                ++b;
            } else {
                orvo::RwMutex::ReadGuard guard(mutex);
                if (a != b)
                    ++torn;
            }
        }
    };
    std::vector<std::thread> threads;
    for (int k : {0, 1, 2, 2, 0, 2})
        threads.emplace_back(work, k);
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(a, 6000);
    EXPECT_EQ(b, 6000);
    EXPECT_EQ(torn, 0);
}

} // namespace
