#include "orvo/orvo_directorywatcher.h"

#include "orvo/orvo_directorywatcherthread.h"
#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_messagedelegateserver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "orvo_test_eventloop.h"

namespace {

namespace fs = std::filesystem;
using orvo::String;

struct Receiver : orvo::GuardedObject
{
    std::vector<String> paths;
};

// Watches the kernel holds for this process, over all its inotify instances.
int kernelWatches()
{
    int count = 0;
    for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (fs::read_symlink(fd.path(), ec).string() != "anon_inode:inotify")
            continue;
        std::ifstream info("/proc/self/fdinfo/" + fd.path().filename().string());
        for (std::string line; std::getline(info, line);)
            if (line.rfind("inotify wd:", 0) == 0)
                ++count;
    }
    return count;
}

void write(const fs::path& p, const char* text = "x")
{
    std::ofstream(p, std::ios::app) << text;
}

class DirectoryWatcherTest : public orvo::test::EventLoopTest
{
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/orvo-watch-XXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(tmpl));
        base = tmpl;
        root = base / "watched";
        fs::create_directories(root / "a" / "b");
        write(root / "old");
        fs::create_directories(base / "barrier");
        fs::create_directories(base / "other");
        write(base / "barrier" / "tick"); // made before the watch: each tick is then one change
        barrierConnection = watch(base / "barrier", barrier);
        ASSERT_NE(nullptr, barrierConnection.slot);
    }
    void TearDown() override
    {
        watcher.stop();
        drainEvents();
        fs::remove_all(base);
    }

    orvo::SignalConnectionTemporary watch(const fs::path& folder, Receiver& r)
    {
        return watcher.watch(orvo::FromUtf8(folder.string()), &r, [&r](const String& path) { r.paths.push_back(path); });
    }
    // Every change made before this has been reported when it returns: the worker reads one
    // queue in order, and the GUI thread runs its reports in order. A tick appends to a file that
    // exists, a single change, so it gives exactly one report; a file made by the tick would be
    // two changes, and the second one's report could end the next settle too early.
    bool settle()
    {
        const std::size_t before = barrier.paths.size();
        write(base / "barrier" / "tick");
        return runLoopUntil([&] { return barrier.paths.size() > before; });
    }
    std::size_t watchCount() const
    {
        return watcher.thread() ? watcher.thread()->watchCount() : 0;
    }
    String text(const fs::path& p) const
    {
        return orvo::FromUtf8(p.string());
    }

    fs::path base;
    fs::path root;
    orvo::DirectoryWatcher watcher;
    Receiver barrier;
    orvo::SignalConnectionTemporary barrierConnection;
};

