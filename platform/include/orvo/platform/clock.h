#pragma once
// Stands in for timeGetTime, QueryPerformanceCounter/Frequency: CLOCK_MONOTONIC. The
// performance counter ticks in nanoseconds, so its frequency is fixed at 1e9.

#include <cstdint>

namespace orvo::platform {

/// Milliseconds since an arbitrary start; wraps at 2^32 like the multimedia timer.
std::uint32_t tickCountMs();

/// Monotonic counter in units of performanceFrequency().
std::int64_t performanceCounter();
std::int64_t performanceFrequency();

/// Sleeps for the given number of microseconds on the monotonic clock, resuming after signals.
void sleepMicroseconds(std::int64_t us);

} // namespace orvo::platform
