#include "orvo/orvo_gui_wx_filelistthread.h"

#include <filesystem>
#include <limits>
#include <system_error>

#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_gui_wx_filelistitem.h"
#include "orvo/orvo_messagedelegateserver.h"
#include "orvo/orvo_wildcardlist.h"

namespace orvo::gui::wx {

namespace {
constexpr std::uint32_t kDirectory = 0x10;
} // namespace

FileListRequest FileListRequest::forMode(int mode)
{
    FileListRequest r;
    r.folders = mode != 0;
    r.foldersOnly = mode == 1;
    return r;
}

FileListThread::FileListThread() = default;

FileListThread::~FileListThread()
{
    stop();
}

int FileListThread::request(FileListRequest request)
{
    int number;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        number = m_counter;
        m_counter = m_counter == std::numeric_limits<int>::max() ? 0 : m_counter + 1;
        request.number = number;
        m_pending = std::move(request);
        m_hasPending = true;
    }
    m_wake.notify_one();
    return number;
}

bool FileListThread::takeResults(int number, std::vector<FileListItemPtr>& out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (number != m_listing)
        return false;
    m_posted += m_items.size();
    out.insert(out.end(), std::make_move_iterator(m_items.begin()), std::make_move_iterator(m_items.end()));
    m_items.clear();
    m_batchPending = false;
    return true;
}

bool FileListThread::isBusy() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_busy || m_hasPending;
}

void FileListThread::requestStop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hasPending = false;
    }
    m_wake.notify_all();
}

void FileListThread::run()
{
    setThreadName("FileList Thread");
    while (isRunning())
    {
        FileListRequest current;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            while (isRunning() && !m_hasPending)
            {
                m_busy = false;
                m_wake.wait(lock);
            }
            if (!isRunning())
                break;
            current = std::move(m_pending);
            m_hasPending = false;
            m_items.clear();
            m_busy = true;
            m_listing = current.number;
            m_posted = 0;
            m_nextBatch = kFirstBatch;
            m_batchPending = false;
            m_lastPost = std::chrono::steady_clock::now();
        }
        if (list(current))
            postSignal(finished, current.number);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_busy = false;
}

bool FileListThread::abandoned() const
{
    if (!isRunning())
        return true;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_hasPending;
}

void FileListThread::append(FileListItemPtr item)
{
    bool post = false;
    int number;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_items.push_back(std::move(item));
        number = m_listing;
        if (!m_batchPending)
        {
            const auto now = std::chrono::steady_clock::now();
            if (m_posted + m_items.size() >= m_nextBatch || now - m_lastPost >= kBatchInterval)
            {
                post = m_batchPending = true;
                m_nextBatch = std::max(m_nextBatch, 2 * (m_posted + m_items.size()));
                m_lastPost = now;
            }
        }
    }
    if (post)
        postSignal(itemsReady, number);
}

bool FileListThread::list(const FileListRequest& request)
{
    // The desktop holds no file-system items here; it lists as empty.
    if (request.folder.empty())
        return true;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(fs::path(ToUtf8(request.folder)), fs::directory_options::skip_permission_denied, ec);
    // A folder that cannot be opened (gone, no access) lists as empty rather than leaving the
    // previous folder's rows in place.
    if (ec)
        return true;
    const bool wantFolders = request.folders || request.foldersOnly;
    const bool wantFiles = !request.foldersOnly;
    const WildcardList patterns(request.filter);
    const bool filtered = !patterns.patterns().empty();
    for (; it != fs::directory_iterator(); it.increment(ec))
    {
        if (ec)
            break;
        if (abandoned())
            return false;
        const std::string leaf = it->path().filename().string();
        // Hidden items are not listed, as with a default enumeration of the shell.
        if (leaf.empty() || leaf[0] == '.')
            continue;
        const String path = FromUtf8(it->path().string());
        FileInfo info;
        if (!GetFileInfo(path, info))
            continue;
        const bool folder = (info.attributes & kDirectory) != 0;
        if (folder ? !wantFolders : !wantFiles)
            continue;
        if (filtered && !folder && !patterns.matches(path))
            continue;
        auto item = std::make_shared<FileListItem>(FromUtf8(leaf), path);
        item->setAttributes(info);
        item->sortKey();
        append(std::move(item));
    }
    return !abandoned();
}

} // namespace orvo::gui::wx
