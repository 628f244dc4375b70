#include "orvo/platform/spawn.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A temporary folder put in front of PATH, restored afterwards.
class PathFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/orvo-spawn-XXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(tmpl));
        dir = tmpl;
        const char* old = std::getenv("PATH");
        oldPath = old ? old : "";
        ::setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
    }
    void TearDown() override
    {
        ::setenv("PATH", oldPath.c_str(), 1);
        fs::remove_all(dir);
    }
    void writeScript(const std::string& name, const std::string& body, fs::perms perms = fs::perms::owner_all)
    {
        const fs::path p = dir / name;
        std::ofstream(p) << "#!/bin/sh\n" << body;
        fs::permissions(p, perms);
    }
    // Waits (bounded) until a file named `name` is moved into the folder.
    bool waitForFile(const std::string& name, int timeoutMs)
    {
        const int fd = ::inotify_init1(IN_CLOEXEC);
        if (fd < 0)
            return false;
        ::inotify_add_watch(fd, dir.c_str(), IN_MOVED_TO);
        bool found = fs::exists(dir / name);
        while (!found) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0)
                break;
            char buffer[4096];
            [[maybe_unused]] const auto n = ::read(fd, buffer, sizeof buffer);
            found = fs::exists(dir / name);
        }
        ::close(fd);
        return found;
    }

    fs::path dir;
    std::string oldPath;
};

TEST_F(PathFolder, FindsOnlyExecutableFiles)
{
    writeScript("orvo-tool", "exit 0\n");
    writeScript("orvo-plain", "exit 0\n", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directory(dir / "orvo-folder");
    EXPECT_EQ((dir / "orvo-tool").string(), orvo::platform::findProgramOnPath("orvo-tool"));
    EXPECT_EQ("", orvo::platform::findProgramOnPath("orvo-plain"));
    EXPECT_EQ("", orvo::platform::findProgramOnPath("orvo-folder"));
    EXPECT_EQ("", orvo::platform::findProgramOnPath("orvo-missing"));
    EXPECT_EQ("", orvo::platform::findProgramOnPath("../orvo-tool"));
    EXPECT_EQ("", orvo::platform::findProgramOnPath(""));
}

TEST_F(PathFolder, SpawnPassesArgumentsUntouched)
{
    writeScript("orvo-echo", "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.tmp\"\n"
                             "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args\"\n");
    const std::string tricky = "a b \"c\" $(rm -rf x); `d`";
    ASSERT_TRUE(orvo::platform::spawnDetached((dir / "orvo-echo").string(), {"-g", tricky}));
    ASSERT_TRUE(waitForFile("args", 10000));
    std::ifstream in(dir / "args");
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ("-g", first);
    EXPECT_EQ(tricky, second);
}

TEST_F(PathFolder, SpawnOfMissingProgramFails)
{
    EXPECT_FALSE(orvo::platform::spawnDetached((dir / "nothing").string(), {}));
}

} // namespace
