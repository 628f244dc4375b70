#pragma once
// Base of every worker thread: owns one operating-system thread running run(), logs an
// exception that escapes run, and stops and joins in a fixed order.

#include <atomic>
#include <memory>
#include <thread>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_string.h"

namespace orvo {

/// Names the calling thread for debuggers (worker threads call it first thing in run).
void setThreadName(const String& name);

class Thread : public GuardedObject
{
public:
    Thread();
    /// Stops and joins. It runs after the derived destructors, so a derived thread whose run
    /// uses its own members calls stop() in its own destructor.
    ~Thread() override;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    /// Starts a new thread running run(); a running one is stopped and joined first.
    virtual void start();
    /// Clears the running flag, calls requestStop, then joins.
    void stop();
    /// Waits for the thread to finish (when there is one) and clears the running flag.
    void join();

    bool isRunning() const
    {
        return m_running.load(std::memory_order_relaxed);
    }
    bool hasThread() const
    {
        return m_thread != nullptr;
    }

    /// Wakes the loop of run; nothing in the base.
    virtual void requestStop();

protected:
    /// The body of the thread; leave it when isRunning() turns false.
    virtual void run() = 0;

private:
    static void threadProc(Thread* self);

    std::unique_ptr<std::thread> m_thread;
    std::atomic<bool> m_running{false};
};

} // namespace orvo
