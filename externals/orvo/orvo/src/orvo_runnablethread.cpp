#include "orvo/orvo_runnablethread.h"

namespace orvo {

RunnableThread::RunnableThread() = default;

RunnableThread::~RunnableThread()
{
    discardPending();
    stop();
    requestStop();
    {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] { return m_active.load() == 0; });
    }
    discardPending();
}

void RunnableThread::enqueue(Runnable* job)
{
    std::lock_guard lock(m_mutex);
    m_pending.push_back(job);
    m_wake.notify_all();
}

void RunnableThread::requestStop()
{
    std::lock_guard lock(m_mutex);
    m_accepting.store(0);
    m_wake.notify_all();
}

void RunnableThread::run()
{
    m_active.fetch_add(1);
    while (m_accepting.load() == 1) {
        Runnable* job = nullptr;
        {
            std::unique_lock lock(m_mutex);
            if (m_accepting.load() == 1 && m_pending.empty())
                m_wake.wait(lock);
            if (m_accepting.load() == 1 && !m_pending.empty()) {
                job = m_pending.front();
                m_inProgress.splice(m_inProgress.end(), m_pending, m_pending.begin());
            }
        }
        if (!job)
            continue;
        if (job->isCancelled())
            job->cancellation()->notifySkipped(job);
        else
            job->run();
        {
            std::lock_guard lock(m_mutex);
            m_inProgress.remove(job);
        }
        if (job->deleteAfterRun())
            delete job;
    }
    {
        std::lock_guard lock(m_mutex);
        m_active.fetch_sub(1);
        m_wake.notify_all();
    }
}

void RunnableThread::discardPending()
{
    std::list<Runnable*> discarded;
    {
        std::lock_guard lock(m_mutex);
        discarded.swap(m_pending);
    }
    for (Runnable* job : discarded) {
        if (job->deleteAfterRun())
            delete job;
    }
}

} // namespace orvo
