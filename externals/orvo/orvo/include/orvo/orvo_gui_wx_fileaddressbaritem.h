#pragma once
// The file address bar's entries: one shell location per item, the drop-down list and the
// completion list over them (with their cell renderers), and the deferred "go there" call.

#include <functional>
#include <thread>

#include <wx/bitmap.h>

#include "orvo/orvo_gui_wx_basicgridcellrenderer.h"
#include "orvo/orvo_randomaccessmodel.h"
#include "orvo/orvo_shellpath.h"

namespace orvo::gui::wx {

class FileAddressBar;

class FileAddressBarItem
{
public:
    FileAddressBarItem() = default;
    /// Clones the list.
    explicit FileAddressBarItem(const ItemIdList* pidl);
    FileAddressBarItem(const FileAddressBarItem& other);
    FileAddressBarItem& operator=(const FileAddressBarItem& other);
    FileAddressBarItem(FileAddressBarItem&&) noexcept = default;
    FileAddressBarItem& operator=(FileAddressBarItem&&) noexcept = default;

    const ItemIdList* pidl() const
    {
        return m_pidl.get();
    }
    /// The location, made again on a thread other than the one that made it (or when it is
    /// not valid): shell objects stay on the thread that made them.
    const ShellPath& node() const;
    std::thread::id threadId() const
    {
        return m_threadId;
    }
    /// The small icon from the icon theme; GUI thread only. Nothing changes without an icon.
    void loadIcon();
    const wxBitmap& icon() const
    {
        return m_icon;
    }
    /// The in-folder name, filled on first use.
    const String& label() const;
    /// The file-system path, or the normal display name of a virtual location.
    String pathText() const;
    /// Levels below the desktop (ids of the list) unless set.
    int depth() const;
    void setDepth(int depth)
    {
        m_depth = depth;
    }

private:
    IdListPtr m_pidl;
    mutable std::thread::id m_threadId;
    mutable ShellPath m_node;
    wxBitmap m_icon;
    mutable String m_label;
    mutable int m_depth = -1;
};

/// Sorts by label, ascending, without regard to case.
void SortAddressBarItems(std::vector<FileAddressBarItem>& items);

/// The drop-down list: one column, the item's path text.
struct FileAddressBarItemTraits : ModelTraitsBase<FileAddressBarItem>
{
    FileAddressBarItemTraits();
};

/// The completion list: one column, the item's path text (matched against the typed path).
struct FileAddressBarItemAutocompleteTraits : ModelTraitsBase<FileAddressBarItem>
{
    FileAddressBarItemAutocompleteTraits();
};

/// Sorts itself by the address-bar name without regard to case; rows come only from the bar.
template <class Traits>
class FileAddressBarItemModel : public DequeModel<FileAddressBarItem, Traits>
{
public:
    ~FileAddressBarItemModel() override = default;

    void sort(int column, int mode) override;
    bool insertRow(int, const ModelIndex& = ModelIndex::invalid()) override
    {
        return false;
    }
    /// Replaces every row with the items, with one reset notification.
    void assign(std::vector<FileAddressBarItem>&& items);
    /// The renderer shared by the views of this model.
    const RCPtr<GridCellRenderer>& cellRenderer();

private:
    RCPtr<GridCellRenderer> m_renderer;
};

using FileAddressBarTreeModel = FileAddressBarItemModel<FileAddressBarItemTraits>;
using FileAddressBarCompletionModel = FileAddressBarItemModel<FileAddressBarItemAutocompleteTraits>;

extern template class FileAddressBarItemModel<FileAddressBarItemTraits>;
extern template class FileAddressBarItemModel<FileAddressBarItemAutocompleteTraits>;

/// Indents each row by 12 pixels per depth level and draws the item's icon at its left.
class FileAddressBarTreeRenderer : public BasicGridCellRenderer
{
public:
    static constexpr int kIndentPerLevel = 12;
    explicit FileAddressBarTreeRenderer(FileAddressBarTreeModel* model);
    void draw(GridCellRenderInfo& info) override;

private:
    GuardedPtr<Model> m_model;
};

/// The item's icon beside its text.
class FileAddressBarCompletionRenderer : public BasicGridCellRenderer
{
public:
    explicit FileAddressBarCompletionRenderer(FileAddressBarCompletionModel* model);
    void draw(GridCellRenderInfo& info) override;
    int preferredWidth(GridCellRenderInfo& info) override;

private:
    GuardedPtr<Model> m_model;
};

/// Asks the bar to go to the location when called; nothing once the bar is gone.
class FileAddressBarSelectPath
{
public:
    FileAddressBarSelectPath(FileAddressBar* bar, const ShellPath& path);
    void operator()() const;

private:
    GuardedPtr<FileAddressBar> m_bar;
    ShellPath m_path;
};

} // namespace orvo::gui::wx
