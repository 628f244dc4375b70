// The folder tree model over the shell namespace and real temporary folders: the desktop as
// the one top row, listing on demand, the deferred sub-folder check, refresh and the search
// for a path's deepest known node.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "orvo/orvo_gui_filetreemodel.h"
#include "orvo/orvo_gui_filetreemodelprivate.h"
#include "orvo_test_guiapp.h"
#include "../orvo_test_tempfolder.h"

namespace {

using orvo::FileTreeModel;
using orvo::ShellPath;
using orvo::String;
using orvo::test::pumpUntil;
namespace fs = std::filesystem;

std::vector<std::string> childNames(FileTreeModel& model, const orvo::ModelIndex& parent)
{
    std::vector<std::string> out;
    const int rows = model.rowCount(parent);
    for (int row = 0; row < rows; ++row)
        out.push_back(orvo::ToUtf8(model.text(model.createIndex(row, 0, parent))));
    return out;
}

/// Opens the tree from the desktop down to the path, listing each level.
FileTreeModel::Node* open(FileTreeModel& model, const ShellPath& path)
{
    for (int guard = 0; guard < 64; ++guard)
    {
        FileTreeModel::Node* node = model.findNodeForPath(path);
        if (model.pathOfNode(node).equals(path))
            return node;
        if (node->value.populated)
            return nullptr;
        model.rowCount(model.indexOfNode(node));
    }
    return nullptr;
}

TEST(FileTreeModel, DesktopIsTheOneTopRowAndListsOnDemand)
{
    orvo::test::ScopedTestApp app;
    FileTreeModel model;
    EXPECT_EQ(model.rowCount(), 1);
    const orvo::ModelIndex desktop = model.createIndex(0, 0);
    EXPECT_TRUE(model.pathOfIndex(desktop).isDesktop());
    EXPECT_FALSE(model.desktop()->value.populated);
    EXPECT_TRUE(model.hasChildren(desktop));
    EXPECT_EQ(model.desktop()->childCount(), 0);
    // The desktop has no children yet: the search for any path stops there.
    EXPECT_EQ(model.findNodeForPath(ShellPath(String(fs::temp_directory_path().wstring()))), model.desktop());
    const std::vector<std::string> names = childNames(model, desktop);
    EXPECT_TRUE(model.desktop()->value.populated);
    EXPECT_NE(std::find(names.begin(), names.end(), "Computer"), names.end());
    EXPECT_EQ(model.data(desktop, 10).type(), orvo::Variant::Type::Icon);
}

TEST(FileTreeModel, SubfolderCheckRemovesExpanders)
{
    orvo::test::ScopedTestApp app;
    orvo::test::ScratchFolder scratch("filetree-");
    fs::create_directories(scratch.dir / "maps" / "fuel");
    fs::create_directories(scratch.dir / "empty");
    scratch.write("empty/file.cal", "x");
    FileTreeModel model;
    FileTreeModel::Node* top = open(model, ShellPath(String(scratch.dir.wstring())));
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(childNames(model, model.indexOfNode(top)), (std::vector<std::string>{"empty", "maps"}));
    const orvo::ModelIndex empty = model.indexOfNode(top->child(0));
    const orvo::ModelIndex maps = model.indexOfNode(top->child(1));
    // Until the batch has run every new folder may have children.
    EXPECT_TRUE(model.hasChildren(empty));
    EXPECT_TRUE(pumpUntil([&] { return model.deferred().queue.empty() && !model.deferred().populatePosted; }));
    EXPECT_FALSE(model.hasChildren(empty));
    EXPECT_TRUE(model.hasChildren(maps));
    EXPECT_FALSE(top->child(1)->value.populated);
}

TEST(FileTreeModel, DeferredQueueHoldsEachNodeOnce)
{
    orvo::test::ScopedTestApp app;
    orvo::test::ScratchFolder scratch("filetree-");
    for (const char* name : {"a", "b", "c"})
        fs::create_directories(scratch.dir / name / "sub");
    FileTreeModel model;
    FileTreeModel::Node* top = open(model, ShellPath(String(scratch.dir.wstring())));
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(model.rowCount(model.indexOfNode(top)), 3);
    orvo::FileTreeModelPrivate& d = model.deferred();
    ASSERT_TRUE(pumpUntil([&] { return d.queue.empty() && !d.populatePosted; }));
    for (int i = 0; i < 3; ++i)
        d.enqueue(top->child(i));
    d.enqueue(top->child(1));
    EXPECT_EQ(d.queue.size(), 3u);
    EXPECT_TRUE(d.populatePosted);
    // The last requested waits at the back, where the batch takes from.
    EXPECT_EQ(d.queue.back().get(), top->child(2));
    // A batch also stops after 2 ms, which a loaded machine can reach with three nodes.
    for (int batch = 0; batch < 3 && !d.queue.empty(); ++batch)
        d.populateNext();
    EXPECT_TRUE(d.queue.empty());
    EXPECT_TRUE(pumpUntil([&] { return !d.populatePosted; }));
}

TEST(FileTreeModel, RefreshKeepsListedBranchesAndDropsGoneFolders)
{
    orvo::test::ScopedTestApp app;
    orvo::test::ScratchFolder scratch("filetree-");
    fs::create_directories(scratch.dir / "keep" / "inner");
    fs::create_directories(scratch.dir / "gone");
    FileTreeModel model;
    const ShellPath inner(String((scratch.dir / "keep" / "inner").wstring()));
    ASSERT_NE(open(model, inner), nullptr);
    fs::create_directories(scratch.dir / "keep" / "added");
    fs::remove_all(scratch.dir / "gone");
    model.refresh();
    FileTreeModel::Node* top = model.findNodeForPath(ShellPath(String(scratch.dir.wstring())));
    ASSERT_TRUE(model.pathOfNode(top).equals(ShellPath(String(scratch.dir.wstring()))));
    EXPECT_EQ(childNames(model, model.indexOfNode(top)), std::vector<std::string>{"keep"});
    EXPECT_EQ(childNames(model, model.indexOfNode(top->child(0))), (std::vector<std::string>{"inner", "added"}));
    // The node reached before is still the one found.
    EXPECT_TRUE(model.pathOfNode(model.findNodeForPath(inner)).equals(inner));
}

} // namespace
