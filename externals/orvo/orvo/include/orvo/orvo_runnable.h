#pragma once
// A job for a RunnableThread, and the cancellation a job may carry.

#include <atomic>
#include <cstdint>

#include "orvo/orvo_rcobject.h"

namespace orvo {

class Runnable;

class Cancellation : public RCObject
{
public:
    Cancellation() = default;
    ~Cancellation() override;

    virtual bool isCancelled() const;
    virtual void cancel();
    /// Called by the queue when it skips the cancelled job instead of running it.
    virtual void notifySkipped(Runnable* job);

private:
    std::atomic<std::uint32_t> m_flag{0};
};

class Runnable
{
public:
    explicit Runnable(bool deleteAfterRun = false, RCPtr<Cancellation> cancellation = {})
        : m_deleteAfterRun(deleteAfterRun), m_cancellation(std::move(cancellation))
    {
    }
    virtual ~Runnable();
    Runnable(const Runnable&) = delete;
    Runnable& operator=(const Runnable&) = delete;

    virtual void run() = 0;

    /// When set, the queue deletes the job after running it, and when it discards it unrun.
    bool deleteAfterRun() const
    {
        return m_deleteAfterRun;
    }
    void setDeleteAfterRun(bool value)
    {
        m_deleteAfterRun = value;
    }
    /// Null when the job cannot be cancelled.
    const RCPtr<Cancellation>& cancellation() const
    {
        return m_cancellation;
    }
    void setCancellation(RCPtr<Cancellation> cancellation)
    {
        m_cancellation = std::move(cancellation);
    }
    /// True when the job has a cancellation and it was cancelled.
    bool isCancelled() const
    {
        return m_cancellation && m_cancellation->isCancelled();
    }

private:
    bool m_deleteAfterRun;
    RCPtr<Cancellation> m_cancellation;
};

} // namespace orvo
