#include "orvo/orvo_directorywatcher.h"

#include "orvo/orvo_directorywatcherthread.h"

#include <utility>

namespace orvo {

DirectoryWatcher::DirectoryWatcher() = default;

DirectoryWatcher::~DirectoryWatcher()
{
    stop();
}

SignalConnectionTemporary DirectoryWatcher::watch(const String& folder, GuardedObject* receiver,
                                                  std::function<void(const String&)> callback)
{
    if (!m_thread) {
        m_thread = std::make_unique<DirectoryWatcherThread>();
        m_thread->start();
    }
    const Slot<String> slot(new SlotImpl<std::function<void(const String&)>, 1, String>(std::move(callback), receiver));
    return m_thread->addWatch(folder, slot);
}

void DirectoryWatcher::stop()
{
    if (m_thread) {
        m_thread->stop();
        m_thread.reset();
    }
}

} // namespace orvo
