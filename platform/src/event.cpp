#include "orvo/platform/event.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <system_error>
#include <vector>

namespace orvo::platform {

Event::Event() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (m_fd < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
}

Event::~Event()
{
    ::close(m_fd);
}

void Event::set()
{
    const std::uint64_t one = 1;
    // Only a counter at its maximum refuses, and that one is signalled already.
    while (::write(m_fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void Event::reset()
{
    std::uint64_t value = 0;
    while (::read(m_fd, &value, sizeof value) < 0 && errno == EINTR) {
    }
}

bool Event::isSet() const
{
    return isReadable(m_fd);
}

int waitForAny(const int* fds, std::size_t count, int timeoutMs)
{
    std::vector<pollfd> set(count);
    for (std::size_t i = 0; i < count; ++i)
        set[i] = pollfd{fds[i], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int wait = timeoutMs;
        if (timeoutMs > 0) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            wait = left.count() > 0 ? int(left.count()) : 0;
        }
        const int n = ::poll(set.data(), set.size(), wait);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        for (std::size_t i = 0; i < count; ++i)
            if (set[i].revents != 0)
                return int(i);
    }
}

bool isReadable(int fd)
{
    return fd >= 0 && waitForAny(&fd, 1, 0) == 0;
}

} // namespace orvo::platform
