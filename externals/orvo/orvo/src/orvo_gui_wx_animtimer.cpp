#include "orvo/orvo_gui_wx_animtimer.h"

#include "orvo/orvo_signalchannel.h"

#include <wx/app.h>
#include <wx/evtloop.h>

#include <cstdlib>

namespace orvo::gui::wx {

namespace {

int g_rate = 24;

RefCountedGuardedPtr<AnimTimer>& mainHolder()
{
    static RefCountedGuardedPtr<AnimTimer> holder;
    return holder;
}

RefCountedGuardedPtr<AnimTimer>& fastHolder()
{
    static RefCountedGuardedPtr<AnimTimer> holder;
    return holder;
}

// The toolkit keeps "asked to exit" protected; a loop that is ending still reports itself active.
struct LoopState : wxEventLoopBase
{
    static bool isExiting(const wxEventLoopBase* loop)
    {
        return loop->*(&LoopState::m_shouldExit);
    }
};

constexpr std::chrono::milliseconds kAckLimit{10000};

} // namespace

AnimTimerThread::AnimTimerThread()
{
    m_tickSignal.connect(this, &AnimTimerThread::onTick);
}

AnimTimerThread::~AnimTimerThread()
{
    stop();
}

void AnimTimerThread::requestStop()
{
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
        m_ack = true;
    }
    m_wake.notify_all();
}

void AnimTimerThread::setCallback(Callback callback, void* context)
{
    m_callback = callback;
    m_callbackContext = context;
    setAck();
}

void AnimTimerThread::setPeriodMs(int ms)
{
    setPeriodMicroseconds(std::uint64_t(std::uint32_t(ms)) * 1000);
}

void AnimTimerThread::setPeriodMicroseconds(std::uint64_t us)
{
    {
        std::lock_guard lock(m_lock);
        const auto units = std::int64_t(us * 10);
        m_period = units > 0 ? -units : units;
    }
    setAck();
}

std::int64_t AnimTimerThread::period() const
{
    std::lock_guard lock(m_lock);
    return m_period;
}

std::int64_t AnimTimerThread::sleepMsOf(std::int64_t period)
{
    const std::int64_t ms = std::llabs(period) / 10000;
    return ms == 0 ? 1 : ms;
}

void AnimTimerThread::run()
{
    setThreadName(L"AnimTimer Thread");
    {
        std::lock_guard lock(m_lock);
        m_stopping = false;
    }
    while (isRunning())
    {
        const std::int64_t sleepMs = sleepMsOf(period());
        resetAck();
        SignalChannel::instance().postSignal(m_tickSignal);
        waitAck(kAckLimit);
        sleepFor(std::chrono::milliseconds(sleepMs));
    }
}

void AnimTimerThread::onTick()
{
    GuardedPtr<AnimTimerThread> self(this);
    if (m_callback)
        m_callback(m_callbackContext);
    if (!self)
        return;
    for (int i = 0; i < 100 && wxTheApp && wxTheApp->HasPendingEvents(); ++i)
    {
        wxTheApp->ProcessPendingEvents();
        if (!self)
            return;
    }
    setAck();
}

void AnimTimerThread::setAck()
{
    {
        std::lock_guard lock(m_lock);
        m_ack = true;
    }
    m_wake.notify_all();
}

void AnimTimerThread::resetAck()
{
    std::lock_guard lock(m_lock);
    if (!m_stopping)
        m_ack = false;
}

bool AnimTimerThread::waitAck(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_lock);
    return m_wake.wait_for(lock, limit, [this] { return m_ack || m_stopping; });
}

void AnimTimerThread::sleepFor(std::chrono::milliseconds time)
{
    std::unique_lock lock(m_lock);
    m_wake.wait_for(lock, time, [this] { return m_stopping; });
}

AnimTimer::AnimTimer(int rate) : m_thread(std::make_unique<AnimTimerThread>()), m_rate(rate)
{
    m_thread->setPeriodMs(1000 / effectiveRate());
    m_thread->setCallback(&AnimTimer::onThreadTick, this);
    m_thread->start();
}

AnimTimer::~AnimTimer()
{
    m_thread->stop();
    m_thread.reset();
}

int AnimTimer::effectiveRate() const
{
    return m_rate < 0 ? g_rate : m_rate;
}

void AnimTimer::applyRate()
{
    m_thread->setPeriodMicroseconds(1000000 / effectiveRate());
}

RefCountedGuardedPtr<AnimTimer> AnimTimer::acquire()
{
    auto& holder = mainHolder();
    if (!holder)
        holder = new AnimTimer(-1);
    return holder;
}

RefCountedGuardedPtr<AnimTimer> AnimTimer::acquireFast()
{
    auto& holder = fastHolder();
    if (!holder)
        holder = new AnimTimer(60);
    return holder;
}

void AnimTimer::setRate(int ticksPerSecond)
{
    if (ticksPerSecond == 0)
        return;
    unsigned rate = static_cast<unsigned>(ticksPerSecond);
    if (rate > 1000)
        rate = 1000;
    g_rate = static_cast<int>(rate);
    if (AnimTimer* timer = mainHolder().get(); timer && timer->m_rate < 0)
        timer->applyRate();
}

int AnimTimer::rate()
{
    return g_rate;
}

void AnimTimer::stopShared()
{
    // Callers that still hold a timer keep a stopped one; the next acquire makes a new one.
    for (auto* holder : {&mainHolder(), &fastHolder()})
    {
        if (AnimTimer* timer = holder->get())
            timer->stop();
        holder->reset();
    }
}

void AnimTimer::stop()
{
    m_thread->setPeriodMs(0);
    m_thread->stop();
}

void AnimTimer::onThreadTick(void* context)
{
    static_cast<AnimTimer*>(context)->handleTick();
}

void AnimTimer::handleTick()
{
    const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (loop && LoopState::isExiting(loop))
    {
        m_thread->setPeriodMs(100);
        m_slowed = true;
        return;
    }
    if (m_slowed)
    {
        applyRate();
        m_slowed = false;
    }
    tick.emit();
}

} // namespace orvo::gui::wx
