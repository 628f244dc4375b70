#include "orvo/orvo_directorywatcherthread.h"

#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_messagedelegate.h"
#include "orvo/orvo_messagedelegateserver.h"

#include <algorithm>

namespace orvo {

DirectoryWatcherThread::Entry::~Entry() = default;

bool DirectoryWatcherThread::Entry::hasConnections() const
{
    return std::any_of(m_slots.begin(), m_slots.end(), [this](const GuardedPtr<BasicSlot>& slot) {
        BasicSlot* s = slot.get();
        return s != nullptr && changed.isConnected(s);
    });
}

DirectoryWatcherThread::DirectoryWatcherThread() = default;

DirectoryWatcherThread::~DirectoryWatcherThread()
{
    stop();
}

SignalConnectionTemporary DirectoryWatcherThread::addWatch(const String& path, const Slot<String>& slot)
{
    std::lock_guard lock(m_mutex);
    // Paths compare exactly: folder names that differ in case are different folders here.
    Entry* entry = nullptr;
    for (const auto& e : m_entries)
        if (!e->m_closed && e->path == path) {
            entry = e.get();
            break;
        }
    if (entry == nullptr) {
        if (const int tree = m_notifier.addTree(ToUtf8(path)); tree != 0) {
            auto created = std::make_unique<Entry>();
            created->path = path;
            created->m_tree = tree;
            entry = created.get();
            m_entries.push_back(std::move(created));
        }
    }
    SignalConnectionTemporary connection;
    if (entry != nullptr && slot) {
        connection = entry->changed.connect(slot);
        entry->m_slots.emplace_back(static_cast<BasicSlot*>(slot.get()));
    }
    purge();
    m_wake.set();
    return connection;
}

void DirectoryWatcherThread::requestStop()
{
    std::lock_guard lock(m_mutex);
    m_wake.set();
}

std::size_t DirectoryWatcherThread::watchCount()
{
    std::lock_guard lock(m_mutex);
    return m_notifier.treeCount();
}

void DirectoryWatcherThread::purge()
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        Entry& e = **it;
        if (e.m_closed || !e.hasConnections()) {
            if (e.m_tree != 0)
                m_notifier.removeTree(e.m_tree);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

void DirectoryWatcherThread::post(Entry* entry)
{
    auto report = [](const GuardedPtr<Entry>& target) {
        Entry* e = target.get();
        if (e == nullptr)
            return;
        e->pending.exchange(false);
        if (e->m_closed)
            return;
        const String path = e->path;
        e->changed.emit(path);
    };
    MessageDelegateServer::instance().post(makeMessageDelegate(report, GuardedPtr<Entry>(entry)));
}

void DirectoryWatcherThread::run()
{
    setThreadName(String("DirectoryWatcher"));
    std::vector<Entry*> touched;
    while (isRunning()) {
        const int fds[2] = {m_wake.fd(), m_notifier.fd()};
        const int which = platform::waitForAny(fds, 2);
        std::lock_guard lock(m_mutex);
        if (!isRunning())
            break;
        if (which == 0) {
            m_wake.reset();
            continue;
        }
        touched.clear();
        m_notifier.takeChanges([&](int tree) {
            for (const auto& e : m_entries)
                if (e->m_tree == tree && std::find(touched.begin(), touched.end(), e.get()) == touched.end())
                    touched.push_back(e.get());
        });
        for (Entry* e : touched) {
            // A folder that went away ends its entry before anything is told of it.
            if (e->m_tree != 0 && !IsDirectory(e->path)) {
                m_notifier.removeTree(e->m_tree);
                e->m_tree = 0;
                e->m_closed = true;
                continue;
            }
            if (!e->pending.exchange(true))
                post(e);
        }
    }
    std::lock_guard lock(m_mutex);
    for (const auto& e : m_entries) {
        if (e->m_tree != 0)
            m_notifier.removeTree(e->m_tree);
        e->m_tree = 0;
        e->m_closed = true;
    }
}

} // namespace orvo
