#pragma once
// A manual-reset event for tests: waits are bounded so a fault fails the test instead of hanging.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace orvo::test {

class Event
{
public:
    void set()
    {
        std::lock_guard lock(m_mutex);
        m_set = true;
        m_cv.notify_all();
    }
    /// True when the event was set within the bound.
    bool wait(std::chrono::milliseconds bound = std::chrono::seconds(10))
    {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, bound, [this] { return m_set; });
    }
    bool isSet()
    {
        std::lock_guard lock(m_mutex);
        return m_set;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_set = false;
};

} // namespace orvo::test
