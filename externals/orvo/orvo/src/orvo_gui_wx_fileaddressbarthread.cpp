#include "orvo/orvo_gui_wx_fileaddressbarthread.h"

#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_messagedelegateserver.h"

#include <climits>

namespace orvo::gui::wx {

namespace shell = platform::shell;

namespace {

FileAddressBarItem topLevelItem(int csidl)
{
    shell::IdList list;
    if (shell::Failed(shell::specialFolderLocation(csidl, list)))
        return FileAddressBarItem();
    FileAddressBarItem item(list.data());
    item.setDepth(0);
    return item;
}

bool isServerOnly(const String& text)
{
    if (!(text.StartsWith(L"//") || text.StartsWith(L"\\\\")))
        return false;
    std::size_t i = 0;
    while (i < text.length() && (text[i] == L'\\' || text[i] == L'/' || text[i] == L'?'))
        ++i;
    const String rest = text.Mid(i);
    return rest.Find(L'/') == wxNOT_FOUND && rest.Find(L'\\') == wxNOT_FOUND;
}

bool buildCompletions(const String& typed, std::vector<FileAddressBarItem>& out, const AddressBarCancelTest& cancelled)
{
    const String text = Trim(typed);
    if (text.empty())
        return ListSubfolderItems(nullptr, out, cancelled) &&
               ListSpecialFolderItems(shell::CSIDL_DRIVES, out, cancelled) &&
               ListSpecialFolderItems(shell::CSIDL_NETWORK, out, cancelled);
    if (isServerOnly(text))
        return ListSpecialFolderItems(shell::CSIDL_NETWORK, out, cancelled);
    ShellPath location(text);
    if (!location.isValid())
        location = ShellPath(GetParentPath(NormalizePath(text)));
    if (!location.isValid())
        return !cancelled();
    return ListSubfolderItems(location.idList(), out, cancelled);
}

bool buildLocationTree(const ItemIdList* pidl, std::vector<FileAddressBarItem>& out, const AddressBarCancelTest& cancelled)
{
    const ShellPath p = ShellPath::fromIdList(pidl);
    if (!p.isValid())
        return !cancelled();
    std::vector<FileAddressBarItem> children, siblings;
    const bool desktop = p.isDesktop();
    if (!ListSubfolderItems(desktop ? nullptr : p.idList(), children, cancelled))
        return false;
    const ShellPath parent = p.getParent();
    if (!desktop && !ListSubfolderItems(parent.idList(), siblings, cancelled))
        return false;
    SortAddressBarItems(children);
    SortAddressBarItems(siblings);

    std::vector<FileAddressBarItem> before, after;
    std::size_t at = siblings.size();
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].node().equals(p)) {
            at = i;
            break;
        }
    if (at < siblings.size()) {
        before.assign(siblings.begin(), siblings.begin() + std::ptrdiff_t(at));
        after.assign(siblings.begin() + std::ptrdiff_t(at) + 1, siblings.end());
    }
    std::vector<FileAddressBarItem> ancestors; // root side first
    if (!desktop) {
        ShellPath up = parent;
        for (int i = 0; i < ShellPath::kMaxWalkSteps; ++i) {
            if (cancelled())
                return false;
            ancestors.insert(ancestors.begin(), FileAddressBarItem(up.idList()));
            if (up.isDesktop())
                break;
            up = up.getParent();
        }
    }
    if (cancelled())
        return false;
    for (int csidl : {shell::CSIDL_DRIVES, shell::CSIDL_PERSONAL, shell::CSIDL_NETWORK}) {
        FileAddressBarItem top = topLevelItem(csidl);
        if (top.pidl())
            out.push_back(std::move(top));
    }
    out.insert(out.end(), ancestors.begin(), ancestors.end());
    out.insert(out.end(), before.begin(), before.end());
    out.emplace_back(p.idList());
    out.insert(out.end(), children.begin(), children.end());
    out.insert(out.end(), after.begin(), after.end());
    return true;
}

} // namespace

