#include "orvo/orvo_gui_wx_animation.h"

#include "orvo/orvo_gui_wx_animtimer.h"

namespace orvo::gui::wx {

Animation::Animation() = default;

Animation::~Animation()
{
    stop();
}

std::int64_t Animation::now() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Animation::start()
{
    if (isRunning())
        return;
    m_timer = AnimTimer::acquire();
    if (AnimTimer* timer = m_timer.get())
        timer->tick.connect(this, &Animation::tick);
    m_startTime = now();
    progress = 0.0;
}

void Animation::stop()
{
    if (AnimTimer* timer = m_timer.get())
        timer->tick.disconnect(this);
    m_timer = nullptr;
}

bool Animation::isRunning() const
{
    return m_timer.get() != nullptr;
}

void Animation::tick()
{
    GuardedPtr<Animation> self(this);
    const std::int64_t elapsed = now() - m_startTime;
    if (elapsed >= duration)
    {
        progress = 1.0;
        stop();
    }
    if (onProgress)
    {
        if (isRunning())
            progress = double(elapsed) / double(duration);
        onProgress(progress);
    }
    if (!self.get())
        return;
    if (Animation* after = next.get(); after && progress == 1.0)
        after->start();
}

} // namespace orvo::gui::wx
