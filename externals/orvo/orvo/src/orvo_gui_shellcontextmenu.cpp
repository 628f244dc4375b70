#include "orvo/orvo_gui_shellcontextmenu.h"

#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_gui_wx_messagebox.h"
#include "orvo/orvo_irename.h"
#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_uniquecopypath.h"
#include "orvo/platform/folders.h"
#include "orvo/platform/spawn.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/menu.h>
#include <wx/window.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace orvo {

namespace fs = std::filesystem;
namespace shell = platform::shell;

namespace {

constexpr shell::HResult E_NOT_SUPPORTED = static_cast<shell::HResult>(0x80070032u);
constexpr shell::HResult E_CANNOT_WRITE = static_cast<shell::HResult>(0x80070005u);
const char* const kCopiedFilesFormat = "x-special/gnome-copied-files";

ContextMenuTracker& tracker()
{
    static ContextMenuTracker t;
    return t;
}

int track(wxWindow* window, wxMenu& menu, const wxPoint& screen)
{
    if (tracker())
        return tracker()(window, menu, screen);
    return window ? window->GetPopupMenuSelectionFromUser(menu, window->ScreenToClient(screen)) : -1;
}

String hex8(shell::HResult hr)
{
    return String::Format(L"%08X", static_cast<unsigned>(hr));
}

fs::path toFs(const String& s)
{
    return fs::path(ToUtf8(s));
}

String fromFs(const fs::path& p)
{
    return FromUtf8(p.native());
}

// The files on the clipboard and whether they were cut.
struct ClipboardFiles
{
    std::vector<String> paths;
    bool cut = false;
};

bool readClipboard(ClipboardFiles& out)
{
    wxClipboardLocker lock;
    if (!lock)
        return false;
    const wxDataFormat copied(kCopiedFilesFormat);
    if (wxTheClipboard->IsSupported(copied)) {
        wxCustomDataObject data(copied);
        if (wxTheClipboard->GetData(data)) {
            const std::string text(static_cast<const char*>(data.GetData()), data.GetSize());
            std::size_t pos = 0;
            bool first = true;
            while (pos <= text.size()) {
                std::size_t end = text.find('\n', pos);
                if (end == std::string::npos)
                    end = text.size();
                std::string line = text.substr(pos, end - pos);
                pos = end + 1;
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                if (first) {
                    out.cut = line == "cut";
                    first = false;
                    if (line == "cut" || line == "copy")
                        continue;
                }
                const String path = PathFromFileUrl(FromUtf8(line));
                if (!path.empty())
                    out.paths.push_back(path);
            }
            if (!out.paths.empty())
                return true;
        }
    }
    if (wxTheClipboard->IsSupported(wxDF_FILENAME)) {
        wxFileDataObject files;
        if (wxTheClipboard->GetData(files))
            for (const wxString& f : files.GetFilenames())
                out.paths.push_back(String(f));
    }
    return !out.paths.empty();
}

String fileUrl(const String& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "file://";
    for (const unsigned char c : ToUtf8(path)) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
            out += static_cast<char>(c);
        else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return FromUtf8(out);
}

bool writeClipboard(const std::vector<String>& paths, bool cut)
{
    wxClipboardLocker lock;
    if (!lock)
        return false;
    auto* composite = new wxDataObjectComposite;
    auto* files = new wxFileDataObject;
    std::string copied = cut ? "cut" : "copy";
    for (const String& p : paths) {
        files->AddFile(p);
        copied += "\n" + ToUtf8(fileUrl(p));
    }
    auto* marked = new wxCustomDataObject(wxDataFormat(kCopiedFilesFormat));
    marked->SetData(copied.size(), copied.data());
    composite->Add(marked, true);
    composite->Add(files);
    return wxTheClipboard->SetData(composite);
}

bool writableFolder(const String& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_directory(toFs(path), ec) && ::access(ToUtf8(path).c_str(), W_OK) == 0;
}

// The free name for name in folder: the name itself, or its numbered copy.
fs::path freeTarget(const fs::path& folder, const fs::path& name)
{
    const fs::path target = folder / name;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(target, ec)))
        return target;
    return toFs(UniqueCopyPath(fromFs(target)));
}

