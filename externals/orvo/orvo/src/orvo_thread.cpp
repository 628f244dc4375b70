#include "orvo/orvo_thread.h"

#include "orvo/orvo_logging.h"
#include "orvo/platform/thread.h"

#include <exception>

namespace orvo {

void setThreadName(const String& name)
{
    platform::setCurrentThreadName(ToAnsi(name).c_str());
}

Thread::Thread() = default;

Thread::~Thread()
{
    stop();
}

void Thread::start()
{
    if (isRunning())
        stop();
    else
        join();
    if (!m_thread) {
        m_running.store(true, std::memory_order_relaxed);
        m_thread = std::make_unique<std::thread>(&Thread::threadProc, this);
    }
}

void Thread::stop()
{
    m_running.store(false, std::memory_order_relaxed);
    requestStop();
    join();
}

void Thread::join()
{
    if (m_thread) {
        m_thread->join();
        m_thread.reset();
    }
    m_running.store(false, std::memory_order_relaxed);
}

void Thread::requestStop() {}

void Thread::threadProc(Thread* self)
{
    // No crash reporter is linked into this build; a fatal error ends the process through
    // std::terminate once the exception has been logged.
    try {
        self->run();
        self->m_running.store(false, std::memory_order_relaxed);
    } catch (const std::exception& e) {
        if (auto* logger = logging::Logger::instance()) {
            logger->threadException(e.what());
            logger->flush();
        }
        throw;
    }
}

} // namespace orvo
