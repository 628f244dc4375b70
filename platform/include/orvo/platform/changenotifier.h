#pragma once
// Folder change notifications (FindFirstChangeNotification over a whole subtree for names,
// attributes, sizes and write times) over one inotify instance for many watched trees.
// inotify watches single folders, so each folder below a watched one gets a watch of its own,
// added as folders appear and dropped as they go. Symbolic links below a watched folder are
// not followed; trees that overlap share the watches of their common folders.

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

namespace orvo::platform {

class FolderChangeNotifier
{
public:
    /// Without an inotify instance (the user's limit is reached) every addTree fails.
    FolderChangeNotifier();
    ~FolderChangeNotifier();
    FolderChangeNotifier(const FolderChangeNotifier&) = delete;
    FolderChangeNotifier& operator=(const FolderChangeNotifier&) = delete;

    /// Readable while changes wait to be taken; -1 without an instance.
    int fd() const
    {
        return m_fd;
    }

    /// Watches the folder and every folder below it; the tree's id, or 0 when the folder
    /// cannot be watched (no folder, no access, no watch left).
    int addTree(const std::string& folder);
    void removeTree(int tree);
    std::size_t treeCount() const
    {
        return m_trees.size();
    }

    /// Takes the waiting changes without blocking. `changed` gets the id of each tree a change
    /// concerns, once per change, after the watches of a new folder are in place; a tree whose
    /// own folder was deleted or moved is told as well. It must not add or remove trees.
    void takeChanges(const std::function<void(int tree)>& changed);

private:
    struct Folder
    {
        std::string path;
        std::set<int> trees;
    };
    struct Tree
    {
        std::string root;
        int rootWatch = -1;
        std::set<int> watches;
    };

    bool watchFolder(const std::string& path, const std::set<int>& trees, bool followLink);
    void watchBelow(const std::string& path, const std::set<int>& trees);
    void dropBelow(const std::string& path, const std::set<int>& trees);
    void release(int watch, int tree);
    void forgetWatch(int watch);

    int m_fd = -1;
    int m_nextTree = 1;
    std::map<int, Tree> m_trees;
    std::unordered_map<int, Folder> m_folders;
};

} // namespace orvo::platform
