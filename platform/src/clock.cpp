#include "orvo/platform/clock.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace orvo::platform {

namespace {
std::int64_t monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}
} // namespace

std::uint32_t tickCountMs()
{
    return std::uint32_t(monotonicNs() / 1000000);
}

std::int64_t performanceCounter()
{
    return monotonicNs();
}

std::int64_t performanceFrequency()
{
    return 1000000000;
}

void sleepMicroseconds(std::int64_t us)
{
    if (us <= 0)
        return;
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    std::int64_t ns = deadline.tv_nsec + (us % 1000000) * 1000;
    deadline.tv_sec += us / 1000000 + ns / 1000000000;
    deadline.tv_nsec = ns % 1000000000;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

std::int64_t localTimeOfDayMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return ((std::int64_t(local.tm_hour) * 60 + local.tm_min) * 60 + local.tm_sec) * 1000000 + now.tv_nsec / 1000;
}

TimerHandle createWaitableTimer()
{
    const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    return fd < 0 ? InvalidTimerHandle : fd;
}

bool armWaitableTimer(TimerHandle timer, std::int64_t delay)
{
    if (timer < 0)
        return false;
    // An all-zero it_value would disarm the timer, so a due-now timer gets 1 ns.
    const std::int64_t ns = delay > 0 ? delay * 100 : 1;
    itimerspec spec{};
    spec.it_value.tv_sec = ns / 1000000000;
    spec.it_value.tv_nsec = ns % 1000000000;
    return timerfd_settime(timer, 0, &spec, nullptr) == 0;
}

bool waitWaitableTimer(TimerHandle timer)
{
    if (timer < 0)
        return false;
    std::uint64_t expirations = 0;
    for (;;) {
        const ssize_t n = read(timer, &expirations, sizeof expirations);
        if (n == ssize_t(sizeof expirations))
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        return false;
    }
}

void closeWaitableTimer(TimerHandle timer)
{
    if (timer >= 0)
        close(timer);
}

} // namespace orvo::platform
