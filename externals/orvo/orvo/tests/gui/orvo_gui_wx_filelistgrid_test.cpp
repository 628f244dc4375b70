// The file list grid over a real temporary folder: its columns and header, activation
// signals, the selection across listings, drops, renaming in place, and light and dark
// screenshots.

#include <gtest/gtest.h>

#include <wx/menu.h>
#include <wx/sizer.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "orvo/orvo_gridaxis.h"
#include "orvo/orvo_gui_shellcontextmenu.h"
#include "orvo/orvo_gui_wx_filelistgrid.h"
#include "orvo/orvo_gui_wx_filelistitem.h"
#include "orvo/orvo_gui_wx_filelistmodel.h"
#include "orvo/orvo_gui_wx_headerview.h"
#include "orvo/orvo_gui_wx_headerviewgridadapter.h"
#include "orvo/orvo_gui_wx_textedit.h"
#include "orvo/orvo_modelselection.h"
#include "orvo_test_gridhelpers.h"
#include "orvo_test_theme.h"
#include "../orvo_test_tempfolder.h"

namespace {

using orvo::String;
using namespace orvo::gui::wx;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;
namespace fs = std::filesystem;

void writeFile(const fs::path& path, std::size_t bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << std::string(bytes, 'x');
}

String S(const fs::path& p)
{
    return String(p.wstring());
}

struct ListFixture
{
    ListFixture() : scratch("filelistgrid-"), window(wxSize(620, 260), "file list")
    {
        fs::create_directory(scratch.dir / "Calibrations");
        fs::create_directory(scratch.dir / "Logs");
        writeFile(scratch.dir / "engine.a2l", 182000);
        writeFile(scratch.dir / "base map.cal", 65536);
        writeFile(scratch.dir / "notes.txt", 1023);
        writeFile(scratch.dir / "firmware.hex", 524288);
        grid = new FileListGrid(window.frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(grid, 1, wxEXPAND);
        window.frame->SetSizer(sizer);
        grid->listModel().setContentMode(2);
        grid->setFolderPath(S(scratch.dir));
        window.frame->Show();
        window.frame->Layout();
    }
    bool waitForRows(int rows)
    {
        return pumpUntil([&] { return grid->rowCount() == rows && !grid->listModel().isListing(); });
    }
    int rowOf(const char* name)
    {
        for (int row = 0; row < grid->rowCount(); ++row)
            if (grid->cellText(row, 0) == name)
                return row;
        return -1;
    }
    orvo::test::ScopedTestApp app;
    orvo::test::ScratchFolder scratch;
    orvo::test::TestFrame window;
    FileListGrid* grid = nullptr;
};

TEST(FileListGrid, ColumnsHeaderAndInitialSort)
{
    ListFixture f;
    ASSERT_TRUE(f.waitForRows(6));
    EXPECT_EQ(f.grid->columnCount(), 4);
    EXPECT_EQ(f.grid->listModel().columnName(2), "Type");
    EXPECT_EQ(f.grid->columnAlignment(1), 2);
    EXPECT_EQ(f.grid->columnAlignment(0), 0);
    EXPECT_GT(f.grid->columnAxis().size(0), f.grid->columnAxis().size(1));
    HeaderView* header = f.grid->header()->headerView();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->defaultSortOrder(0), HeaderSortAscending);
    EXPECT_EQ(header->defaultSortOrder(1), HeaderSortDescending);
    EXPECT_EQ(header->defaultSortOrder(3), HeaderSortDescending);
    EXPECT_EQ(f.grid->sortProxy().sortColumn(), 0);
    // Folders first, then files by name ignoring case.
    EXPECT_EQ(f.grid->cellText(0, 0), "Calibrations");
    EXPECT_EQ(f.grid->cellText(1, 0), "Logs");
    EXPECT_EQ(f.grid->cellText(2, 0), "base map.cal");
    EXPECT_EQ(f.grid->cellText(f.rowOf("notes.txt"), 1), "0 KB");
}

TEST(FileListGrid, ActivationSignals)
{
    std::vector<std::string> folders, files, items;
    ListFixture f;
    ASSERT_TRUE(f.waitForRows(6));
    f.grid->folderActivated.connect([&](const String& p) { folders.push_back(orvo::ToUtf8(orvo::GetFileName(p))); });
    f.grid->fileActivated.connect([&](const String& p) { files.push_back(orvo::ToUtf8(orvo::GetFileName(p))); });
    const auto activate = [&](const char* name) { f.grid->cellActivated.emit(f.grid->indexFor(f.rowOf(name), 0)); };
    activate("Logs");
    activate("engine.a2l");
    EXPECT_EQ(folders, std::vector<std::string>{"Logs"});
    EXPECT_EQ(files, std::vector<std::string>{"engine.a2l"});
    // A connected itemActivated takes every activation.
    f.grid->itemActivated.connect([&](const orvo::ShellPath& p) { items.push_back(orvo::ToUtf8(p.getNameInFolder())); });
    activate("Logs");
    activate("notes.txt");
    EXPECT_EQ(items, (std::vector<std::string>{"Logs", "notes.txt"}));
    EXPECT_EQ(folders.size(), 1u);
    EXPECT_EQ(files.size(), 1u);
}

TEST(FileListGrid, SelectionFollowsItsPathAcrossListings)
{
    String reported;
    ListFixture f;
    ASSERT_TRUE(f.waitForRows(6));
    f.grid->selectionTextChanged.connect([&](const String& p) { reported = p; });
    f.grid->selectPathText(S(f.scratch.dir / "notes.txt"));
    EXPECT_EQ(f.grid->selection().rows(), std::vector<std::int32_t>{f.rowOf("notes.txt")});
    EXPECT_TRUE(reported.empty()); // the grid's own selection is not reported
    // A new file sorts before it: the selection moves with the item.
    writeFile(f.scratch.dir / "a first.bin", 1);
    ASSERT_TRUE(f.waitForRows(7));
    EXPECT_EQ(f.grid->selection().rows(), std::vector<std::int32_t>{f.rowOf("notes.txt")});
    // Renamed: its new path is not among the stored ones.
    EXPECT_TRUE(f.grid->listModel().rename(S(f.scratch.dir / "notes.txt"), "renamed.txt"));
    ASSERT_TRUE(pumpUntil([&] { return f.rowOf("renamed.txt") >= 0 && !f.grid->listModel().isListing(); }));
    EXPECT_TRUE(f.grid->selection().empty());
    // A user's selection is reported with its path.
    orvo::ModelSelection row;
    row.add(orvo::ModelIndex(f.rowOf("Logs"), -1));
    f.grid->selectIndexes(row);
    EXPECT_EQ(reported, S(f.scratch.dir / "Logs"));
    EXPECT_EQ(f.grid->selectedPathText(), S(f.scratch.dir / "Logs"));
}

TEST(FileListGrid, DropsMoveIntoTheFolderUnderThePointer)
{
    ListFixture f;
    ASSERT_TRUE(f.waitForRows(6));
    orvo::test::ScratchFolder elsewhere("filelistgrid-drop-");
    writeFile(elsewhere.dir / "dropped.cal", 3);
    // Onto the folder it already lies in, and a folder onto itself: nothing moves.
    EXPECT_FALSE(f.grid->dropFiles(-1, {S(f.scratch.dir / "notes.txt")}));
    EXPECT_FALSE(f.grid->dropFiles(f.rowOf("Logs"), {S(f.scratch.dir / "Logs")}));
    EXPECT_FALSE(f.grid->dropFiles(f.rowOf("Logs"), {}));
    EXPECT_TRUE(fs::exists(f.scratch.dir / "notes.txt"));
    // Onto a folder's row: into that folder; onto a file's row: into the file's folder.
    EXPECT_TRUE(f.grid->dropFiles(f.rowOf("Logs"), {S(elsewhere.dir / "dropped.cal")}));
    EXPECT_TRUE(fs::exists(f.scratch.dir / "Logs" / "dropped.cal"));
    EXPECT_TRUE(f.grid->dropFiles(f.rowOf("engine.a2l"), {S(f.scratch.dir / "Logs" / "dropped.cal")}));
    EXPECT_TRUE(fs::exists(f.scratch.dir / "dropped.cal"));
    EXPECT_TRUE(f.waitForRows(7));
}

TEST(FileListGrid, RenamesInPlace)
{
    ListFixture f;
    ASSERT_TRUE(f.waitForRows(6));
    f.grid->rename(f.rowOf("notes.txt"));
    pumpPending();
    TextEdit* editor = f.grid->nameEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(String(editor->GetValue()), "notes.txt");
    editor->editingFinished.emit("todo.txt");
    pumpPending();
    EXPECT_TRUE(fs::exists(f.scratch.dir / "todo.txt"));
    EXPECT_FALSE(fs::exists(f.scratch.dir / "notes.txt"));
    EXPECT_TRUE(pumpUntil([&] { return f.rowOf("todo.txt") >= 0; }));
    // Only names get an editor.
    EXPECT_EQ(f.grid->createEditor(0, 1), nullptr);
}

/// Answers the shell menus with the entry whose label holds the text.
struct PickMenuEntry
{
    explicit PickMenuEntry(const char* label)
    {
        const wxString wanted(label);
        orvo::SetContextMenuTracker([wanted, this](wxWindow*, wxMenu& menu, const wxPoint&) {
            for (wxMenuItem* item : menu.GetMenuItems())
                labels.push_back(item->GetItemLabelText());
            for (wxMenuItem* item : menu.GetMenuItems())
                if (item->GetItemLabelText().Contains(wanted))
                    return item->GetId();
            return 0;
        });
    }
    std::vector<wxString> labels;
    ~PickMenuEntry()
    {
        orvo::SetContextMenuTracker({});
    }
};

TEST(FileListGrid, ContextMenusOfItemsAndFolder)
{
    ListFixture f;
    ASSERT_TRUE(f.waitForRows(6));
    {
        // Rename from the item's menu edits the name in place.
        PickMenuEntry pick("Rename");
        f.grid->selectPathText(S(f.scratch.dir / "notes.txt"));
        EXPECT_FALSE(f.grid->showContextMenu(wxPoint(20, 20)));
        pumpPending();
        ASSERT_NE(f.grid->nameEditor(), nullptr);
        EXPECT_EQ(String(f.grid->nameEditor()->GetValue()), "notes.txt");
        f.grid->closeEditor(orvo::CloseEditorDiscard);
        pumpPending();
    }
    {
        // Without a selection the folder's own menu is shown.
        PickMenuEntry pick("no such entry");
        f.grid->clearSelection();
        f.grid->showContextMenu(wxPoint(20, 20));
        EXPECT_NE(std::find(pick.labels.begin(), pick.labels.end(), wxString("Paste")), pick.labels.end());
        EXPECT_TRUE(fs::exists(f.scratch.dir / "notes.txt"));
    }
}

void shoot(bool dark)
{
    ListFixture f;
    orvo::test::ScopedTheme theme(dark);
    ASSERT_TRUE(f.waitForRows(6));
    f.grid->selectPathText(S(f.scratch.dir / "base map.cal"));
    f.window.frame->Refresh();
    f.window.frame->Update();
    pumpPending();
    const wxBitmap shot = orvo::test::grabScreen(f.window.frame->GetScreenRect());
    orvo::test::saveScreenshot(shot, "filelistgrid", dark);
    const wxImage image = shot.ConvertToImage();
    const wxPoint corner = f.window.frame->GetScreenRect().GetTopLeft();
    const wxPoint inside = f.grid->viewport()->ClientToScreen(
        wxPoint(f.grid->viewport()->GetClientSize().x - 4, f.grid->viewport()->GetClientSize().y - 4));
    const wxColour seen = orvo::test::pixel(image, inside.x - corner.x, inside.y - corner.y);
    const wxColour background = GetSystemColour(wxSYS_COLOUR_WINDOW);
    EXPECT_NEAR(seen.Red(), background.Red(), 3);
    EXPECT_NEAR(seen.Blue(), background.Blue(), 3);
}

TEST(FileListGrid, ScreenshotsLightAndDark)
{
    shoot(false);
    shoot(true);
}

} // namespace