// inner is outer or lies below it.
bool isInside(const fs::path& outer, const fs::path& inner)
{
    std::error_code ec;
    const fs::path a = fs::weakly_canonical(outer, ec);
    const fs::path b = fs::weakly_canonical(inner, ec);
    auto bi = b.begin();
    for (auto ai = a.begin(); ai != a.end(); ++ai, ++bi) {
        if (ai->empty() && std::next(ai) == a.end())
            break; // a trailing separator
        if (bi == b.end() || *ai != *bi)
            return false;
    }
    return true;
}

shell::HResult pasteInto(const String& folderPath, bool link)
{
    if (!writableFolder(folderPath))
        return E_CANNOT_WRITE;
    ClipboardFiles clip;
    if (!readClipboard(clip))
        return shell::S_FALSE;
    const fs::path folder = toFs(folderPath);
    bool ok = true;
    for (const String& source : clip.paths) {
        const fs::path from = toFs(source);
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(from, ec))) {
            ok = false;
            continue;
        }
        // A folder is never copied or moved into itself.
        if (!link && fs::is_directory(from, ec) && isInside(from, folder)) {
            ok = false;
            continue;
        }
        if (clip.cut && !link && from.parent_path() == folder)
            continue;
        const fs::path to = freeTarget(folder, from.filename());
        if (link) {
            fs::create_symlink(from, to, ec);
        } else if (clip.cut) {
            fs::rename(from, to, ec);
            if (ec == std::errc::cross_device_link) {
                ec.clear();
                fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
                if (!ec)
                    fs::remove_all(from, ec);
            }
        } else {
            fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
        }
        ok = ok && !ec;
    }
    if (clip.cut && !link) {
        wxClipboardLocker lock;
        if (!!lock)
            wxTheClipboard->Clear();
    }
    return ok ? shell::S_OK : shell::E_FAIL;
}

String templatesFolder()
{
    return FromUtf8(platform::userDir("TEMPLATES", "Templates"));
}

} // namespace

std::unique_ptr<ShellContextMenu> ShellContextMenu::forItems(ShellFolderPtr, std::vector<String> paths)
{
    std::unique_ptr<ShellContextMenu> m(new ShellContextMenu);
    m->m_paths = std::move(paths);
    bool allPaths = !m->m_paths.empty();
    for (const String& p : m->m_paths)
        allPaths = allPaths && !p.empty() && !IsUncPath(p);
    if (allPaths)
        m->m_verbs = {{L"open", translate(L"Open")},
                      {String(), String()},
                      {L"cut", translate(L"Cut")},
                      {L"copy", translate(L"Copy")},
                      {String(), String()},
                      {L"delete", translate(L"Move to Trash")},
                      {L"rename", translate(L"Rename")}};
    return m;
}

std::unique_ptr<ShellContextMenu> ShellContextMenu::newMenu(const String& folderPath)
{
    std::unique_ptr<ShellContextMenu> m(new ShellContextMenu);
    m->m_isNewMenu = true;
    m->m_paths = {folderPath};
    m->m_verbs.push_back({L"newfolder", translate(L"Folder")});
    std::error_code ec;
    std::vector<fs::path> templates;
    for (fs::directory_iterator d(toFs(templatesFolder()), ec), end; !ec && d != end; d.increment(ec))
        if (d->is_regular_file(ec) && d->path().filename().native()[0] != '.')
            templates.push_back(d->path());
    std::sort(templates.begin(), templates.end());
    for (const fs::path& t : templates)
        m->m_verbs.push_back({L"template:" + fromFs(t.filename()), fromFs(t.stem())});
    return m;
}

ShellContextMenu::~ShellContextMenu() = default;

