#pragma once
// The address bar's background lists: the subfolders shown by its menus, the completions of a
// typed path and the location tree of its drop-down, built on a worker with one pending request.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "orvo/orvo_gui_wx_fileaddressbaritem.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_thread.h"

namespace orvo::gui::wx {

struct FileAddressBarRequest
{
    int number = -1;
    /// The folder (menus) or the location (tree); null is the desktop.
    IdListPtr pidl;
    String text;
    bool completion = false;
    bool locationTree = false;
};

/// Asked before each child; true ends the listing.
using AddressBarCancelTest = std::function<bool()>;

/// The children that are folders or lead to the file system; false when cancelled.
bool ListSubfolderItems(const ItemIdList* folder, std::vector<FileAddressBarItem>& out,
                        const AddressBarCancelTest& cancelled);
bool ListSpecialFolderItems(int csidl, std::vector<FileAddressBarItem>& out, const AddressBarCancelTest& cancelled);
/// Folder menu (no flag), completions or location tree; false when cancelled.
bool BuildAddressBarList(const FileAddressBarRequest& request, std::vector<FileAddressBarItem>& out,
                         const AddressBarCancelTest& cancelled);

class FileAddressBarThread : public Thread
{
public:
    FileAddressBarThread();
    ~FileAddressBarThread() override;

    /// The number of a finished request, emitted on the GUI thread.
    Signal<int> finished;

    int requestCompletions(const String& text);
    int requestFolderTree(const ItemIdList* pidl);
    /// Hands over the finished list when number is the latest finished request.
    bool takeResults(int number, std::vector<FileAddressBarItem>& out);
    bool isBusy() const;
    void requestStop() override;

protected:
    void run() override;

private:
    int queue(FileAddressBarRequest&& request);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    FileAddressBarRequest m_pending;
    int m_lastTaken = -1;
    int m_lastFinished = -1;
    bool m_busy = false;
    std::vector<FileAddressBarItem> m_finished;
    std::vector<FileAddressBarItem> m_working;
    int m_counter = 0;
};

} // namespace orvo::gui::wx
