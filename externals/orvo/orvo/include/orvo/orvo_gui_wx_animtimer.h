#pragma once
// The shared animation timer that paces every live display: a worker thread posts one tick
// through the signal channel, waits until the GUI thread has handled it and sleeps one
// period, so ticks never pile up behind a busy GUI thread.

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_thread.h"

namespace orvo::gui::wx {

class AnimTimerThread : public Thread
{
public:
    using Callback = void (*)(void* context);

    AnimTimerThread();
    ~AnimTimerThread() override;

    /// Wakes a loop that waits for the acknowledgement.
    void requestStop() override;

    /// Called on the GUI thread at each tick.
    void setCallback(Callback callback, void* context);
    void setPeriodMs(int ms);
    void setPeriodMicroseconds(std::uint64_t us);
    /// In 100-nanosecond units, negated once set (a relative time).
    std::int64_t period() const;
    /// The sleep between ticks that the loop derives from the period.
    static std::int64_t sleepMsOf(std::int64_t period);

protected:
    void run() override;

private:
    void onTick();
    void setAck();
    void resetAck();
    bool waitAck(std::chrono::milliseconds limit);
    void sleepFor(std::chrono::milliseconds time);

    Callback m_callback = nullptr;
    void* m_callbackContext = nullptr;
    Signal<> m_tickSignal;
    // The acknowledgement: a manual-reset event, created set.
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_ack = true;
    bool m_stopping = false;
    std::int64_t m_period = 200000;
};

class AnimTimer : public RefCountedGuardedObject
{
public:
    /// A negative rate follows the process-wide rate.
    explicit AnimTimer(int rate);
    ~AnimTimer() override;
    AnimTimer(const AnimTimer&) = delete;
    AnimTimer& operator=(const AnimTimer&) = delete;

    /// The main shared timer at the process-wide rate; created when there is none.
    static RefCountedGuardedPtr<AnimTimer> acquire();
    /// The fast shared timer, 60 ticks per second.
    static RefCountedGuardedPtr<AnimTimer> acquireFast();
    /// 0 is ignored; other values are taken as unsigned and limited to 1000.
    static void setRate(int ticksPerSecond);
    static int rate();
    /// Stops each shared timer that still exists (the application's destructor calls it).
    static void stopShared();

    template <class... A>
    SignalConnectionTemporary connect(A&&... slot)
    {
        return tick.connect(std::forward<A>(slot)...);
    }
    void stop();

    /// Emitted on the GUI thread once per handled tick.
    Signal<> tick;

    bool slowed() const
    {
        return m_slowed;
    }
    const AnimTimerThread& thread() const
    {
        return *m_thread;
    }
    /// The configured ticks per second (the process-wide rate when it follows it).
    int effectiveRate() const;
    /// The worker's period from the configured rate, in microseconds.
    void applyRate();
    /// The GUI-thread half of a tick, run by the worker's notification: slows down while the
    /// active event loop is exiting, otherwise emits tick.
    void handleTick();

private:
    static void onThreadTick(void* context);

    std::unique_ptr<AnimTimerThread> m_thread;
    bool m_slowed = false;
    int m_rate;
};

} // namespace orvo::gui::wx
