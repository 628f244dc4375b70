#include "orvo/orvo_gui_wx_filelistmodel.h"

#include <wx/artprov.h>
#include <wx/numformatter.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "orvo/orvo_datetime.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_gui_shellcontextmenu.h"
#include "orvo/orvo_gui_wx_filelistitem.h"
#include "orvo/orvo_gui_wx_filelistmodelprivate.h"
#include "orvo/orvo_gui_wx_iconsource.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_modelselection.h"
#include "orvo/orvo_registrykey.h"
#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_variant.h"

namespace orvo::gui::wx {

namespace {

/// The default icon location of an extension: the class named by the extension's key, then
/// that class's DefaultIcon; empty when either is missing.
String DefaultIconLocation(const String& extension)
{
    try
    {
        RegistryKey ext = RegistryKey::subKey(RegistryKey::classesRoot(), extension);
        bool ok = false;
        const String className = ext.queryValue(nullptr, &ok).toString(String(), &ok);
        if (!ok || className.empty())
            return String();
        RegistryKey icon(RegistryKey::localMachine());
        icon.open("SOFTWARE\\CLASSES\\" + className + "\\DefaultIcon", 0x20019);
        return icon.queryValue(nullptr, &ok).toString(String(), &ok);
    }
    catch (const std::exception&)
    {
        return String();
    }
}

Icon ArtIcon(const wxArtID& id)
{
    const wxBitmap bitmap = wxArtProvider::GetBitmap(id, wxART_LIST, wxSize(16, 16));
    return bitmap.IsOk() ? Icon::fromBitmap(bitmap) : Icon();
}

} // namespace

String FileListColumnTitle(int kind)
{
    switch (kind)
    {
    case FileListColumnName:
        return translate("Name");
    case FileListColumnSize:
        return translate("Size");
    case FileListColumnType:
        return translate("Type");
    case FileListColumnModified:
        return translate("Date Modified");
    case FileListColumnCreated:
        return translate("Date Created");
    default:
        return String();
    }
}

// ---- private part

FileListModelPrivate::FileListModelPrivate(FileListModel* model) : model(model) {}

FileListModelPrivate::~FileListModelPrivate()
{
    thread.stop();
    watch.disconnect();
    watcher.stop();
}

void FileListModelPrivate::request()
{
    FileListRequest r = FileListRequest::forMode(mode);
    r.folder = folder;
    r.filter = filter;
    staged.clear();
    replaced = false;
    lastRequest = thread.request(std::move(r));
}

FileListItem* FileListModelPrivate::item(int row) const
{
    if (row < 0 || std::size_t(row) >= items.size())
        return nullptr;
    return items[std::size_t(row)].get();
}

// ---- model

FileListModel::FileListModel(wxWindow* owner) : m_owner(owner), m_d(std::make_unique<FileListModelPrivate>(this))
{
    m_d->thread.itemsReady.connect(this, &FileListModel::onItemsReady);
    m_d->thread.finished.connect(this, &FileListModel::onFinished);
    m_d->thread.start();
}

FileListModel::~FileListModel() = default;

void FileListModel::setFolder(const ShellPath& folder)
{
    m_folder = folder;
    const String path = folder.getPath();
    // A network computer's parsing name is no folder to list.
    setFolderPath(path.StartsWith("//") ? String() : path);
    m_folder = folder;
}

void FileListModel::setFolderPath(const String& folder)
{
    m_folder = folder.empty() ? ShellPath() : ShellPath(folder);
    m_d->folder = folder;
    m_d->showEarly = true;
    refresh();
    m_d->watch.disconnect();
    if (!folder.empty())
        m_d->watch = m_d->watcher.watch(folder, this, [this](const String&) { refresh(); });
}

const String& FileListModel::folderPath() const
{
    return m_d->folder;
}

void FileListModel::setContentMode(int mode)
{
    m_d->mode = mode;
    refresh();
}

int FileListModel::contentMode() const
{
    return m_d->mode;
}

void FileListModel::setFilter(const String& filter)
{
    m_d->filter = filter;
    refresh();
}

void FileListModel::setColumns(const std::vector<int>& kinds)
{
    const int before = int(m_columns.size());
    m_columns = kinds;
    const int after = int(m_columns.size());
    if (before != after)
    {
        if (before > 0)
            emitColumnsRemoved(ModelIndex::invalid(), 0, before - 1);
        if (after > 0)
            emitColumnsInserted(ModelIndex::invalid(), 0, after - 1);
    }
    notifyChanged();
}

void FileListModel::refresh()
{
    m_d->request();
}

bool FileListModel::rename(const String& itemPath, const String& newName)
{
    if (itemPath.empty() || newName.empty() || newName == "." || newName == ".." || newName.Find(L'/') != wxNOT_FOUND ||
        newName.Find(L'\0') != wxNOT_FOUND)
        return false;
    const String target = AppendPath(GetParentPath(itemPath), newName);
    if (target == itemPath)
        return true;
    namespace fs = std::filesystem;
    std::error_code ec;
    // Renaming onto an existing item would replace it: refused.
    if (fs::symlink_status(fs::path(ToUtf8(target)), ec).type() != fs::file_type::not_found)
        return false;
    fs::rename(fs::path(ToUtf8(itemPath)), fs::path(ToUtf8(target)), ec);
    refresh();
    return !ec;
}

bool FileListModel::showContextMenu(const std::vector<int>& rows, wxWindow* window, const wxPoint& screen,
                                    IRename* rename, int renameRow)
{
    std::vector<ShellPath> items;
    for (int row : rows)
        if (const FileListItem* i = item(row))
        {
            ShellPath p(i->path());
            if (p.isValid())
                items.push_back(p);
        }
    bool done = false;
    if (items.empty())
        done = ShowFolderBackgroundMenu(window, m_folder.node(), screen);
    else
    {
        ShellFolderPtr folder;
        if (ShellPath(items.front().getParent()).node().bindFolder(folder) != platform::shell::S_OK || !folder)
            return false;
        std::vector<const ItemIdList*> ids;
        for (const ShellPath& p : items)
            ids.push_back(IdListLast(p.idList()));
        done = ShowItemContextMenu(window, folder, ids, screen, rename, renameRow);
    }
    if (done)
        refresh();
    return done;
}

FileListItem* FileListModel::item(int row) const
{
    return m_d->item(row);
}

ShellPath FileListModel::pathOfRow(int row) const
{
    const FileListItem* i = item(row);
    return i ? ShellPath(i->path()) : ShellPath();
}

String FileListModel::pathTextOfRow(int row) const
{
    const FileListItem* i = item(row);
    return i ? i->path() : String();
}

Icon FileListModel::iconOfRow(int row)
{
    FileListItem* i = item(row);
    if (!i)
        return Icon();
    if (!i->iconMade)
    {
        i->iconMade = true;
        if (!i->isFolder())
        {
            i->icon = iconForExtension(GetFileExtension(i->path()));
            if (!i->icon.isEmpty())
                i->iconLocation = m_iconCache[GetFileExtension(i->path()).ToStdWstring()].second;
        }
        if (i->icon.isEmpty())
        {
            // The system's small icons of a folder and of a plain file.
            static const Icon folder = ArtIcon(wxART_FOLDER);
            static const Icon file = ArtIcon(wxART_NORMAL_FILE);
            i->icon = i->isFolder() ? folder : file;
        }
    }
    return i->icon;
}

Icon FileListModel::iconForExtension(const String& extension)
{
    const std::wstring key = extension.ToStdWstring();
    auto found = m_iconCache.find(key);
    if (found != m_iconCache.end())
        return found->second.first;
    std::pair<Icon, String> entry;
    const String location = extension.empty() ? String() : DefaultIconLocation(extension);
    if (!location.empty() && IsRegularFile(location))
    {
        try
        {
            const std::string bytes = ReadFileBytes(location);
            const int size = 24 * ScreenDpiScalePercent() / 100;
            entry.first = Icon(std::make_shared<IconSourceIco>(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), size));
            entry.second = location;
        }
        catch (const std::exception&)
        {
            entry = {};
        }
    }
    m_iconCache.emplace(key, entry);
    return entry.first;
}

