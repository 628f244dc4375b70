#pragma once
// The folder tree of the file browser: the desktop and the folders below it in a tree grid,
// opened level by level towards a wanted folder, with files dropped onto a folder moved into
// it and the selected folder reported through signals.

#include "orvo/orvo_gui_wx_abstracttreegrid.h"
#include "orvo/orvo_shellpath.h"

namespace orvo {
class FileTreeModel;
}

namespace orvo::gui::wx {

class FileTreeGridDropTarget;

class FileTreeGrid : public AbstractTreeGrid
{
public:
    explicit FileTreeGrid(wxWindow* parent, long style = wxBORDER_THEME);
    ~FileTreeGrid() override;

    FileTreeModel& treeModel() const
    {
        return *m_model;
    }
    /// Opens the tree towards the path and selects it; the final folder is expanded only when
    /// asked.
    void setPath(const ShellPath& path, bool expandFinal);
    void goUp();
    /// The first selected folder.
    ShellPath currentPath();
    String currentPathText();
    /// Lists the tree's folders again (the grid's own refresh repaints).
    void refreshFolders();
    /// Still opening the tree towards the wanted path.
    bool isWalking() const
    {
        return m_walking;
    }

    /// Moves the files into the folder of the grid row (-1: the current folder).
    bool dropFiles(int row, const std::vector<String>& files);
    void dragOverRow(int row);
    void dragLeft();

    Signal<const ShellPath&> pathChanged;
    Signal<const String&> pathTextChanged;

    void startDrag(GridCellEvent& event) override;

private:
    void walk();
    void onTreeExpanded(const ModelIndex& index, bool expanded);
    void onTreeRowsInserted(const ModelIndex& parent, int first, int last);
    void onTreeChanged(const ModelSelection& changed, const Model* model);
    void onSelection();
    void fitColumn();
    void onContextMenuAt(const ModelIndex& index, const wxPoint& screen);

    RefCountedGuardedPtr<FileTreeModel> m_model;
    FileTreeGridDropTarget* m_dropTarget = nullptr;
    ShellPath m_current;
    ShellPath m_wanted;
    bool m_walking = false;
    bool m_expandFinal = false;
    bool m_busy = false;
    bool m_walkAgain = false;
};

} // namespace orvo::gui::wx
