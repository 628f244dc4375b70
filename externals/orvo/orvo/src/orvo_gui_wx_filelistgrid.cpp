#include "orvo/orvo_gui_wx_filelistgrid.h"

#include <wx/dataobj.h>
#include <wx/dnd.h>
#include <wx/utils.h>

#include <algorithm>

#include "orvo/orvo_filemoves.h"
#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_gui_wx_drageventhandler.h"
#include "orvo/orvo_gui_wx_filelistitem.h"
#include "orvo/orvo_gui_wx_filelistmodel.h"
#include "orvo/orvo_gui_wx_filelistmodelrenderer.h"
#include "orvo/orvo_gui_wx_headerview.h"
#include "orvo/orvo_gui_wx_headerviewgridadapter.h"
#include "orvo/orvo_gui_wx_iconlookup.h"
#include "orvo/orvo_gui_wx_messagebox.h"
#include "orvo/orvo_gui_wx_textedit.h"
#include "orvo/orvo_modelselection.h"
#include "orvo/orvo_stringarg.h"

namespace orvo::gui::wx {

class FileListGridDropTarget : public wxFileDropTarget
{
public:
    explicit FileListGridDropTarget(FileListGrid* grid) : m_grid(grid) {}

    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult) override
    {
        const ModelIndex index = m_grid->indexAtWindowPoint(x, y);
        m_grid->dragOverRow(index.row());
        // The pointer shows a copy although the drop moves the files.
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
    FileListGrid* m_grid;
};

namespace {
int textWidth(const wxWindow& window, const char* text)
{
    return window.GetTextExtent(text).x;
}
} // namespace

FileListGrid::FileListGrid(wxWindow* parent, long style)
    : AbstractModelGrid(parent, style), m_model(new FileListModel(this))
{
    m_sort.setSourceModel(m_model.get());
    setModel(&m_sort);
    m_header = HeaderViewGridAdapter::create(this);
    m_header->setSortProxy(&m_sort);
    setCellRenderer(RCPtr<GridCellRenderer>(new FileListModelRenderer(m_model.get())));
    m_sort.setSort(FileListColumnName, ModelSortMode::Ascending);
    setColumns({FileListColumnName, FileListColumnSize, FileListColumnType, FileListColumnModified});
    m_dropTarget = new FileListGridDropTarget(this);
    viewport()->SetDropTarget(m_dropTarget);
    setSelectionUnit(1);
    selectionChanged.connect(this, &FileListGrid::onSelection);
    cellActivated.connect(this, &FileListGrid::onActivated);
    contextMenuRequestedAt.connect(this, &FileListGrid::onContextMenuAt);
    m_model->aboutToReset.connect(this, &FileListGrid::onListAboutToReset);
    m_model->reset.connect(this, &FileListGrid::applyWantedSelection);
    m_model->rowsInserted.connect(this, &FileListGrid::onListRowsInserted);
}

FileListGrid::~FileListGrid()
{
    // Taking the model away changes the selection: nothing is reported from here on.
    m_applyingSelection = true;
    m_model->reset.disconnect(this);
    m_model->aboutToReset.disconnect(this);
    m_model->rowsInserted.disconnect(this);
    detachModel();
}

void FileListGrid::setColumns(const std::vector<int>& kinds)
{
    m_model->setColumns(kinds);
    setColumnCount(int(kinds.size()));
    HeaderView* view = m_header ? m_header->headerView() : nullptr;
    for (int c = 0; c < int(kinds.size()); ++c)
    {
        const int kind = kinds[std::size_t(c)];
        const char* sample = kind == FileListColumnName   ? "AAAAAAAAAAAAAAAAAAAAAAAAAAAA"
                             : kind == FileListColumnSize ? "99999999"
                                                          : "9999-99-99 99:99ZZZX";
        setColWidth(c, float(textWidth(*this, sample)));
        setColumnAlignment(c, kind == FileListColumnSize ? 2 : 0);
        if (view)
        {
            const bool descending =
                kind == FileListColumnSize || kind == FileListColumnModified || kind == FileListColumnCreated;
            view->setDefaultSortOrder(c, descending ? HeaderSortDescending : HeaderSortAscending);
        }
    }
    if (m_header)
        m_header->setSortProxy(&m_sort);
    layoutChanged();
}

void FileListGrid::setFolder(const ShellPath& folder)
{
    wxBusyCursor busy;
    m_model->setFolder(folder);
}

std::vector<ShellPath> FileListGrid::selectedPaths() const
{
    std::vector<ShellPath> out;
    for (const String& p : m_selectedPaths)
        out.emplace_back(p);
    return out;
}

void FileListGrid::selectPath(const ShellPath& path)
{
    selectPathText(path.getPath());
}

void FileListGrid::setFolderPath(const String& folder)
{
    wxBusyCursor busy;
    m_model->setFolderPath(folder);
}

void FileListGrid::setFilter(const String& filter)
{
    m_filter = filter;
    m_model->setFilter(filter);
}

int FileListGrid::modelRow(int gridRow) const
{
    if (gridRow < 0)
        return -1;
    const ModelIndex shown = indexFor(gridRow, 0);
    return m_sort.mapIndexToModel(shown, m_model.get()).row();
}

void FileListGrid::onContextMenuAt(const ModelIndex&, const wxPoint& screen)
{
    showContextMenu(screen);
}

bool FileListGrid::showContextMenu(const wxPoint& screen)
{
    std::vector<int> rows;
    int first = -1;
    for (int row : selection().rows())
    {
        if (first < 0)
            first = row;
        rows.push_back(modelRow(row));
    }
    return m_model->showContextMenu(rows, this, screen, this, first);
}

void FileListGrid::onSelection()
{
    if (m_applyingSelection)
        return;
    m_selectedPaths.clear();
    for (int row : selection().rows())
    {
        const String path = m_model->pathTextOfRow(modelRow(row));
        if (!path.empty())
            m_selectedPaths.push_back(path);
    }
    if (selectionPathChanged.hasSlots())
        selectionPathChanged.emit(m_selectedPaths.empty() ? ShellPath() : ShellPath(m_selectedPaths.front()));
    else if (selectionTextChanged.hasSlots())
        selectionTextChanged.emit(selectedPathText());
}

String FileListGrid::selectedPathText() const
{
    return m_selectedPaths.empty() ? String() : m_selectedPaths.front();
}

void FileListGrid::onActivated(const ModelIndex& index)
{
    const int row = m_sort.mapIndexToModel(index, m_model.get()).row();
    FileListItem* item = m_model->item(row);
    if (!item)
        return;
    if (itemActivated.hasSlots())
        itemActivated.emit(ShellPath(item->path()));
    else if (item->isFolder())
        folderActivated.emit(item->path());
    else
        fileActivated.emit(item->path());
}

void FileListGrid::selectPathText(const String& path)
{
    m_selectedPaths.assign(1, path);
    applyWantedSelection();
}

void FileListGrid::onListAboutToReset()
{
    // What the grid does to its selection while the rows are replaced is not the user's choice.
    m_applyingSelection = true;
}

void FileListGrid::onListRowsInserted(const ModelIndex&, int, int)
{
    applyWantedSelection();
}

void FileListGrid::applyWantedSelection()
{
    // The grid keeps its selection on the model's rows; the wanted one is set there.
    const ModelSelection rows = m_model->rowsForPathTexts(m_selectedPaths);
    if (rows.rows() == rootSelection().rows() && m_sort.mapSelectionFromSource(rows).rows() == selection().rows())
    {
        m_applyingSelection = false;
        return;
    }
    m_applyingSelection = true;
    setRootSelection(rows);
    m_applyingSelection = false;
}

String FileListGrid::currentName()
{
    FileListItem* item = m_model->item(modelRow(currentIndex().row()));
    return item ? item->name : String();
}

void FileListGrid::rename(int row)
{
    ModelSelection one;
    one.add(ModelIndex(row, -1));
    selectIndexes(one);
    edit(row, 0, 1);
}

TextEdit* FileListGrid::nameEditor() const
{
    return m_editor.get();
}

wxWindow* FileListGrid::createEditor(int row, int column)
{
    if (column != 0)
        return nullptr;
    const int mrow = modelRow(row);
    const String path = m_model->pathTextOfRow(mrow);
    if (path.empty())
        return nullptr;
    const String text = m_model->text(m_model->createIndex(mrow, 0), FileListModel::RoleEditName);
    if (text.empty())
        return nullptr;
    auto* editor = new TextEdit(viewport(), text);
    m_editor = editor;
    m_editedPath = path;
    editor->SetFocus();
    editor->editingFinished.connect(this, &FileListGrid::onNameEdited);
    editor->Bind(wxEVT_DESTROY, [this, editor](wxWindowDestroyEvent& e) {
        e.Skip();
        if (e.GetWindow() == editor)
        {
            editor->editingFinished.disconnect(this);
            m_editedPath.clear();
        }
    });
    return editor;
}

void FileListGrid::onNameEdited(const String& text)
{
    const String path = m_editedPath;
    m_editedPath.clear();
    if (!path.empty() && !text.empty())
        m_model->rename(path, text);
    closeEditor(CloseEditorDiscard);
}

void FileListGrid::createNewFolder()
{
    const String folder = m_model->folderPath();
    if (folder.empty())
        return;
    const String defaultName = translate("New Folder - %0").arg(wxTheApp ? wxTheApp->GetAppDisplayName() : wxString()).str();
    const String name = msgbox::AppGetTextFromUser(translate("Name for New Folder"), defaultName,
                                                   FindThemedPng(std::string("folder-open.48x48.png")), this, String());
    if (name.empty())
        return;
    const String path = AppendPath(folder, name);
    if (!CreateDirectories(path))
    {
        msgbox::AppErrorBox(translate("Cannot create the folder %0.").arg(path).str(), wxOK, this);
        return;
    }
    m_model->refresh();
    const ShellPath child = m_model->folder().getChild(name);
    selectPathText(child.isEmpty() ? path : child.getPath());
}

void FileListGrid::startDrag(GridCellEvent& event)
{
    AbstractModelGrid::startDrag(event);
    if (m_selectedPaths.empty())
        return;
    wxFileDataObject data;
    for (const String& path : m_selectedPaths)
        data.AddFile(path);
    wxDropSource source(data, this);
    source.DoDragDrop(wxDrag_AllowMove);
    EndDrag();
    m_model->refresh();
}

void FileListGrid::dragOverRow(int row)
{
    setDropIndicator(row >= 0 ? ModelIndex(row, -1) : ModelIndex(), 2);
}

void FileListGrid::dragLeft()
{
    clearIndicators();
}

bool FileListGrid::dropFiles(int row, const std::vector<String>& files)
{
    if (files.empty())
        return false;
    String folder;
    if (FileListItem* item = m_model->item(modelRow(row)))
        folder = item->isFolder() ? item->path() : GetParentPath(item->path());
    else
        folder = m_model->folderPath();
    if (!DropMovesIntoFolder(files, folder))
        return false;
    const bool moved = MoveFilesToFolder(files, folder);
    m_model->refresh();
    return moved;
}

} // namespace orvo::gui::wx
