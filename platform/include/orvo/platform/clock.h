#pragma once
// Stands in for timeGetTime, QueryPerformanceCounter/Frequency: CLOCK_MONOTONIC. The
// performance counter ticks in nanoseconds, so its frequency is fixed at 1e9. High-resolution
// waitable timers are timerfds on CLOCK_MONOTONIC.

#include <cstdint>

namespace orvo::platform {

/// Milliseconds since an arbitrary start; wraps at 2^32 like the multimedia timer.
std::uint32_t tickCountMs();

/// Monotonic counter in units of performanceFrequency().
std::int64_t performanceCounter();
std::int64_t performanceFrequency();

/// Sleeps for the given number of microseconds on the monotonic clock, resuming after signals.
void sleepMicroseconds(std::int64_t us);

/// Local time of day (GetLocalTime) in microseconds since local midnight.
std::int64_t localTimeOfDayMicroseconds();

/// Handle of a one-shot waitable timer; InvalidTimerHandle when creation failed.
using TimerHandle = int;
inline constexpr TimerHandle InvalidTimerHandle = -1;

TimerHandle createWaitableTimer();
/// Arms the timer once, `delay` units of 100 ns from now; a delay <= 0 makes it due at once.
/// Re-arming replaces an earlier due time. False when the handle is not a timer.
bool armWaitableTimer(TimerHandle timer, std::int64_t delay);
/// Blocks without limit until the armed timer is due (resuming after signals) and consumes the
/// expiry. False on a bad handle.
bool waitWaitableTimer(TimerHandle timer);
void closeWaitableTimer(TimerHandle timer);

} // namespace orvo::platform
