#pragma once
// A progress from 0 to 1 over a duration, driven by the shared animation timer while it runs,
// optionally followed by another animation.

#include <chrono>
#include <cstdint>
#include <functional>

#include "orvo/orvo_guardedobject.h"

namespace orvo::gui::wx {

class AnimTimer;

class Animation : public RefCountedGuardedObject
{
public:
    Animation();
    ~Animation() override;
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    /// Nothing while running (the start time stays).
    void start();
    void stop();
    bool isRunning() const;
    /// One frame: the progress is the elapsed share of the duration, 1 at the end.
    virtual void tick();

    std::int64_t duration = 0;
    double progress = 0.0;
    std::function<void(double)> onProgress;
    GuardedPtr<Animation> next;

private:
    std::int64_t now() const;

    RefCountedGuardedPtr<AnimTimer> m_timer;
    std::int64_t m_startTime = 0;
};

} // namespace orvo::gui::wx