bool ListSubfolderItems(const ItemIdList* folder, std::vector<FileAddressBarItem>& out,
                        const AddressBarCancelTest& cancelled)
{
    ShellFolderPtr bound = GetShellDesktopFolder();
    if (folder && IdListCount(folder) > 0 && shell::Failed(bound->bindToObject(folder, bound)))
        return !cancelled();
    std::vector<shell::IdList> children;
    if (shell::Failed(bound->enumObjects(shell::SHCONTF_FOLDERS, children)))
        return !cancelled();
    for (const shell::IdList& child : children) {
        if (cancelled && cancelled())
            return false;
        std::uint32_t mask = shell::SFGAO_FOLDER | shell::SFGAO_FILESYSANCESTOR;
        if (shell::Failed(bound->getAttributesOf(child.data(), mask)) || !(mask & shell::SFGAO_FILESYSANCESTOR))
            continue;
        IdListPtr absolute(IdListCombine(bound->idList().data(), child.data()));
        if (absolute)
            out.emplace_back(absolute.get());
    }
    return true;
}

bool ListSpecialFolderItems(int csidl, std::vector<FileAddressBarItem>& out, const AddressBarCancelTest& cancelled)
{
    if (cancelled && cancelled())
        return false;
    shell::IdList location;
    if (shell::Failed(shell::specialFolderLocation(csidl, location)))
        return true;
    return ListSubfolderItems(location.data(), out, cancelled);
}

bool BuildAddressBarList(const FileAddressBarRequest& request, std::vector<FileAddressBarItem>& out,
                         const AddressBarCancelTest& cancelled)
{
    const AddressBarCancelTest never = [] { return false; };
    const AddressBarCancelTest& test = cancelled ? cancelled : never;
    if (request.completion)
        return buildCompletions(request.text, out, test);
    if (request.locationTree)
        return buildLocationTree(request.pidl.get(), out, test);
    if (!ListSubfolderItems(request.pidl.get(), out, test))
        return false;
    if (!request.pidl || IdListCount(request.pidl.get()) == 0) {
        FileAddressBarItem documents = topLevelItem(shell::CSIDL_PERSONAL);
        if (documents.pidl())
            out.push_back(std::move(documents));
    }
    return !test();
}

FileAddressBarThread::FileAddressBarThread() = default;

FileAddressBarThread::~FileAddressBarThread()
{
    stop();
}

int FileAddressBarThread::queue(FileAddressBarRequest&& request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    request.number = m_counter;
    m_counter = m_counter == INT_MAX ? 0 : m_counter + 1;
    m_pending = std::move(request);
    m_wake.notify_one();
    return m_pending.number;
}

int FileAddressBarThread::requestCompletions(const String& text)
{
    FileAddressBarRequest r;
    r.text = text;
    r.completion = true;
    return queue(std::move(r));
}

int FileAddressBarThread::requestFolderTree(const ItemIdList* pidl)
{
    FileAddressBarRequest r;
    r.pidl.reset(IdListClone(pidl));
    r.locationTree = true;
    return queue(std::move(r));
}

bool FileAddressBarThread::takeResults(int number, std::vector<FileAddressBarItem>& out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (number < 0 || number != m_lastFinished)
        return false;
    out = std::move(m_finished);
    m_finished.clear();
    m_lastFinished = -1;
    return true;
}

bool FileAddressBarThread::isBusy() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_busy;
}

void FileAddressBarThread::requestStop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending = FileAddressBarRequest();
    m_wake.notify_all();
}

void FileAddressBarThread::run()
{
    setThreadName(L"FileAddressBarThread");
    while (isRunning()) {
        FileAddressBarRequest request;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [&] { return m_pending.number >= 0 || !isRunning(); });
            if (!isRunning())
                break;
            request = std::move(m_pending);
            m_pending = FileAddressBarRequest();
            m_finished.clear();
            m_busy = true;
            m_lastTaken = request.number;
        }
        m_working.clear();
        const bool done = BuildAddressBarList(request, m_working, [this] {
            if (!isRunning())
                return true;
            std::lock_guard<std::mutex> lock(m_mutex);
            return m_pending.number >= 0;
        });
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_busy = false;
            if (done) {
                m_working.swap(m_finished);
                m_lastFinished = request.number;
            }
        }
        m_working.clear();
        if (done)
            postSignal(finished, request.number);
    }
}

} // namespace orvo::gui::wx
