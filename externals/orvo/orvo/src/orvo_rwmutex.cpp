#include "orvo/orvo_rwmutex.h"

#include "orvo/orvo_stringarg.h"
#include "orvo/platform/thread.h"

namespace orvo {

RwMutexRecursiveLockException::RwMutexRecursiveLockException(std::uint32_t threadId)
    : Exception(String("Recursive lock of RwMutex in thread 0x%0").argHex8(threadId))
{
}

RwMutex::RwMutex()
{
    for (auto& slot : m_slots)
        slot.store(0, std::memory_order_relaxed);
}

void RwMutex::refuseRecursion(std::uint32_t self) const
{
    for (const auto& slot : m_slots) {
        if (slot.load(std::memory_order_acquire) == self)
            throw RwMutexRecursiveLockException(self);
    }
}

void RwMutex::claimSlot(std::uint32_t self)
{
    // A semaphore unit guarantees a free slot; another claimer may win it first, so go round.
    for (;;) {
        for (auto& slot : m_slots) {
            std::uint32_t expected = 0;
            if (slot.compare_exchange_strong(expected, self, std::memory_order_acq_rel))
                return;
        }
    }
}

void RwMutex::clearSlot(std::uint32_t self)
{
    for (auto& slot : m_slots) {
        std::uint32_t expected = self;
        if (slot.compare_exchange_strong(expected, 0, std::memory_order_acq_rel))
            return;
    }
}

void RwMutex::acquireAll()
{
    for (int i = 0; i < Slots; ++i)
        m_readers.acquire();
}

void RwMutex::lockRead()
{
    const std::uint32_t self = platform::currentThreadId();
    refuseRecursion(self);
    m_readers.acquire();
    claimSlot(self);
}

void RwMutex::unlockRead()
{
    clearSlot(platform::currentThreadId());
    m_readers.release();
}

void RwMutex::lockWrite()
{
    const std::uint32_t self = platform::currentThreadId();
    refuseRecursion(self);
    m_writer.enter();
    acquireAll();
    claimSlot(self);
}

void RwMutex::unlockWrite()
{
    clearSlot(platform::currentThreadId());
    m_readers.release(Slots);
    m_writer.leave();
}

RwMutex::UpgradableReadGuard::~UpgradableReadGuard()
{
    if (m_upgraded)
        m_mutex.unlockWrite();
    else
        m_mutex.unlockRead();
}

void RwMutex::UpgradableReadGuard::upgrade()
{
    if (m_upgraded)
        return;
    const std::uint32_t self = platform::currentThreadId();
    m_mutex.clearSlot(self);
    m_mutex.m_readers.release();
    m_mutex.m_writer.enter();
    m_mutex.acquireAll();
    m_mutex.claimSlot(self);
    m_upgraded = true;
}

} // namespace orvo