ShellResult ShellContextMenu::queryContextMenu(wxMenu& menu, int position, int first, int last, unsigned flags)
{
    wxMenu* target = &menu;
    if (m_isNewMenu) {
        target = new wxMenu;
        const int at = std::min<int>(std::max(position, 0), int(menu.GetMenuItemCount()));
        menu.Insert(std::size_t(at), wxID_ANY, translate(L"New"), target);
        position = 0;
    }
    int count = 0;
    std::size_t at = std::min<std::size_t>(std::size_t(std::max(position, 0)), target->GetMenuItemCount());
    for (std::size_t i = 0; i < m_verbs.size(); ++i) {
        const Verb& v = m_verbs[i];
        if (v.verb == L"rename" && !(flags & CMF_CANRENAME))
            continue;
        if (first + int(i) > last)
            break;
        if (v.verb.empty()) {
            if (at > 0)
                target->Insert(at++, wxID_SEPARATOR);
            continue;
        }
        target->Insert(at++, first + int(i), v.text);
        ++count;
    }
    return count;
}

String ShellContextMenu::getCommandString(int offset) const
{
    if (offset < 0 || offset >= int(m_verbs.size()))
        return String();
    return m_verbs[std::size_t(offset)].verb;
}

ShellResult ShellContextMenu::invokeCommand(wxWindow* window, int offset)
{
    const String verb = getCommandString(offset);
    return verb.empty() ? shell::E_INVALIDARG : invokeVerb(window, verb);
}

ShellResult ShellContextMenu::invokeVerb(wxWindow*, const String& verb)
{
    if (m_isNewMenu) {
        const String& folderPath = m_paths.front();
        if (!writableFolder(folderPath))
            return E_CANNOT_WRITE;
        std::error_code ec;
        if (verb == L"newfolder") {
            fs::create_directory(freeTarget(toFs(folderPath), toFs(translate(L"New Folder"))), ec);
            return ec ? shell::E_FAIL : shell::S_OK;
        }
        if (verb.StartsWith(L"template:")) {
            const String name = verb.Mid(9);
            const fs::path source = toFs(templatesFolder()) / toFs(name);
            if (name.Find(L'/') != wxNOT_FOUND || !fs::is_regular_file(source, ec))
                return shell::E_INVALIDARG;
            fs::copy_file(source, freeTarget(toFs(folderPath), toFs(name)), ec);
            return ec ? shell::E_FAIL : shell::S_OK;
        }
        return shell::E_INVALIDARG;
    }
    if (m_paths.empty())
        return shell::E_INVALIDARG;
    if (verb == L"open") {
        const std::string opener = platform::findProgramOnPath("xdg-open");
        for (const String& p : m_paths)
            if (opener.empty() || !platform::spawnDetached(opener, {ToUtf8(p)}))
                return shell::E_FAIL;
        return shell::S_OK;
    }
    if (verb == L"cut" || verb == L"copy")
        return writeClipboard(m_paths, verb == L"cut") ? shell::S_OK : shell::E_FAIL;
    if (verb == L"delete") {
        bool ok = true;
        for (const String& p : m_paths)
            ok = DeleteToRecycleBin(p) && ok;
        return ok ? shell::S_OK : shell::E_FAIL;
    }
    if ((verb == L"paste" || verb == L"pastelink") && m_paths.size() == 1)
        return pasteInto(m_paths.front(), verb == L"pastelink");
    return E_NOT_SUPPORTED; // rename is done by the view in place
}

ShellResult GetContextMenu(const ShellFolderPtr& folder, const std::vector<const ItemIdList*>& ids,
                           std::unique_ptr<ShellContextMenu>& out, int& version)
{
    if (!folder || ids.empty())
        return shell::E_INVALIDARG;
    std::vector<String> paths;
    for (const ItemIdList* id : ids) {
        std::uint32_t mask = shell::SFGAO_FILESYSTEM;
        const ShellResult hr = folder->getAttributesOf(id, mask);
        if (shell::Failed(hr))
            return hr;
        String path;
        if (mask & shell::SFGAO_FILESYSTEM)
            GetShellDisplayName(folder, id, shell::SHGDN_FORPARSING, path);
        paths.push_back(path);
    }
    out = ShellContextMenu::forItems(folder, std::move(paths));
    version = 3;
    return shell::S_OK;
}

