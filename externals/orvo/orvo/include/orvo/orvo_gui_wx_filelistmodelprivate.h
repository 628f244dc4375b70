#pragma once
// What the file list model keeps: the listed folder, the listing worker and the number of the
// request it waits for, the folder watch, and the items. GUI thread only (the worker is
// reached through its request mailbox and its results).

#include <memory>
#include <vector>

#include "orvo/orvo_directorywatcher.h"
#include "orvo/orvo_gui_wx_filelistthread.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"

namespace orvo::gui::wx {

class FileListModel;

class FileListModelPrivate
{
public:
    explicit FileListModelPrivate(FileListModel* model);
    /// Stops the worker and the folder watch before the items go.
    ~FileListModelPrivate();
    FileListModelPrivate(const FileListModelPrivate&) = delete;
    FileListModelPrivate& operator=(const FileListModelPrivate&) = delete;

    /// Sends a request for the current folder, mode and filter and keeps its number.
    void request();
    /// Null for a negative row or one at or beyond the number of items.
    FileListItem* item(int row) const;

    FileListModel* model;
    /// 0 files only, 1 folders only, 2 folders and files.
    int mode = 0;
    /// The listed folder's file-system path; empty for the desktop.
    String folder;
    String filter;
    FileListThread thread;
    int lastRequest = -1;
    /// Rows of a new folder are shown as they arrive; a folder listed again keeps its old rows
    /// until the new listing is complete.
    bool showEarly = false;
    bool replaced = false;
    std::vector<FileListItemPtr> staged;
    DirectoryWatcher watcher;
    SignalConnection watch;
    std::vector<FileListItemPtr> items;
};

} // namespace orvo::gui::wx
