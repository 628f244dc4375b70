#pragma once
// The items of one folder as a model: columns Name, Size, Type, Date Modified, Date Created
// (and last access), icons, renaming. The folder is listed on a worker thread and listed again
// whenever it changes on disk. GUI thread only.

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "orvo/orvo_gui_wx_icon.h"
#include "orvo/orvo_model.h"
#include "orvo/orvo_shellpath.h"

class wxPoint;
class wxWindow;

namespace orvo {
class IRename;
}

namespace orvo::gui::wx {

class FileListItem;
class FileListModelPrivate;

enum FileListColumn : int
{
    FileListColumnName = 0,
    FileListColumnSize = 1,
    FileListColumnType = 2,
    FileListColumnModified = 3,
    FileListColumnCreated = 4,
    FileListColumnAccessed = 5,
    /// What columnKind answers for a column out of range.
    FileListColumnNone = 6,
};

/// The translated title of a column kind; empty for last access and unknown kinds.
String FileListColumnTitle(int kind);

class FileListModel : public Model
{
public:
    static constexpr int RoleIcon = 10;
    static constexpr int RoleToolTip = 6;
    static constexpr int RoleEditName = 13;

    explicit FileListModel(wxWindow* owner = nullptr);
    ~FileListModel() override;

    /// Lists the folder and watches it. Folders without a file-system path (the desktop and
    /// the other virtual folders) list as empty.
    void setFolder(const ShellPath& folder);
    const ShellPath& folder() const
    {
        return m_folder;
    }
    /// setFolder by the file-system path.
    void setFolderPath(const String& folder);
    const String& folderPath() const;
    void setContentMode(int mode);
    int contentMode() const;
    void setFilter(const String& filter);
    void setColumns(const std::vector<int>& kinds);
    const std::vector<int>& columns() const
    {
        return m_columns;
    }
    /// Lists the current folder again.
    void refresh();
    /// Renames the item in its folder; false (and nothing changed) for an empty name, a name
    /// with a separator, "." or "..", a name already taken, or a failed rename.
    bool rename(const String& itemPath, const String& newName);
    bool rename(const ShellPath& item, const String& newName)
    {
        return rename(item.getPath(), newName);
    }

    /// The items' menu for the rows (model rows) or, with none, the folder's background menu;
    /// renameRow is the grid row the rename handler edits. Lists again and answers true when a
    /// command was carried out.
    bool showContextMenu(const std::vector<int>& rows, wxWindow* window, const wxPoint& screen, IRename* rename,
                         int renameRow);

    FileListItem* item(int row) const;
    /// Empty when the row is missing.
    ShellPath pathOfRow(int row) const;
    String pathTextOfRow(int row) const;
    Icon iconOfRow(int row);
    bool isValidRow(int row) const;
    int columnKind(int column) const;
    /// Whole rows whose paths are among the given ones.
    ModelSelection rowsForPathTexts(const std::vector<String>& paths) const;
    ModelSelection rowsForPaths(const std::vector<ShellPath>& paths) const;
    /// Waiting for the worker.
    bool isListing() const;
    /// The number of the last request sent.
    int lastRequest() const;

    /// After every listing that ran to its end, before its items are taken.
    Signal<> listed;

    String text(const ModelIndex& index, int role = RoleDisplay) const override;
    Variant data(const ModelIndex& index, int role = RoleDisplay) const override;
    bool setData(const ModelIndex& index, const Variant& value, int role = RoleEdit) override;
    int rowCount(const ModelIndex& parent = ModelIndex::invalid()) const override;
    int columnCount(const ModelIndex& parent = ModelIndex::invalid()) const override;
    String columnName(int column, const ModelIndex& parent = ModelIndex::invalid()) const override;
    std::uint32_t flags(const ModelIndex& index) const override;

private:
    void onItemsReady(int number);
    void onFinished(int number);
    void takeInto(int number, bool last);
    Icon iconForExtension(const String& extension);

    wxWindow* m_owner;
    ShellPath m_folder;
    std::unique_ptr<FileListModelPrivate> m_d;
    std::vector<int> m_columns{FileListColumnName};
    std::unordered_map<std::wstring, std::pair<Icon, String>> m_iconCache;
};

} // namespace orvo::gui::wx
