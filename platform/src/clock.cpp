#include "orvo/platform/clock.h"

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

} // namespace orvo::platform
