// The file list model over real temporary folders: what it lists for each content mode and
// filter, its column texts and sort keys, renaming, and listing again after changes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "orvo/orvo_gui_wx_filelistitem.h"
#include "orvo/orvo_gui_wx_filelistmodel.h"
#include "orvo/orvo_gui_wx_filelistthread.h"
#include "orvo/orvo_modelproxysort.h"
#include "orvo/orvo_modelselection.h"
#include "orvo/orvo_variant.h"
#include "orvo_test_guiapp.h"
#include "../orvo_test_tempfolder.h"

namespace {

using orvo::String;
using namespace orvo::gui::wx;
using orvo::test::pumpUntil;
namespace fs = std::filesystem;

void listModelWriteFile(const fs::path& path, std::size_t bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << std::string(bytes, 'x');
}

/// Data/ (a folder), B.txt (1 023 bytes), a.cal, Tune.A2L, pack.zip and a hidden .cache.
struct Folder
{
    Folder() : scratch("filelist-")
    {
        fs::create_directory(scratch.dir / "Data");
        listModelWriteFile(scratch.dir / "B.txt", 1023);
        listModelWriteFile(scratch.dir / "a.cal", 4096);
        listModelWriteFile(scratch.dir / "Tune.A2L", 10);
        listModelWriteFile(scratch.dir / "pack.zip", 10);
        listModelWriteFile(scratch.dir / ".cache", 10);
    }
    String path() const
    {
        return String(scratch.dir.wstring());
    }
    orvo::test::ScratchFolder scratch;
};

/// Waits for the listing of the last request to be shown.
bool listed(FileListModel& model)
{
    int seen = -1;
    auto c = model.listed.connect([&] { seen = model.lastRequest(); });
    const bool ok = pumpUntil([&] { return seen == model.lastRequest() && !model.isListing(); });
    model.listed.disconnect(c);
    return ok;
}

std::vector<std::string> names(FileListModel& model)
{
    std::vector<std::string> out;
    for (int row = 0; row < model.rowCount(); ++row)
        out.push_back(orvo::ToUtf8(model.text(model.createIndex(row, 0))));
    std::sort(out.begin(), out.end());
    return out;
}

TEST(FileListModel, ContentModesAndFilters)
{
    orvo::test::ScopedTestApp app;
    Folder folder;
    struct Case
    {
        const char* name;
        int mode;
        const char* filter;
        std::vector<std::string> expected;
    } cases[] = {
        {"files only", 0, "", {"B.txt", "Tune.A2L", "a.cal", "pack.zip"}},
        {"folders only", 1, "", {"Data"}},
        {"folders and files", 2, "", {"B.txt", "Data", "Tune.A2L", "a.cal", "pack.zip"}},
        // Folders always pass the filter; an archive is a file and must match.
        {"filtered, with folders", 2, "*.cal;*.a2l", {"Data", "Tune.A2L", "a.cal"}},
        {"filtered archives", 2, "*.zip", {"Data", "pack.zip"}},
        {"filtered files only", 0, "*.cal", {"a.cal"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FileListModel model;
        model.setContentMode(c.mode);
        model.setFilter(c.filter);
        model.setFolderPath(folder.path());
        ASSERT_TRUE(listed(model));
        EXPECT_EQ(names(model), c.expected);
    }
}

TEST(FileListModel, ColumnTextsSortKeysAndRows)
{
    orvo::test::ScopedTestApp app;
    Folder folder;
    FileListModel model;
    model.setColumns({FileListColumnName, FileListColumnSize, FileListColumnType, FileListColumnModified});
    model.setContentMode(2);
    model.setFolderPath(folder.path());
    ASSERT_TRUE(listed(model));
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.columnName(1), "Size");
    EXPECT_EQ(model.columnName(3), "Date Modified");
    EXPECT_EQ(model.columnKind(4), FileListColumnNone);
    EXPECT_EQ(FileListColumnTitle(FileListColumnAccessed), "");
    EXPECT_EQ(model.item(-1), nullptr);
    EXPECT_EQ(model.item(model.rowCount()), nullptr);

    auto rowOf = [&](const char* name) {
        for (int row = 0; row < model.rowCount(); ++row)
            if (model.text(model.createIndex(row, 0)) == name)
                return row;
        return -1;
    };
    const int data = rowOf("Data"), txt = rowOf("B.txt"), cal = rowOf("a.cal");
    ASSERT_GE(data, 0);
    ASSERT_GE(txt, 0);
    EXPECT_EQ(model.text(model.createIndex(txt, 1)), "0 KB");
    EXPECT_EQ(model.text(model.createIndex(cal, 1)), "4 KB");
    EXPECT_EQ(model.text(model.createIndex(data, 1)), "");
    EXPECT_EQ(model.text(model.createIndex(data, 2)), "File folder");
    EXPECT_EQ(model.text(model.createIndex(txt, 2)), "TXT File");
    EXPECT_FALSE(model.text(model.createIndex(txt, 3)).empty());
    EXPECT_EQ(model.data(model.createIndex(data, 0), orvo::RoleSortValue).toString(), "\tdata");
    EXPECT_EQ(model.data(model.createIndex(txt, 0), orvo::RoleSortValue).toString(), "b.txt");
    EXPECT_EQ(model.text(model.createIndex(txt, 0), FileListModel::RoleToolTip), model.pathTextOfRow(txt));
    EXPECT_EQ(model.data(model.createIndex(txt, 0), FileListModel::RoleIcon).type(), orvo::Variant::Type::Icon);

    // Sorted by name: every folder before every file, case ignored.
    orvo::ModelProxySort sort;
    sort.setSourceModel(&model);
    sort.setSort(0, orvo::ModelSortMode::Ascending);
    std::vector<std::string> order;
    for (int row = 0; row < sort.rowCount(); ++row)
        order.push_back(orvo::ToUtf8(sort.text(sort.createIndex(row, 0))));
    EXPECT_EQ(order, (std::vector<std::string>{"Data", "a.cal", "B.txt", "pack.zip", "Tune.A2L"}));

    const orvo::ModelSelection rows = model.rowsForPathTexts({model.pathTextOfRow(cal), String("/no/such/file")});
    EXPECT_EQ(rows.rows(), (std::vector<std::int32_t>{cal}));
}

TEST(FileListModel, ColumnCountChangesAreAnnounced)
{
    orvo::test::ScopedTestApp app;
    FileListModel model;
    int removed = 0, inserted = 0;
    model.columnsRemoved.connect([&](const orvo::ModelIndex&, int first, int last) { removed += last - first + 1; });
    model.columnsInserted.connect([&](const orvo::ModelIndex&, int first, int last) { inserted += last - first + 1; });
    model.setColumns({0, 1, 2});
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(inserted, 3);
    model.setColumns({0, 2, 1});
    EXPECT_EQ(inserted, 3);
    EXPECT_EQ(model.columnCount(), 3);
}

TEST(FileListModel, OnlyTheLastFolderAsked)
{
    orvo::test::ScopedTestApp app;
    Folder first;
    orvo::test::ScratchFolder second("filelist-second-");
    listModelWriteFile(second.dir / "only.bin", 1);
    FileListModel model;
    model.setFolderPath(first.path());
    model.setFolderPath(String(second.dir.wstring()));
    ASSERT_TRUE(listed(model));
    EXPECT_EQ(names(model), (std::vector<std::string>{"only.bin"}));
}

TEST(FileListModel, ListsAgainAfterChangesOnDisk)
{
    orvo::test::ScopedTestApp app;
    Folder folder;
    FileListModel model;
    model.setFolderPath(folder.path());
    ASSERT_TRUE(listed(model));
    ASSERT_EQ(model.rowCount(), 4);
    listModelWriteFile(folder.scratch.dir / "new.hex", 1);
    EXPECT_TRUE(pumpUntil([&] { return model.rowCount() == 5; }));
    fs::remove(folder.scratch.dir / "B.txt");
    EXPECT_TRUE(pumpUntil([&] { return model.rowCount() == 4; }));
}

TEST(FileListModel, GoneFolderListsEmpty)
{
    orvo::test::ScopedTestApp app;
    Folder folder;
    FileListModel model;
    model.setFolderPath(folder.path());
    ASSERT_TRUE(listed(model));
    ASSERT_EQ(model.rowCount(), 4);
    model.setFolderPath(folder.path() + "/missing");
    ASSERT_TRUE(listed(model));
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(FileListModel, RenameKeepsOtherFiles)
{
    orvo::test::ScopedTestApp app;
    Folder folder;
    FileListModel model;
    model.setFolderPath(folder.path());
    ASSERT_TRUE(listed(model));
    const String txt = String((folder.scratch.dir / "B.txt").wstring());
    struct Case
    {
        const char* name;
        const char* newName;
    } refused[] = {{"empty", ""}, {"dot", "."}, {"dot dot", ".."}, {"separator", "x/y"}, {"taken", "a.cal"}};
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(model.rename(txt, c.newName));
        EXPECT_TRUE(fs::exists(folder.scratch.dir / "B.txt"));
        EXPECT_EQ(fs::file_size(folder.scratch.dir / "a.cal"), 4096u);
    }
    EXPECT_TRUE(model.rename(txt, "C.txt"));
    EXPECT_TRUE(fs::exists(folder.scratch.dir / "C.txt"));
    ASSERT_TRUE(listed(model));
    EXPECT_EQ(names(model), (std::vector<std::string>{"C.txt", "Tune.A2L", "a.cal", "pack.zip"}));
}

TEST(FileListThread, NewerRequestReplacesPendingOne)
{
    orvo::test::ScopedTestApp app;
    Folder folder;
    FileListThread thread;
    std::vector<int> done;
    thread.finished.connect([&](int number) { done.push_back(number); });
    // Not started: both requests wait, the second replaces the first.
    FileListRequest r = FileListRequest::forMode(2);
    r.folder = folder.path();
    const int first = thread.request(r);
    const int second = thread.request(r);
    EXPECT_EQ(second, first + 1);
    thread.start();
    ASSERT_TRUE(pumpUntil([&] { return !done.empty() && !thread.isBusy(); }));
    EXPECT_EQ(done, std::vector<int>{second});
    std::vector<FileListItemPtr> items;
    EXPECT_FALSE(thread.takeResults(first, items));
    EXPECT_TRUE(thread.takeResults(second, items));
    EXPECT_EQ(items.size(), 5u);
    // Taken once: a second take hands over nothing more.
    EXPECT_TRUE(thread.takeResults(second, items));
    EXPECT_EQ(items.size(), 5u);
}

TEST(FileListThread, ContentModeFlags)
{
    EXPECT_FALSE(FileListRequest::forMode(0).folders);
    EXPECT_FALSE(FileListRequest::forMode(0).foldersOnly);
    EXPECT_TRUE(FileListRequest::forMode(1).folders);
    EXPECT_TRUE(FileListRequest::forMode(1).foldersOnly);
    EXPECT_TRUE(FileListRequest::forMode(2).folders);
    EXPECT_FALSE(FileListRequest::forMode(2).foldersOnly);
}

} // namespace
