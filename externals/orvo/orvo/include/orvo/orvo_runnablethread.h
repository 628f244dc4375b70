#pragma once
// A thread that runs queued jobs one after another, in arrival order.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>

#include "orvo/orvo_runnable.h"
#include "orvo/orvo_thread.h"

namespace orvo {

class RunnableThread : public Thread
{
public:
    RunnableThread();
    /// Discards the pending jobs (deleting those marked deleteAfterRun), lets a running job
    /// finish, then joins.
    ~RunnableThread() override;

    /// Queues the job and returns at once. The queue does not own it unless deleteAfterRun is set.
    void enqueue(Runnable* job);
    /// The same as enqueue.
    void post(Runnable* job)
    {
        enqueue(job);
    }
    /// Stops taking jobs and wakes the worker.
    void requestStop() override;

protected:
    void run() override;

private:
    void discardPending();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::list<Runnable*> m_pending;
    std::list<Runnable*> m_inProgress;
    std::atomic<std::int32_t> m_active{0};
    std::atomic<std::int32_t> m_accepting{1};
};

} // namespace orvo