bool FileListModel::isValidRow(int row) const
{
    return item(row) != nullptr;
}

int FileListModel::columnKind(int column) const
{
    if (column < 0 || std::size_t(column) >= m_columns.size())
        return FileListColumnNone;
    return m_columns[std::size_t(column)];
}

ModelSelection FileListModel::rowsForPathTexts(const std::vector<String>& paths) const
{
    ModelSelection result;
    if (paths.empty())
        return result;
    for (std::size_t row = 0; row < m_d->items.size(); ++row)
    {
        const String& path = m_d->items[row]->path();
        if (std::find(paths.begin(), paths.end(), path) != paths.end())
            result.add(ModelIndex(int(row), -1));
    }
    return result;
}

ModelSelection FileListModel::rowsForPaths(const std::vector<ShellPath>& paths) const
{
    // Equal locations have equal file-system paths here; the texts are compared.
    std::vector<String> texts;
    for (const ShellPath& p : paths)
    {
        const String text = p.getPath();
        if (!text.empty())
            texts.push_back(text);
    }
    return rowsForPathTexts(texts);
}

bool FileListModel::isListing() const
{
    return m_d->thread.isBusy();
}

int FileListModel::lastRequest() const
{
    return m_d->lastRequest;
}

String FileListModel::text(const ModelIndex& index, int role) const
{
    FileListItem* i = item(index.row());
    if (!i)
        return String();
    const int kind = columnKind(index.column());
    if (kind == FileListColumnName)
    {
        if (role == RoleToolTip)
            return i->path();
        if (role == RoleEditName || role == RoleDisplay)
            return i->name;
        return String();
    }
    if (role != RoleDisplay)
        return String();
    switch (kind)
    {
    case FileListColumnSize:
        if (i->isFolder())
            return String();
        return String(wxNumberFormatter::ToString(static_cast<wxLongLong_t>(i->attributes().size / 1024),
                                                  wxNumberFormatter::Style_WithThousandsSep)) +
               " KB";
    case FileListColumnType:
        return i->typeName();
    case FileListColumnModified:
        return FileTimeText(i->attributes().lastWriteTime);
    case FileListColumnCreated:
        return FileTimeText(i->attributes().creationTime);
    case FileListColumnAccessed:
        return FileTimeText(i->attributes().lastAccessTime);
    default:
        return String();
    }
}

