#pragma once
// The worker of a directory watcher: it waits for changes below every watched folder and
// queues one report per folder for the GUI thread, where the folder's signal is emitted.

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"
#include "orvo/orvo_thread.h"
#include "orvo/platform/changenotifier.h"
#include "orvo/platform/event.h"

namespace orvo {

class DirectoryWatcherThread : public Thread
{
public:
    /// One watched folder. Entries are created and destroyed on the thread that adds watches
    /// (the GUI thread), never on the worker, so a queued report never meets a dying signal.
    class Entry : public GuardedObject
    {
    public:
        ~Entry() override;

        String path;
        /// A report of this folder waits in the GUI thread's queue.
        std::atomic<bool> pending{false};
        Signal<String> changed;

    private:
        friend class DirectoryWatcherThread;
        bool hasConnections() const;

        int m_tree = 0; // the change notification; 0 once closed
        std::atomic<bool> m_closed{false};
        std::vector<GuardedPtr<BasicSlot>> m_slots;
    };

    DirectoryWatcherThread();
    /// Stops the worker; the entries go with it.
    ~DirectoryWatcherThread() override;

    /// Connects the slot to the folder's entry, made when no entry has that path. Empty when
    /// the folder cannot be watched.
    SignalConnectionTemporary addWatch(const String& path, const Slot<String>& slot);
    /// Wakes the worker so that it ends.
    void requestStop() override;

    /// Entries holding a change notification.
    std::size_t watchCount();

protected:
    void run() override;

private:
    void purge();
    void post(Entry* entry);

    std::mutex m_mutex;
    platform::Event m_wake;
    std::list<std::unique_ptr<Entry>> m_entries;
    platform::FolderChangeNotifier m_notifier;
};

} // namespace orvo
