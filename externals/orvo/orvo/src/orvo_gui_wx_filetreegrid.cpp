#include "orvo/orvo_gui_wx_filetreegrid.h"

#include <wx/dataobj.h>
#include <wx/dnd.h>

#include <algorithm>

#include "orvo/orvo_filemoves.h"
#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_gui_wx_drageventhandler.h"
#include "orvo/orvo_gridaxis.h"
#include "orvo/orvo_gui_filetreemodel.h"
#include "orvo/orvo_modelselection.h"

namespace orvo::gui::wx {

class FileTreeGridDropTarget : public wxFileDropTarget
{
public:
    explicit FileTreeGridDropTarget(FileTreeGrid* grid) : m_grid(grid) {}

    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult) override
    {
        m_grid->dragOverRow(m_grid->indexAtWindowPoint(x, y).row());
        return wxDragCopy;
    }
    void OnLeave() override
    {
        m_grid->dragLeft();
    }
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override
    {
        std::vector<String> files;
        for (const wxString& n : names)
            files.emplace_back(n);
        const int row = m_grid->dropIndex().row();
        m_grid->dragLeft();
        return m_grid->dropFiles(row, files);
    }

private:
    FileTreeGrid* m_grid;
};

FileTreeGrid::FileTreeGrid(wxWindow* parent, long style) : AbstractTreeGrid(parent, style), m_model(new FileTreeModel(this))
{
    setModel(m_model.get());
    setCellRendererRaw(m_model.get());
    setSelectionUnit(1);
    m_dropTarget = new FileTreeGridDropTarget(this);
    viewport()->SetDropTarget(m_dropTarget);
    selectionChanged.connect(this, &FileTreeGrid::onSelection);
    expandedChanged.connect(this, &FileTreeGrid::onTreeExpanded);
    m_model->rowsInserted.connect(this, &FileTreeGrid::onTreeRowsInserted);
    m_model->changed.connect(this, &FileTreeGrid::onTreeChanged);
    contextMenuRequestedAt.connect(this, &FileTreeGrid::onContextMenuAt);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        fitColumn();
    });
}

FileTreeGrid::~FileTreeGrid()
{
    m_busy = true;
    m_walking = false;
    m_model->rowsInserted.disconnect(this);
    m_model->changed.disconnect(this);
    detachModel();
    setCellRenderer(RCPtr<GridCellRenderer>());
}

void FileTreeGrid::onTreeExpanded(const ModelIndex&, bool)
{
    if (m_walking)
        walk();
    fitColumn();
}

void FileTreeGrid::onTreeRowsInserted(const ModelIndex&, int, int)
{
    if (m_walking)
        walk();
}

void FileTreeGrid::onTreeChanged(const ModelSelection&, const Model*)
{
    fitColumn();
}

void FileTreeGrid::onContextMenuAt(const ModelIndex&, const wxPoint& screen)
{
    const ModelSelection rows = rootSelection();
    if (!rows.empty())
        m_model->showContextMenu(rows.first(), this, screen);
}

void FileTreeGrid::setPath(const ShellPath& path, bool expandFinal)
{
    m_wanted = path;
    m_walking = true;
    m_expandFinal = expandFinal;
    GuardedPtr<GuardedObject> self(this);
    pathChanged.emit(path);
    if (!self)
        return;
    pathTextChanged.emit(path.getPath());
    if (self)
        walk();
}

void FileTreeGrid::goUp()
{
    setPath(m_current.getParent(), m_expandFinal);
}

ShellPath FileTreeGrid::currentPath()
{
    const ModelSelection rows = rootSelection();
    if (rows.empty())
        return ShellPath();
    return m_model->pathOfIndex(rows.first());
}

String FileTreeGrid::currentPathText()
{
    return currentPath().getPath();
}

void FileTreeGrid::refreshFolders()
{
    m_model->refresh();
}

void FileTreeGrid::walk()
{
    if (m_busy)
    {
        // Rows arriving while the walk expands a node: walk once more afterwards.
        m_walkAgain = true;
        return;
    }
    m_busy = true;
    do
    {
        m_walkAgain = false;
        FileTreeModel::Node* node = m_model->findNodeForPath(m_wanted);
        if (!node)
            break;
        const bool reached = m_model->pathOfNode(node).equals(m_wanted);
        if (reached)
            m_walking = false;
        const ModelIndex index = m_model->indexOfNode(node);
        setRootSelection(ModelSelection(index));
        m_current = m_model->pathOfNode(node);
        const bool expand = !reached || m_expandFinal;
        if (expand != isRootExpanded(index))
            setRootExpanded(index, expand);
        ensureRootIndexVisible(index);
        // A node on the way whose children are all listed but holds no match ends the walk.
        if (!reached && !m_walkAgain && node->value.populated)
            m_walking = node->childCount() > 0 && m_model->findNodeForPath(m_wanted) != node;
    } while (m_walkAgain && m_walking);
    m_busy = false;
}

void FileTreeGrid::onSelection()
{
    if (m_busy)
        return;
    m_walking = false;
    const ShellPath path = currentPath();
    if (path.isEmpty() || path.equals(m_current))
        return;
    m_current = path;
    GuardedPtr<GuardedObject> self(this);
    pathChanged.emit(path);
    if (self)
        pathTextChanged.emit(path.getPath());
}

void FileTreeGrid::fitColumn()
{
    if (columnCount() < 1)
        return;
    wxClientDC dc(viewport());
    dc.SetFont(GetFont());
    int widest = 0;
    Model* shown = shownModel();
    const int rows = rowCount();
    for (int row = 0; row < rows && shown; ++row)
    {
        const ModelIndex index = indexFor(row, 0);
        const int width = dc.GetTextExtent(cellText(row, 0)).x + depth(index) * 10 + 72;
        widest = std::max(widest, width);
    }
    widest = std::max(widest, viewport()->GetClientSize().x);
    if (int(columnAxis().size(0)) != widest)
        setColWidth(0, float(widest));
}

void FileTreeGrid::startDrag(GridCellEvent& event)
{
    AbstractTreeGrid::startDrag(event);
    wxFileDataObject data;
    bool any = false;
    for (int row : selection().rows())
    {
        const String path = m_model->pathOfIndex(model()->mapToRoot(indexFor(row, 0))).getPath();
        if (!path.empty())
        {
            data.AddFile(path);
            any = true;
        }
    }
    if (!any)
        return;
    wxDropSource source(data, this);
    source.DoDragDrop(wxDrag_AllowMove);
    EndDrag();
    m_model->refresh();
}

void FileTreeGrid::dragOverRow(int row)
{
    setDropIndicator(row >= 0 ? ModelIndex(row, -1) : ModelIndex(), 2);
}

void FileTreeGrid::dragLeft()
{
    clearIndicators();
}

bool FileTreeGrid::dropFiles(int row, const std::vector<String>& files)
{
    if (files.empty())
        return false;
    ShellPath target = row >= 0 ? m_model->pathOfIndex(model()->mapToRoot(indexFor(row, 0))) : currentPath();
    if (target.isFile())
        target = target.getParent();
    const String folder = target.getPath();
    if (!DropMovesIntoFolder(files, folder))
        return false;
    const bool moved = MoveFilesToFolder(files, folder);
    m_model->refresh();
    return moved;
}

} // namespace orvo::gui::wx
