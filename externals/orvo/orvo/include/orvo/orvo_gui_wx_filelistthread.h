#pragma once
// The worker that lists one folder at a time for the file list. A new request replaces one
// that has not started, and makes a running listing stop at its next item. Items reach the GUI
// thread in batches that grow as the listing grows, so the first rows arrive early and the GUI
// thread spends little time per batch; `finished` ends every listing that ran to its end.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"
#include "orvo/orvo_thread.h"

namespace orvo::gui::wx {

class FileListItem;
using FileListItemPtr = std::shared_ptr<FileListItem>;

struct FileListRequest
{
    /// The model's request kind, carried back unchanged.
    int kind = 0;
    /// Empty: the desktop (nothing to list on this system).
    String folder;
    /// ';'-separated wildcard patterns; empty lists everything.
    String filter;
    /// List sub-folders.
    bool folders = false;
    /// List nothing but sub-folders.
    bool foldersOnly = false;
    int number = -1;

    /// Content mode 0 files only, 1 folders only, 2 folders and files.
    static FileListRequest forMode(int mode);
};

class FileListThread : public Thread
{
public:
    FileListThread();
    ~FileListThread() override;

    /// Replaces any request not yet started; returns its number (wraps to 0 after the largest).
    int request(FileListRequest request);
    /// Moves the items listed since the last take into `out` (appended) when the number is the
    /// one being or last listed; false otherwise.
    bool takeResults(int number, std::vector<FileListItemPtr>& out);
    /// True while a request is pending or being listed.
    bool isBusy() const;

    void requestStop() override;

    /// On the GUI thread, with the request number: items are ready to take.
    Signal<int> itemsReady;
    /// On the GUI thread, with the request number: the listing ran to its end.
    Signal<int> finished;

    /// The first batch's size; later batches are as large as everything posted before them.
    static constexpr std::size_t kFirstBatch = 256;
    /// A slow listing hands on what it has after this long.
    static constexpr std::chrono::milliseconds kBatchInterval{150};

protected:
    void run() override;

private:
    /// False when the listing was abandoned for a stop or a newer request.
    bool list(const FileListRequest& request);
    bool abandoned() const;
    void append(FileListItemPtr item);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    FileListRequest m_pending;
    bool m_hasPending = false;
    int m_counter = 0;
    int m_listing = -1;
    bool m_busy = false;
    std::vector<FileListItemPtr> m_items;
    /// Items handed on for the current request, and the size at which the next batch posts.
    std::size_t m_posted = 0;
    std::size_t m_nextBatch = kFirstBatch;
    bool m_batchPending = false;
    std::chrono::steady_clock::time_point m_lastPost;
};

} // namespace orvo::gui::wx
