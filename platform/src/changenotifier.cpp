#include "orvo/platform/changenotifier.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace orvo::platform {

namespace {

namespace fs = std::filesystem;

// Names, attributes, sizes and write times below the folder, and the folder's own going.
constexpr std::uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB
                                  | IN_DELETE_SELF | IN_MOVE_SELF;

bool isUnder(const std::string& path, const std::string& folder)
{
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

} // namespace

FolderChangeNotifier::FolderChangeNotifier() : m_fd(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK))
{
}

FolderChangeNotifier::~FolderChangeNotifier()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int FolderChangeNotifier::addTree(const std::string& folder)
{
    if (m_fd < 0 || folder.empty())
        return 0;
    const int id = m_nextTree++;
    m_trees[id].root = folder;
    if (!watchFolder(folder, {id}, true)) {
        m_trees.erase(id);
        return 0;
    }
    watchBelow(folder, {id});
    return id;
}

void FolderChangeNotifier::removeTree(int tree)
{
    const auto it = m_trees.find(tree);
    if (it == m_trees.end())
        return;
    const std::set<int> watches = it->second.watches;
    for (const int watch : watches)
        release(watch, tree);
    m_trees.erase(tree);
}

bool FolderChangeNotifier::watchFolder(const std::string& path, const std::set<int>& trees, bool followLink)
{
    const std::uint32_t mask = kEvents | IN_ONLYDIR | (followLink ? 0u : std::uint32_t(IN_DONT_FOLLOW));
    const int watch = ::inotify_add_watch(m_fd, path.c_str(), mask);
    if (watch < 0)
        return false;
    Folder& folder = m_folders[watch];
    folder.path = path;
    for (const int tree : trees) {
        folder.trees.insert(tree);
        Tree& t = m_trees[tree];
        t.watches.insert(watch);
        if (t.rootWatch < 0 && t.root == path)
            t.rootWatch = watch;
    }
    return true;
}

void FolderChangeNotifier::watchBelow(const std::string& path, const std::set<int>& trees)
{
    // Each folder is watched before it is listed, so a folder made meanwhile is seen either
    // in the listing or as an event.
    std::vector<std::string> pending{path};
    while (!pending.empty()) {
        const std::string folder = std::move(pending.back());
        pending.pop_back();
        std::error_code ec;
        for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec)) {
            // The entry's type from the listing answers for files without a stat of each;
            // only folders are asked whether they are links.
            std::error_code typeError;
            if (!it->is_directory(typeError) || it->is_symlink(typeError))
                continue;
            const std::string child = it->path().string();
            if (watchFolder(child, trees, false))
                pending.push_back(child);
        }
    }
}

void FolderChangeNotifier::dropBelow(const std::string& path, const std::set<int>& trees)
{
    std::vector<int> watches;
    for (const auto& [watch, folder] : m_folders)
        if (folder.path == path || isUnder(folder.path, path))
            watches.push_back(watch);
    for (const int watch : watches)
        for (const int tree : trees)
            if (m_trees[tree].rootWatch != watch)
                release(watch, tree);
}

void FolderChangeNotifier::release(int watch, int tree)
{
    if (const auto t = m_trees.find(tree); t != m_trees.end()) {
        t->second.watches.erase(watch);
        if (t->second.rootWatch == watch)
            t->second.rootWatch = -1;
    }
    const auto folder = m_folders.find(watch);
    if (folder == m_folders.end())
        return;
    folder->second.trees.erase(tree);
    if (folder->second.trees.empty()) {
        ::inotify_rm_watch(m_fd, watch);
        m_folders.erase(folder);
    }
}

void FolderChangeNotifier::forgetWatch(int watch)
{
    const auto folder = m_folders.find(watch);
    if (folder == m_folders.end())
        return;
    for (const int tree : folder->second.trees) {
        Tree& t = m_trees[tree];
        t.watches.erase(watch);
        if (t.rootWatch == watch)
            t.rootWatch = -1;
    }
    m_folders.erase(folder);
}

void FolderChangeNotifier::takeChanges(const std::function<void(int tree)>& changed)
{
    if (m_fd < 0)
        return;
    alignas(inotify_event) char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        for (ssize_t offset = 0; offset < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += ssize_t(sizeof(inotify_event) + event->len);

            if (event->mask & IN_Q_OVERFLOW) {
                // Events were lost: every tree may have changed and may have new folders.
                std::vector<int> ids;
                for (const auto& [id, tree] : m_trees)
                    ids.push_back(id);
                for (const int id : ids)
                    changed(id);
                for (const int id : ids)
                    if (const auto t = m_trees.find(id); t != m_trees.end())
                        watchBelow(t->second.root, {id});
                continue;
            }
            const auto folder = m_folders.find(event->wd);
            if (folder == m_folders.end())
                continue; // a watch already released
            const std::set<int> trees = folder->second.trees;
            const std::string path = folder->second.path;

            if (event->len > 0 && event->name[0] != '\0') {
                // A new folder is watched before it is told, so whatever appears in it before
                // its watch is covered by this change.
                if (event->mask & IN_ISDIR) {
                    const std::string child = path + "/" + event->name;
                    if (event->mask & (IN_CREATE | IN_MOVED_TO)) {
                        if (watchFolder(child, trees, false))
                            watchBelow(child, trees);
                    } else if (event->mask & IN_MOVED_FROM) {
                        dropBelow(child, trees);
                    }
                }
                for (const int tree : trees)
                    changed(tree);
                continue;
            }
            // Events of the folder itself matter only for the trees rooted there; the others
            // heard of them from the parent folder.
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED))
                for (const int tree : trees)
                    if (m_trees[tree].rootWatch == event->wd)
                        changed(tree);
            if (event->mask & IN_IGNORED)
                forgetWatch(event->wd);
        }
    }
}

} // namespace orvo::platform
