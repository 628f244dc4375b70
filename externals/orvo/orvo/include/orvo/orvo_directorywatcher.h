#pragma once
// Tells receivers on the GUI thread that something changed in a folder or below it: created,
// modified, deleted or renamed files and folders. Changes made while a report waits are
// folded into it.

#include <functional>
#include <memory>

#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"

namespace orvo {

class DirectoryWatcherThread;

class DirectoryWatcher
{
public:
    DirectoryWatcher();
    /// Stops the worker.
    ~DirectoryWatcher();
    DirectoryWatcher(const DirectoryWatcher&) = delete;
    DirectoryWatcher& operator=(const DirectoryWatcher&) = delete;

    /// Calls the callback with the folder's path (as the first watch of it gave it) on the GUI
    /// thread after changes below the folder, while the receiver exists and the connection is
    /// kept. Empty when the folder cannot be watched. Call it on the GUI thread.
    SignalConnectionTemporary watch(const String& folder, GuardedObject* receiver,
                                    std::function<void(const String&)> callback);
    /// Ends the worker after it has closed every notification.
    void stop();

    /// The worker, null before the first watch and after stop.
    DirectoryWatcherThread* thread() const
    {
        return m_thread.get();
    }

private:
    std::unique_ptr<DirectoryWatcherThread> m_thread;
};

} // namespace orvo