TEST_F(DirectoryWatcherTest, ReportsChangesBelowTheFolderOnTheGuiThread)
{
    Receiver r;
    ASSERT_NE(nullptr, watch(root, r).slot);
    const auto guiThread = std::this_thread::get_id();
    std::thread::id reportThread;
    Receiver probe;
    watcher.watch(text(root), &probe, [&](const String&) { reportThread = std::this_thread::get_id(); });

    struct Case
    {
        const char* name;
        std::function<void()> change;
        bool reported;
    };
    const Case cases[] = {
        {"create", [&] { write(root / "a" / "b" / "f"); }, true},
        {"modify", [&] { write(root / "a" / "b" / "f", "more"); }, true},
        {"attributes", [&] { fs::permissions(root / "a" / "b" / "f", fs::perms::owner_read); }, true},
        {"rename", [&] { fs::rename(root / "a" / "b" / "f", root / "a" / "g"); }, true},
        {"delete", [&] { fs::remove(root / "a" / "g"); }, true},
        {"new folder", [&] { fs::create_directory(root / "new"); }, true},
        {"file in the new folder", [&] { write(root / "new" / "f"); }, true},
        {"folder moved out", [&] { fs::rename(root / "new", base / "other" / "new"); }, true},
        {"file in the moved-out folder", [&] { write(base / "other" / "new" / "g"); }, false},
        {"change beside the folder", [&] { write(base / "other" / "h"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        r.paths.clear();
        c.change();
        ASSERT_TRUE(settle());
        if (c.reported) {
            ASSERT_FALSE(r.paths.empty());
            EXPECT_EQ(text(root), r.paths[0]);
        } else {
            EXPECT_TRUE(r.paths.empty());
        }
    }
    EXPECT_EQ(guiThread, reportThread);
}

TEST_F(DirectoryWatcherTest, SamePathSharesOneEntry)
{
    Receiver first;
    Receiver second;
    watch(root, first);
    watch(root, second);
    EXPECT_EQ(2u, watchCount()); // the barrier's and this one
    // Names differ in case: another folder on this system, with an entry of its own.
    Receiver otherCase;
    fs::create_directory(base / "WATCHED");
    watch(base / "WATCHED", otherCase);
    EXPECT_EQ(3u, watchCount());
    // A write to a file that exists is one change, so one report: a new file would be two
    // (made, then written), told apart when the GUI thread takes the first report between them.
    write(root / "old");
    ASSERT_TRUE(settle());
    EXPECT_EQ(std::vector<String>{text(root)}, first.paths);
    EXPECT_EQ(std::vector<String>{text(root)}, second.paths);
    EXPECT_TRUE(otherCase.paths.empty());
}

TEST_F(DirectoryWatcherTest, FolderWithoutInterestIsDroppedAtTheNextWatch)
{
    struct Case
    {
        const char* name;
        std::function<void(orvo::SignalConnection&, std::unique_ptr<Receiver>&)> loseInterest;
    };
    const Case cases[] = {
        {"disconnected", [](orvo::SignalConnection& c, std::unique_ptr<Receiver>&) { c.disconnect(); }},
        {"receiver destroyed", [](orvo::SignalConnection&, std::unique_ptr<Receiver>& r) { r.reset(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = std::make_unique<Receiver>();
        orvo::SignalConnection connection = watch(root, *r);
        ASSERT_EQ(2u, watchCount());
        c.loseInterest(connection, r);
        Receiver other;
        orvo::SignalConnection otherConnection = watch(base / "other", other);
        EXPECT_EQ(2u, watchCount()); // the barrier's and the other folder's
        EXPECT_EQ(2, kernelWatches());
        otherConnection.disconnect();
        watch(base / "barrier", barrier);
    }
}

TEST_F(DirectoryWatcherTest, BurstBeforeTheGuiThreadRunsGivesOneReport)
{
    Receiver r;
    watch(root, r);
    for (int i = 0; i < 50; ++i)
        write(root / "a" / "f", "chunk");
    write(base / "barrier" / "tick");
    // The barrier's report is queued after the worker has taken every write.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (orvo::MessageDelegateServer::instance().pendingCount() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(2u, orvo::MessageDelegateServer::instance().pendingCount());
    ASSERT_TRUE(runLoopUntil([&] { return !barrier.paths.empty(); }));
    drainEvents();
    EXPECT_EQ(1u, r.paths.size());

    write(root / "a" / "f", "later"); // the next change after the report queues a new one
    ASSERT_TRUE(settle());
    EXPECT_EQ(2u, r.paths.size());
}

TEST_F(DirectoryWatcherTest, FolderThatCannotBeWatchedGivesAnEmptyConnection)
{
    write(base / "file");
    Receiver r;
    for (const auto& p : {base / "missing", base / "file"}) {
        SCOPED_TRACE(p.string());
        const auto connection = watch(p, r);
        EXPECT_EQ(nullptr, connection.slot);
        EXPECT_EQ(1u, watchCount());
    }
}

TEST_F(DirectoryWatcherTest, DeletedFolderIsDroppedWithoutReport)
{
    Receiver r;
    watch(root / "a" / "b", r);
    ASSERT_EQ(2u, watchCount());
    fs::remove(root / "a" / "b");
    ASSERT_TRUE(settle());
    EXPECT_TRUE(r.paths.empty());
    Receiver other;
    watch(base / "other", other); // the closed entry goes at the next watch
    EXPECT_EQ(2u, watchCount());
    EXPECT_EQ(2, kernelWatches());
}

TEST_F(DirectoryWatcherTest, StopClosesEveryNotification)
{
    Receiver r;
    watch(root, r);
    EXPECT_EQ(4, kernelWatches()); // barrier, watched, a, b
    watcher.thread()->stop();
    EXPECT_EQ(0u, watchCount());
    EXPECT_EQ(0, kernelWatches());
    watcher.stop();
    EXPECT_EQ(nullptr, watcher.thread());
    write(root / "f");
    drainEvents();
    EXPECT_TRUE(r.paths.empty());
}

} // namespace
