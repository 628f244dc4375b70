#pragma once
// The file list of the file browser: a folder's items under a sortable header, with icons,
// in-place renaming of names, new folders, files dragged out and dropped in (moved into the
// folder under the pointer), and signals for the selected and activated items. The selection
// follows its items across new listings of the folder.

#include <vector>

#include "orvo/orvo_gui_wx_abstractmodelgrid.h"
#include "orvo/orvo_irename.h"
#include "orvo/orvo_modelproxysort.h"
#include "orvo/orvo_shellpath.h"

namespace orvo::gui::wx {

class FileListModel;
class FileListGridDropTarget;
class HeaderViewGridAdapter;
class TextEdit;

class FileListGrid : public AbstractModelGrid, public IRename
{
public:
    explicit FileListGrid(wxWindow* parent, long style = wxBORDER_THEME);
    ~FileListGrid() override;

    FileListModel& listModel() const
    {
        return *m_model;
    }
    ModelProxySort& sortProxy()
    {
        return m_sort;
    }
    HeaderViewGridAdapter* header() const
    {
        return m_header.get();
    }

    void setColumns(const std::vector<int>& kinds);
    /// Lists the folder under the busy cursor.
    void setFolder(const ShellPath& folder);
    void setFolderPath(const String& folder);
    void setFilter(const String& filter);
    const String& filter() const
    {
        return m_filter;
    }
    const std::vector<String>& selectedPathTexts() const
    {
        return m_selectedPaths;
    }
    std::vector<ShellPath> selectedPaths() const;
    /// Asks for a name and creates the folder in the current folder, then selects it.
    void createNewFolder();
    /// Makes the item with this path the selection, now and after every new listing.
    void selectPathText(const String& path);
    void selectPath(const ShellPath& path);
    /// The name of the current row; empty without one.
    String currentName();
    /// The first selected path; empty when nothing is selected.
    String selectedPathText() const;
    /// Selects the row (a row of the grid) and edits its name.
    void rename(int row) override;
    /// The shell's menu for the selected items, or the folder's menu without a selection.
    bool showContextMenu(const wxPoint& screen);
    /// The open name editor, if any.
    TextEdit* nameEditor() const;

    /// Moves the files into the folder of the row (a grid row; -1: the current folder); false
    /// when nothing moved.
    bool dropFiles(int row, const std::vector<String>& files);
    /// The drop row shown while files are dragged over the grid.
    void dragOverRow(int row);
    void dragLeft();

    /// Only when selectionPathChanged has no slots.
    Signal<const String&> selectionTextChanged;
    Signal<const String&> folderActivated;
    Signal<const String&> fileActivated;
    /// The first selected path, empty when nothing is selected.
    Signal<const ShellPath&> selectionPathChanged;
    /// Takes precedence over folderActivated and fileActivated when connected.
    Signal<const ShellPath&> itemActivated;

    wxWindow* createEditor(int row, int column) override;
    void startDrag(GridCellEvent& event) override;

private:
    void onSelection();
    void onActivated(const ModelIndex& index);
    void applyWantedSelection();
    void onListAboutToReset();
    void onListRowsInserted(const ModelIndex& parent, int first, int last);
    void onNameEdited(const String& text);
    void onContextMenuAt(const ModelIndex& index, const wxPoint& screen);
    int modelRow(int gridRow) const;

    RefCountedGuardedPtr<FileListModel> m_model;
    ModelProxySort m_sort;
    RefCountedGuardedPtr<HeaderViewGridAdapter> m_header;
    String m_filter;
    GuardedPtr<TextEdit> m_editor;
    String m_editedPath;
    std::vector<String> m_selectedPaths;
    bool m_applyingSelection = false;
    FileListGridDropTarget* m_dropTarget = nullptr;
};

} // namespace orvo::gui::wx
