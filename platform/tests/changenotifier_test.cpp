#include "orvo/platform/changenotifier.h"

#include "orvo/platform/event.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using orvo::platform::FolderChangeNotifier;

// The kernel's own count of the instance's watches.
int kernelWatches(int fd)
{
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(fd));
    int count = 0;
    for (std::string line; std::getline(info, line);)
        if (line.rfind("inotify wd:", 0) == 0)
            ++count;
    return count;
}

class ChangeNotifierTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/orvo-notify-XXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(tmpl));
        base = tmpl;
        fs::create_directories(base / "tree" / "a" / "b");
        fs::create_directories(base / "outside");
        ASSERT_GE(notifier.fd(), 0);
    }
    void TearDown() override
    {
        fs::remove_all(base);
    }

    /// Takes changes until `tree` is told (true) or the bound passes; all told trees are kept.
    bool waitFor(int tree)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (told.count(tree) == 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            const int fd = notifier.fd();
            if (orvo::platform::waitForAny(&fd, 1, int(left.count())) != 0)
                return false;
            notifier.takeChanges([this](int t) { told.insert(t); });
        }
        return true;
    }
    static void write(const fs::path& p, const char* text = "x")
    {
        std::ofstream(p, std::ios::app) << text;
    }

    fs::path base;
    FolderChangeNotifier notifier;
    std::set<int> told;
};

TEST_F(ChangeNotifierTest, ChangesAnywhereBelowTheFolderAreTold)
{
    const fs::path tree = base / "tree";
    const int id = notifier.addTree(tree.string());
    ASSERT_NE(0, id);
    EXPECT_EQ(3, kernelWatches(notifier.fd()));

    struct Case
    {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"create", [&] { write(tree / "a" / "b" / "f"); }},
        {"modify", [&] { write(tree / "a" / "b" / "f", "more"); }},
        {"attributes", [&] { fs::permissions(tree / "a" / "b" / "f", fs::perms::owner_read); }},
        {"rename", [&] { fs::rename(tree / "a" / "b" / "f", tree / "a" / "g"); }},
        {"delete", [&] { fs::remove(tree / "a" / "g"); }},
        {"new folder", [&] { fs::create_directory(tree / "a" / "new"); }},
        {"file in the new folder", [&] { write(tree / "a" / "new" / "f"); }},
        {"renamed folder", [&] { fs::rename(tree / "a" / "new", tree / "moved"); }},
        {"file in the renamed folder", [&] { write(tree / "moved" / "h"); }},
        {"folder made with contents", [&] {
             fs::create_directories(base / "outside" / "deep" / "er");
             fs::rename(base / "outside" / "deep", tree / "deep");
         }},
        {"file deep in the moved-in folder", [&] { write(tree / "deep" / "er" / "f"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        told.clear();
        c.change();
        EXPECT_TRUE(waitFor(id));
    }
}

TEST_F(ChangeNotifierTest, FolderMovedOutIsNoLongerWatched)
{
    const int tree = notifier.addTree((base / "tree").string());
    const int outside = notifier.addTree((base / "outside").string());
    ASSERT_NE(0, tree);
    ASSERT_NE(0, outside);
    fs::rename(base / "tree" / "a", base / "outside" / "a");
    ASSERT_TRUE(waitFor(tree));
    ASSERT_TRUE(waitFor(outside));
    told.clear();
    // One queue keeps the order: when the outside tree hears of the write, the tree would
    // have heard of it too.
    write(base / "outside" / "a" / "b" / "f");
    ASSERT_TRUE(waitFor(outside));
    EXPECT_EQ(0u, told.count(tree));
    EXPECT_EQ(1 + 3, kernelWatches(notifier.fd())); // tree, outside, outside/a, outside/a/b
}

TEST_F(ChangeNotifierTest, OverlappingTreesShareWatches)
{
    const int outer = notifier.addTree((base / "tree").string());
    const int inner = notifier.addTree((base / "tree" / "a").string());
    ASSERT_NE(0, outer);
    ASSERT_NE(0, inner);
    EXPECT_NE(outer, inner);
    EXPECT_EQ(3, kernelWatches(notifier.fd()));
    write(base / "tree" / "a" / "b" / "f");
    EXPECT_TRUE(waitFor(outer));
    EXPECT_TRUE(waitFor(inner));

    notifier.removeTree(outer);
    EXPECT_EQ(2, kernelWatches(notifier.fd())); // a and a/b stay for the inner tree
    told.clear();
    write(base / "tree" / "a" / "f");
    EXPECT_TRUE(waitFor(inner));
    notifier.removeTree(inner);
    EXPECT_EQ(0, kernelWatches(notifier.fd()));
    EXPECT_EQ(0u, notifier.treeCount());
}

TEST_F(ChangeNotifierTest, DeletedRootIsTold)
{
    const int id = notifier.addTree((base / "tree" / "a" / "b").string());
    ASSERT_NE(0, id);
    fs::remove(base / "tree" / "a" / "b");
    EXPECT_TRUE(waitFor(id));
    notifier.takeChanges([](int) {});
    EXPECT_EQ(0, kernelWatches(notifier.fd()));
}

TEST_F(ChangeNotifierTest, WhatCannotBeWatchedIsRefused)
{
    write(base / "file");
    fs::create_directory(base / "real");
    fs::create_directory_symlink(base / "real", base / "link");
    EXPECT_EQ(0, notifier.addTree((base / "missing").string()));
    EXPECT_EQ(0, notifier.addTree((base / "file").string()));
    EXPECT_EQ(0, notifier.addTree(""));
    EXPECT_EQ(0u, notifier.treeCount());
    EXPECT_NE(0, notifier.addTree((base / "link").string())); // the watched folder itself may be a link
}

TEST_F(ChangeNotifierTest, LinksBelowTheFolderAreNotFollowed)
{
    fs::create_directory_symlink(base / "outside", base / "tree" / "a" / "toOutside");
    ASSERT_NE(0, notifier.addTree((base / "tree").string()));
    EXPECT_EQ(3, kernelWatches(notifier.fd()));
}

} // namespace