bool ShowItemContextMenu(wxWindow* window, const ShellFolderPtr& folder, const std::vector<const ItemIdList*>& ids,
                         const wxPoint& screen, IRename* rename, int row)
{
    if (!folder)
        return false;
    std::unique_ptr<ShellContextMenu> cm;
    int version = 0;
    const ShellResult hr = GetContextMenu(folder, ids, cm, version);
    if (shell::Failed(hr)) {
        gui::wx::msgbox::AppErrorBox(translate(L"GetUIObjectOf failed. hr = %1").arg(hex8(hr)).str(), wxOK | wxCENTRE, window);
        return false;
    }
    wxMenu menu;
    const bool canRename = ids.size() == 1 && rename;
    const ShellResult count = cm->queryContextMenu(menu, 0, kShellCommandFirst, kShellCommandLast,
                                                   CMF_EXPLORE | (canRename ? CMF_CANRENAME : 0));
    if (shell::Failed(count) || count == 0)
        return false;
    const int command = track(window, menu, screen);
    if (command < kShellCommandFirst || command > kShellCommandLast)
        return false;
    if (canRename && command > 1 && cm->getCommandString(command - 1) == L"rename") {
        rename->rename(row);
        return false;
    }
    const ShellResult done = cm->invokeCommand(window, command - 1);
    if (shell::Failed(done))
        gui::wx::msgbox::AppErrorBox(translate(L"InvokeCommand failed. hr = %1").arg(hex8(done)).str(), wxOK | wxCENTRE, window);
    return true;
}

bool ShowFolderBackgroundMenu(wxWindow* window, const ShellNode& folder, const wxPoint& screen)
{
    wxMenu menu;
    const unsigned effects = GetPasteEffects(folder);
    menu.Append(kCommandPaste, translate(L"Paste"));
    menu.Enable(kCommandPaste, (effects & (PasteEffectCopy | PasteEffectMove)) != 0);
    menu.Append(kCommandPasteShortcut, translate(L"Paste Shortcut"));
    menu.Enable(kCommandPasteShortcut, (effects & PasteEffectLink) != 0);
    std::unique_ptr<ShellContextMenu> created;
    if (CreateNewMenu(folder, created)) {
        menu.AppendSeparator();
        created->queryContextMenu(menu, 3, kShellCommandFirst, kShellCommandLast, CMF_NORMAL);
    }
    const int command = track(window, menu, screen);
    if (command == kCommandPaste)
        InvokeFolderVerb(window, folder, L"paste", screen);
    else if (command == kCommandPasteShortcut)
        InvokeFolderVerb(window, folder, L"pastelink", screen);
    else if (created && command >= kShellCommandFirst && command <= kShellCommandLast)
        created->invokeCommand(window, command - 1);
    return true;
}

bool InvokeFolderVerb(wxWindow* window, const ShellNode& folder, const String& verb, const wxPoint&)
{
    std::unique_ptr<ShellContextMenu> cm;
    int version = 0;
    if (shell::Failed(GetContextMenu(folder.parentFolder(), {folder.relativeId()}, cm, version)))
        return false;
    return !shell::Failed(cm->invokeVerb(window, verb));
}

bool CreateNewMenu(const ShellNode& folder, std::unique_ptr<ShellContextMenu>& out)
{
    String path;
    if (!GetFolderDropTarget(folder, path))
        return false;
    out = ShellContextMenu::newMenu(path);
    return true;
}

unsigned GetPasteEffects(const ShellNode& folder)
{
    String path;
    if (!GetFolderDropTarget(folder, path))
        return 0;
    ClipboardFiles clip;
    if (!readClipboard(clip))
        return 0;
    return PasteEffectCopy | PasteEffectMove | PasteEffectLink;
}

bool GetFolderDropTarget(const ShellNode& folder, String& path)
{
    const ItemIdList* absolute = folder.getAbsoluteIdList();
    std::string p;
    if (!absolute || !shell::pathFromIdList(absolute, p) || !writableFolder(FromUtf8(p)))
        return false;
    path = FromUtf8(p);
    return true;
}

void SetContextMenuTracker(ContextMenuTracker t)
{
    tracker() = std::move(t);
}

} // namespace orvo
