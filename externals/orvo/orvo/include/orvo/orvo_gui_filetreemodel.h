#pragma once
// The folder tree of the file browser: one top row, the desktop, and below it the folders that
// lead to file-system folders. A node's children are listed when its rows are first asked for;
// whether a node not yet listed has children at all is checked later, in short batches on the
// GUI thread, so expand buttons are right without listing every folder. The model draws its
// own cells (icon and name). GUI thread only.

#include <memory>

#include "orvo/orvo_fieldtraits.h"
#include "orvo/orvo_gui_wx_bitmapgridcellrenderer.h"
#include "orvo/orvo_gui_wx_icon.h"
#include "orvo/orvo_shellpath.h"
#include "orvo/orvo_ttreemodel.h"

class wxPoint;
class wxWindow;

namespace orvo {

class FileTreeModelPrivate;

struct FileTreeModelData
{
    /// Every folder may have children until it is known to have none.
    bool expandable = true;
    ShellNode node;
    /// The in-folder display name (the normal one for the desktop).
    String name;
    gui::wx::Icon icon;
    gui::wx::Icon openIcon;
    /// The children are known: listed, or none to list.
    bool populated = false;
    /// Set on the children that a refresh found again.
    bool mark = false;
};

struct FileTreeModelNodeTraits : FieldTraits<FileTreeModelData>
{
    FileTreeModelNodeTraits();
};

class FileTreeModel : public TTreeModel<FileTreeModelNodeTraits>, public gui::wx::BitmapGridCellRenderer
{
public:
    explicit FileTreeModel(wxWindow* owner = nullptr);
    ~FileTreeModel() override;

    // The model's count owns it; the renderer side is handed to grids uncounted.
    using Model::addRef;
    using Model::release;

    /// The desktop: the one top-level row.
    Node* desktop() const;
    ShellPath pathOfIndex(const ModelIndex& index) const;
    ShellPath pathOfNode(const Node* node) const;
    /// The deepest node already in the tree on the way to the path; the desktop when nothing
    /// deeper matches or the desktop has no children yet. Lists nothing.
    Node* findNodeForPath(const ShellPath& path) const;
    /// Lists the desktop's children again, and those of every listed node below, keeping nodes
    /// that are still there.
    void refresh();
    /// The folder's background menu for the node; lists again and answers true when a command
    /// was carried out.
    bool showContextMenu(const ModelIndex& index, wxWindow* window, const wxPoint& screen);
    /// True when the node became known to have no children.
    bool checkSubfolders(TreeModelNode* node);
    FileTreeModelPrivate& deferred() const
    {
        return *m_d;
    }

    int rowCount(const ModelIndex& parent = ModelIndex::invalid()) const override;
    bool hasChildren(const ModelIndex& index) const override;
    bool isExpandable(const ModelIndex& index) const override;
    Variant data(const ModelIndex& index, int role = RoleDisplay) const override;
    std::uint32_t flags(const ModelIndex& index) const override;

private:
    void listChildren(Node* node, bool refresh);

    wxWindow* m_owner;
    std::unique_ptr<FileTreeModelPrivate> m_d;
};

} // namespace orvo
