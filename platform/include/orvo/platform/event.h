#pragma once
// Manual-reset events and the wait for any of several handles (CreateEvent, SetEvent,
// ResetEvent, WaitForMultipleObjects) over eventfd and poll. Any descriptor that poll can
// watch takes part in a wait: pipes, pidfds, inotify instances.

#include <cstddef>

namespace orvo::platform {

class Event
{
public:
    /// Unsignalled. Throws std::system_error when the kernel gives no eventfd.
    Event();
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    /// Signalled until reset; callable from any thread.
    void set();
    void reset();
    /// Without waiting.
    bool isSet() const;
    /// Readable while signalled.
    int fd() const
    {
        return m_fd;
    }

private:
    int m_fd = -1;
};

/// Waits until one of the descriptors is readable or hung up; negative descriptors are left
/// out. Returns the lowest such index, or -1 when the time limit passed (timeoutMs < 0: none).
int waitForAny(const int* fds, std::size_t count, int timeoutMs = -1);

/// Whether the descriptor is readable or hung up now.
bool isReadable(int fd);

} // namespace orvo::platform
