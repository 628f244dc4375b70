#include "orvo/platform/shell.h"

#include "orvo/platform/folders.h"

#include <gio/gio.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace orvo::platform::shell {

namespace fs = std::filesystem;

namespace {

enum class Kind : std::uint8_t
{
    Desktop = 0,
    Home = 'H',
    Computer = 'C',
    Network = 'N',
    Root = 'R',
    Entry = 'F',
    Server = 'S',
};

struct Id
{
    Kind kind;
    std::string name;
};

struct Item
{
    Kind kind = Kind::Desktop;
    std::string path; // file-system kinds only
    std::string name; // entries and servers
};

bool validName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool decode(const std::uint8_t* list, std::vector<Id>& ids)
{
    ids.clear();
    if (!list)
        return false;
    for (const std::uint8_t* p = list;;) {
        const std::size_t cb = p[0] | (std::size_t(p[1]) << 8);
        if (cb == 0)
            return true;
        if (cb < 3)
            return false;
        const auto kind = static_cast<Kind>(p[2]);
        switch (kind) {
        case Kind::Home:
        case Kind::Computer:
        case Kind::Network:
        case Kind::Root:
        case Kind::Entry:
        case Kind::Server:
            break;
        default:
            return false;
        }
        ids.push_back({kind, std::string(reinterpret_cast<const char*>(p + 3), cb - 3)});
        p += cb;
    }
}

void appendId(IdList& out, Kind kind, const std::string& name)
{
    const std::size_t cb = 3 + name.size();
    out.push_back(static_cast<std::uint8_t>(cb & 0xFF));
    out.push_back(static_cast<std::uint8_t>(cb >> 8));
    out.push_back(static_cast<std::uint8_t>(kind));
    out.insert(out.end(), name.begin(), name.end());
}

IdList encode(const std::vector<Id>& ids)
{
    IdList out;
    for (const Id& id : ids)
        appendId(out, id.kind, id.name);
    out.push_back(0);
    out.push_back(0);
    return out;
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

bool resolve(const std::vector<Id>& ids, Item& item)
{
    item = Item{};
    for (const Id& id : ids) {
        switch (item.kind) {
        case Kind::Desktop:
            if (!id.name.empty())
                return false;
            if (id.kind == Kind::Home)
                item.path = homeFolder();
            else if (id.kind != Kind::Computer && id.kind != Kind::Network)
                return false;
            item.kind = id.kind;
            break;
        case Kind::Computer:
            if (id.kind != Kind::Root || !id.name.empty())
                return false;
            item.kind = Kind::Root;
            item.path = "/";
            break;
        case Kind::Network:
            if (id.kind != Kind::Server || !validName(id.name))
                return false;
            item.kind = Kind::Server;
            item.name = id.name;
            break;
        case Kind::Home:
        case Kind::Root:
        case Kind::Entry:
            if (id.kind != Kind::Entry || !validName(id.name))
                return false;
            item.kind = Kind::Entry;
            item.path = joinPath(item.path, id.name);
            item.name = id.name;
            break;
        case Kind::Server:
            return false;
        }
    }
    return true;
}

bool resolveList(const std::uint8_t* list, Item& item, std::vector<Id>* idsOut = nullptr)
{
    std::vector<Id> ids;
    if (!decode(list, ids) || !resolve(ids, item))
        return false;
    if (idsOut)
        *idsOut = std::move(ids);
    return true;
}

bool resolveCombined(const IdList& folder, const std::uint8_t* relative, Item& item)
{
    std::vector<Id> ids, rel;
    if (!decode(folder.data(), ids) || !decode(relative, rel))
        return false;
    ids.insert(ids.end(), rel.begin(), rel.end());
    return resolve(ids, item);
}

bool isFileSystem(Kind k)
{
    return k == Kind::Home || k == Kind::Root || k == Kind::Entry;
}

bool isDirectory(const std::string& path)
{
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool exists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Names that are not UTF-8 are shown with replacement characters; the ids keep the bytes.
std::string displayable(const std::string& name)
{
    if (g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr))
        return name;
    gchar* shown = g_utf8_make_valid(name.data(), static_cast<gssize>(name.size()));
    std::string out(shown);
    g_free(shown);
    return out;
}

std::string normalName(const Item& it)
{
    switch (it.kind) {
    case Kind::Desktop:
        return "Desktop";
    case Kind::Home:
        return "Home";
    case Kind::Computer:
        return "Computer";
    case Kind::Network:
        return "Network";
    case Kind::Root:
        return "File System";
    case Kind::Entry:
    case Kind::Server:
        return displayable(it.name);
    }
    return std::string();
}

std::string parsingName(const Item& it)
{
    switch (it.kind) {
    case Kind::Desktop:
        return "desktop:";
    case Kind::Computer:
        return "computer:";
    case Kind::Network:
        return "network:";
    case Kind::Server:
        return "//" + it.name;
    default:
        return it.path;
    }
}

std::string inFolderParsingName(const Item& it)
{
    switch (it.kind) {
    case Kind::Entry:
        return it.name;
    case Kind::Root:
        return "/";
    case Kind::Server:
        return "//" + it.name;
    case Kind::Desktop:
        return "desktop:";
    default:
        return normalName(it);
    }
}

HResult parseAbsolutePath(const std::string& text, IdList& out)
{
    std::vector<Id> ids{{Kind::Computer, {}}, {Kind::Root, {}}};
    const fs::path normal = fs::path(text).lexically_normal();
    for (const fs::path& part : normal.relative_path()) {
        const std::string s = part.native();
        if (s.empty() || s == ".")
            continue;
        if (!validName(s))
            return E_INVALIDARG;
        ids.push_back({Kind::Entry, s});
    }
    std::string path = "/";
    for (std::size_t i = 2; i < ids.size(); ++i)
        path = joinPath(path, ids[i].name);
    if (!exists(path))
        return E_FILE_NOT_FOUND;
    out = encode(ids);
    return S_OK;
}

HResult parseRelativePath(const std::string& folderPath, const std::string& text, IdList& out)
{
    if (text.empty() || text[0] == '/')
        return E_INVALIDARG;
    if (!isDirectory(folderPath))
        return E_NOT_A_FOLDER;
    const fs::path normal = fs::path(text).lexically_normal();
    std::vector<Id> ids;
    std::string path = folderPath;
    for (const fs::path& part : normal) {
        const std::string s = part.native();
        if (s.empty() || s == ".")
            continue;
        if (!validName(s))
            return E_INVALIDARG; // ".." would leave the folder
        ids.push_back({Kind::Entry, s});
        path = joinPath(path, s);
    }
    if (ids.empty())
        return E_INVALIDARG;
    if (!exists(path))
        return E_FILE_NOT_FOUND;
    out = encode(ids);
    return S_OK;
}

HResult parseServer(std::string name, IdList& out)
{
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    if (!validName(name))
        return E_BAD_NETPATH;
    out = encode({{Kind::Server, name}});
    return S_OK;
}

std::uint32_t attributesOf(const Item& it, std::uint32_t mask, HResult& hr)
{
    hr = S_OK;
    constexpr std::uint32_t virtualFolder = SFGAO_FOLDER | SFGAO_FILESYSANCESTOR;
    switch (it.kind) {
    case Kind::Desktop:
    case Kind::Computer:
        return virtualFolder | SFGAO_HASSUBFOLDER;
    case Kind::Network:
    case Kind::Server:
        return virtualFolder;
    default:
        break;
    }
    std::error_code ec;
    const fs::file_status link = fs::symlink_status(it.path, ec);
    if (!fs::exists(link)) {
        hr = E_FILE_NOT_FOUND;
        return 0;
    }
    std::uint32_t a = SFGAO_FILESYSTEM;
    if (it.kind == Kind::Entry) {
        a |= SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANLINK | SFGAO_CANRENAME | SFGAO_CANDELETE;
        if (fs::is_symlink(link))
            a |= SFGAO_LINK;
        if (it.name[0] == '.')
            a |= SFGAO_HIDDEN;
    }
    if (fs::is_directory(fs::status(it.path, ec))) {
        a |= SFGAO_FOLDER | SFGAO_FILESYSANCESTOR;
        if (mask & SFGAO_HASSUBFOLDER) {
            for (fs::directory_iterator d(it.path, fs::directory_options::skip_permission_denied, ec), end;
                 !ec && d != end; d.increment(ec)) {
                if (d->is_directory(ec)) {
                    a |= SFGAO_HASSUBFOLDER;
                    break;
                }
            }
        }
    } else {
        a |= SFGAO_STREAM;
    }
    if ((mask & SFGAO_READONLY) && ::access(it.path.c_str(), W_OK) != 0)
        a |= SFGAO_READONLY;
    return a;
}

std::string compareKey(const IdList& folder, const std::uint8_t* relative)
{
    Item it;
    if (!resolveCombined(folder, relative, it)) {
        const std::size_t n = idListSize(relative);
        return "2" + std::string(reinterpret_cast<const char*>(relative), n);
    }
    return (isFileSystem(it.kind) ? "0" : "1") + parsingName(it);
}

std::string contentDescription(const char* type)
{
    gchar* text = g_content_type_get_description(type);
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

} // namespace

std::size_t idListSize(const std::uint8_t* list)
{
    if (!list)
        return 0;
    std::size_t size = 0;
    for (;;) {
        const std::size_t cb = list[size] | (std::size_t(list[size + 1]) << 8);
        if (cb == 0)
            return size + 2;
        size += cb;
    }
}

Folder::Folder(IdList absolute) : m_absolute(std::move(absolute))
{
    if (m_absolute.size() < 2)
        m_absolute = {0, 0};
}

std::shared_ptr<Folder> Folder::desktop()
{
    static const std::shared_ptr<Folder> d = std::make_shared<Folder>(IdList{0, 0});
    return d;
}

bool Folder::isDesktop() const
{
    return m_absolute.size() == 2;
}

HResult Folder::parseDisplayName(const std::string& name, IdList& relative) const
{
    Item self;
    if (!resolveList(m_absolute.data(), self))
        return E_FAIL;
    if (name.empty() || name.find('\0') != std::string::npos)
        return E_INVALIDARG;
    switch (self.kind) {
    case Kind::Desktop:
        if (name == "desktop:") {
            relative = {0, 0};
            return S_OK;
        }
        if (name == "computer:" || name == "Computer") {
            relative = encode({{Kind::Computer, {}}});
            return S_OK;
        }
        if (name == "network:" || name == "Network") {
            relative = encode({{Kind::Network, {}}});
            return S_OK;
        }
        if (name == "Home") {
            relative = encode({{Kind::Home, {}}});
            return S_OK;
        }
        if (name.compare(0, 2, "//") == 0) {
            IdList server;
            const HResult hr = parseServer(name.substr(2), server);
            if (Failed(hr))
                return hr;
            relative = encode({{Kind::Network, {}}});
            relative.pop_back();
            relative.pop_back();
            relative.insert(relative.end(), server.begin(), server.end());
            return S_OK;
        }
        if (name[0] == '/')
            return parseAbsolutePath(name, relative);
        return E_INVALIDARG;
    case Kind::Computer:
        if (name == "/" || name == "File System") {
            relative = encode({{Kind::Root, {}}});
            return S_OK;
        }
        return E_INVALIDARG;
    case Kind::Network:
        return parseServer(name.compare(0, 2, "//") == 0 ? name.substr(2) : name, relative);
    case Kind::Server:
        return E_BAD_NETPATH;
    default:
        return parseRelativePath(self.path, name, relative);
    }
}

HResult Folder::bindToObject(const std::uint8_t* relative, std::shared_ptr<Folder>& out) const
{
    std::vector<Id> ids, rel;
    if (!decode(m_absolute.data(), ids) || !decode(relative, rel))
        return E_INVALIDARG;
    ids.insert(ids.end(), rel.begin(), rel.end());
    Item it;
    if (!resolve(ids, it))
        return E_INVALIDARG;
    if (isFileSystem(it.kind) && !isDirectory(it.path))
        return exists(it.path) ? E_NOT_A_FOLDER : E_FILE_NOT_FOUND;
    out = ids.empty() ? desktop() : std::make_shared<Folder>(encode(ids));
    return S_OK;
}

HResult Folder::getDisplayNameOf(const std::uint8_t* relative, std::uint32_t flags, std::string& out) const
{
    Item it;
    if (!resolveCombined(m_absolute, relative, it))
        return E_INVALIDARG;
    if (flags & SHGDN_FORPARSING)
        out = (flags & SHGDN_INFOLDER) ? inFolderParsingName(it) : parsingName(it);
    else if ((flags & SHGDN_FOREDITING) && it.kind == Kind::Entry)
        out = it.name;
    else
        out = normalName(it);
    return S_OK;
}

HResult Folder::getAttributesOf(const std::uint8_t* relative, std::uint32_t& mask) const
{
    Item it;
    if (!resolveCombined(m_absolute, relative, it))
        return E_INVALIDARG;
    HResult hr;
    const std::uint32_t a = attributesOf(it, mask, hr);
    if (Failed(hr))
        return hr;
    mask &= a;
    return S_OK;
}

int Folder::compareIds(const std::uint8_t* a, const std::uint8_t* b) const
{
    const int c = compareKey(m_absolute, a).compare(compareKey(m_absolute, b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

HResult Folder::enumObjects(std::uint32_t flags, std::vector<IdList>& children) const
{
    children.clear();
    Item self;
    if (!resolveList(m_absolute.data(), self))
        return E_FAIL;
    const bool folders = flags & SHCONTF_FOLDERS;
    const bool files = flags & SHCONTF_NONFOLDERS;
    switch (self.kind) {
    case Kind::Desktop:
        if (folders)
            for (Kind k : {Kind::Home, Kind::Computer, Kind::Network})
                children.push_back(encode({{k, {}}}));
        return S_OK;
    case Kind::Computer:
        if (folders)
            children.push_back(encode({{Kind::Root, {}}}));
        return S_OK;
    case Kind::Network:
    case Kind::Server:
        return S_OK;
    default:
        break;
    }
    std::error_code ec;
    fs::directory_iterator d(self.path, fs::directory_options::skip_permission_denied, ec);
    if (ec)
        return E_FILE_NOT_FOUND;
    std::vector<std::string> names;
    for (const fs::directory_iterator end; !ec && d != end; d.increment(ec)) {
        const std::string name = d->path().filename().native();
        if (!validName(name) || (name[0] == '.' && !(flags & SHCONTF_INCLUDEHIDDEN)))
            continue;
        std::error_code sec;
        const bool dir = d->is_directory(sec);
        if (dir ? folders : files)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& n : names)
        children.push_back(encode({{Kind::Entry, n}}));
    return S_OK;
}

HResult bindToParent(const std::uint8_t* absolute, std::shared_ptr<Folder>& folder, const std::uint8_t*& last)
{
    std::vector<Id> ids;
    Item it;
    if (!decode(absolute, ids) || !resolve(ids, it))
        return E_INVALIDARG;
    if (ids.empty()) {
        folder = Folder::desktop();
        last = absolute;
        return S_OK;
    }
    const std::uint8_t* p = absolute;
    for (std::size_t i = 0; i + 1 < ids.size(); ++i)
        p += p[0] | (std::size_t(p[1]) << 8);
    ids.pop_back();
    Item parent;
    resolve(ids, parent);
    if (isFileSystem(parent.kind) && !isDirectory(parent.path))
        return E_FILE_NOT_FOUND;
    folder = ids.empty() ? Folder::desktop() : std::make_shared<Folder>(encode(ids));
    last = p;
    return S_OK;
}

std::string documentsPath()
{
    return userDir("DOCUMENTS", "Documents");
}

HResult specialFolderLocation(int csidl, IdList& out)
{
    switch (csidl) {
    case CSIDL_DESKTOP:
        out = {0, 0};
        return S_OK;
    case CSIDL_DRIVES:
        out = encode({{Kind::Computer, {}}});
        return S_OK;
    case CSIDL_NETWORK:
        out = encode({{Kind::Network, {}}});
        return S_OK;
    case CSIDL_PROFILE:
        out = encode({{Kind::Home, {}}});
        return S_OK;
    case CSIDL_PERSONAL: {
        const std::string docs = documentsPath();
        if (!isDirectory(docs))
            return E_FILE_NOT_FOUND;
        // Under the home folder the documents are reached through Home, as the user sees them.
        const std::string home = homeFolder();
        if (home != "/" && docs.size() > home.size() + 1 && docs.compare(0, home.size(), home) == 0 &&
            docs[home.size()] == '/') {
            IdList rest;
            if (!Failed(parseRelativePath(home, docs.substr(home.size() + 1), rest))) {
                out = encode({{Kind::Home, {}}});
                out.pop_back();
                out.pop_back();
                out.insert(out.end(), rest.begin(), rest.end());
                return S_OK;
            }
        }
        return parseAbsolutePath(docs, out);
    }
    default:
        return E_INVALIDARG;
    }
}

bool pathFromIdList(const std::uint8_t* absolute, std::string& path)
{
    Item it;
    if (!resolveList(absolute, it) || !isFileSystem(it.kind))
        return false;
    path = it.path;
    return true;
}

std::string typeName(const std::uint8_t* absolute)
{
    Item it;
    if (!resolveList(absolute, it))
        return std::string();
    if (!isFileSystem(it.kind))
        return "System Folder";
    if (isDirectory(it.path))
        return contentDescription("inode/directory");
    gboolean uncertain = FALSE;
    gchar* type = g_content_type_guess(it.name.c_str(), nullptr, 0, &uncertain);
    std::string out = contentDescription(type);
    g_free(type);
    return out;
}

std::vector<std::string> iconNames(const std::uint8_t* absolute)
{
    Item it;
    if (!resolveList(absolute, it))
        return {};
    switch (it.kind) {
    case Kind::Desktop:
        return {"user-desktop", "folder"};
    case Kind::Home:
        return {"user-home", "folder"};
    case Kind::Computer:
        return {"computer"};
    case Kind::Network:
        return {"network-workgroup", "folder-remote"};
    case Kind::Server:
        return {"network-server", "folder-remote"};
    case Kind::Root:
        return {"drive-harddisk", "folder"};
    default:
        break;
    }
    if (!exists(it.path))
        return {};
    if (isDirectory(it.path))
        return {"folder"};
    std::vector<std::string> names;
    gboolean uncertain = FALSE;
    gchar* type = g_content_type_guess(it.name.c_str(), nullptr, 0, &uncertain);
    if (GIcon* icon = g_content_type_get_icon(type)) {
        if (G_IS_THEMED_ICON(icon))
            for (const gchar* const* n = g_themed_icon_get_names(G_THEMED_ICON(icon)); n && *n; ++n)
                names.emplace_back(*n);
        g_object_unref(icon);
    }
    g_free(type);
    names.emplace_back("text-x-generic");
    return names;
}

} // namespace orvo::platform::shell
