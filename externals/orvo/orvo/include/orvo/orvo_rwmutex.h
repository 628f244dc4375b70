#pragma once
// Reader/writer lock for up to 32 reader threads, without recursion in either mode: a thread
// that already holds it (read or write) gets RwMutexRecursiveLockException. There is no time-out.

#include <array>
#include <atomic>
#include <cstdint>
#include <semaphore>

#include "orvo/orvo_criticalsection.h"
#include "orvo/orvo_exception.h"

namespace orvo {

/// "Recursive lock of RwMutex in thread 0x%0" with the thread id in 8 hexadecimal digits.
class RwMutexRecursiveLockException : public Exception
{
public:
    explicit RwMutexRecursiveLockException(std::uint32_t threadId);
};

class RwMutex
{
public:
    static constexpr int Slots = 32;

    RwMutex();
    RwMutex(const RwMutex&) = delete;
    RwMutex& operator=(const RwMutex&) = delete;

    void lockRead();
    void unlockRead();
    void lockWrite();
    void unlockWrite();

    /// Thread id holding the write lock, 0 when none.
    std::uint32_t writerOwner() const
    {
        return m_writer.owner();
    }

    class ReadGuard
    {
    public:
        explicit ReadGuard(RwMutex& mutex) : m_mutex(mutex)
        {
            m_mutex.lockRead();
        }
        ~ReadGuard()
        {
            m_mutex.unlockRead();
        }
        ReadGuard(const ReadGuard&) = delete;
        ReadGuard& operator=(const ReadGuard&) = delete;

    private:
        RwMutex& m_mutex;
    };

    class WriteGuard
    {
    public:
        explicit WriteGuard(RwMutex& mutex) : m_mutex(mutex)
        {
            m_mutex.lockWrite();
        }
        ~WriteGuard()
        {
            m_mutex.unlockWrite();
        }
        WriteGuard(const WriteGuard&) = delete;
        WriteGuard& operator=(const WriteGuard&) = delete;

    private:
        RwMutex& m_mutex;
    };

    /// A read lock that can become the write lock. Upgrading gives up the read share first, so
    /// another writer may run in between: check the guarded state again after upgrade().
    class UpgradableReadGuard
    {
    public:
        explicit UpgradableReadGuard(RwMutex& mutex) : m_mutex(mutex)
        {
            m_mutex.lockRead();
        }
        ~UpgradableReadGuard();
        UpgradableReadGuard(const UpgradableReadGuard&) = delete;
        UpgradableReadGuard& operator=(const UpgradableReadGuard&) = delete;

        void upgrade();
        bool isUpgraded() const
        {
            return m_upgraded;
        }

    private:
        RwMutex& m_mutex;
        bool m_upgraded = false;
    };

private:
    void refuseRecursion(std::uint32_t self) const;
    void claimSlot(std::uint32_t self);
    void clearSlot(std::uint32_t self);
    void acquireAll();

    std::counting_semaphore<Slots> m_readers{Slots};
    CriticalSection m_writer;
    std::array<std::atomic<std::uint32_t>, Slots> m_slots{};
};

} // namespace orvo