Variant FileListModel::data(const ModelIndex& index, int role) const
{
    FileListItem* i = item(index.row());
    if (i && role == RoleSortValue)
    {
        switch (columnKind(index.column()))
        {
        case FileListColumnName:
            return Variant(i->sortKey());
        case FileListColumnSize:
            return Variant(std::uint64_t(i->attributes().size));
        case FileListColumnType:
            return Variant(i->typeName());
        case FileListColumnModified:
            return Variant(std::uint64_t(i->attributes().lastWriteTime));
        case FileListColumnCreated:
            return Variant(std::uint64_t(i->attributes().creationTime));
        case FileListColumnAccessed:
            return Variant(std::uint64_t(i->attributes().lastAccessTime));
        default:
            break;
        }
    }
    if (i && role == RoleIcon)
        return Variant(const_cast<FileListModel*>(this)->iconOfRow(index.row()));
    return Model::data(index, role);
}

bool FileListModel::setData(const ModelIndex& index, const Variant& value, int role)
{
    const FileListItem* i = item(index.row());
    if (role != RoleEditName || !i)
        return false;
    return rename(i->path(), value.toString());
}

int FileListModel::rowCount(const ModelIndex& parent) const
{
    return parent.row() >= 0 ? 0 : int(m_d->items.size());
}

int FileListModel::columnCount(const ModelIndex&) const
{
    return int(m_columns.size());
}

String FileListModel::columnName(int column, const ModelIndex&) const
{
    return FileListColumnTitle(columnKind(column));
}

std::uint32_t FileListModel::flags(const ModelIndex&) const
{
    return 3;
}

void FileListModel::onItemsReady(int number)
{
    if (number == m_d->lastRequest)
        takeInto(number, false);
}

void FileListModel::onFinished(int number)
{
    listed.emit();
    if (number == m_d->lastRequest)
        takeInto(number, true);
}

void FileListModel::takeInto(int number, bool last)
{
    std::vector<FileListItemPtr> batch;
    if (!m_d->thread.takeResults(number, batch))
        return;
    if (!m_d->showEarly)
    {
        m_d->staged.insert(m_d->staged.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
        if (last)
        {
            emitAboutToReset();
            m_d->items.swap(m_d->staged);
            m_d->staged.clear();
            notifyReset();
        }
        return;
    }
    if (!m_d->replaced)
    {
        // The new folder's first rows replace the old folder's.
        m_d->replaced = true;
        emitAboutToReset();
        m_d->items.swap(batch);
        notifyReset();
    }
    else if (!batch.empty())
    {
        const int first = int(m_d->items.size());
        m_d->items.insert(m_d->items.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
        emitRowsInserted(ModelIndex::invalid(), first, int(m_d->items.size()) - 1);
        notifyChanged();
    }
    if (last)
        m_d->showEarly = false;
}

} // namespace orvo::gui::wx
