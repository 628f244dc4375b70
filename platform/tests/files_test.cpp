#include "orvo/platform/files.h"
#include "orvo/platform/folders.h"
#include "orvo/platform/winerror.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;
namespace pf = orvo::platform;

namespace {

class TempDir
{
public:
    explicit TempDir(const char* base = "/tmp")
    {
        std::string tmpl = std::string(base) + "/orvo_files_XXXXXX";
        if (::mkdtemp(tmpl.data()))
            path = tmpl;
    }
    ~TempDir()
    {
        if (!path.empty())
            fs::remove_all(path);
    }
    fs::path path;
};

void writeFile(const fs::path& p, std::size_t size)
{
    std::ofstream out(p, std::ios::binary);
    for (std::size_t i = 0; i < size; ++i)
        out.put(static_cast<char>(i * 7));
}

TEST(PlatformFiles, StatReportsAttributesAndTimes)
{
    TempDir dir;
    writeFile(dir.path / "a.bin", 10);
    pf::FileStat st;
    ASSERT_EQ(pf::statFile(dir.path / "a.bin", st), 0u);
    EXPECT_EQ(st.size, 10u);
    EXPECT_EQ(st.attributes, pf::FILE_ATTRIBUTE_NORMAL);
    EXPECT_GT(st.lastWriteTime, 130'000'000'000'000'000ULL);
    ASSERT_EQ(pf::setReadOnly(dir.path / "a.bin", true), 0u);
    ASSERT_EQ(pf::statFile(dir.path / "a.bin", st), 0u);
    EXPECT_EQ(st.attributes, pf::FILE_ATTRIBUTE_READONLY);
    ASSERT_EQ(pf::setReadOnly(dir.path / "a.bin", false), 0u);
    ASSERT_EQ(pf::setLastWriteTime(dir.path / "a.bin", 125'911'584'000'000'000ULL), 0u);
    ASSERT_EQ(pf::statFile(dir.path / "a.bin", st), 0u);
    EXPECT_EQ(st.lastWriteTime, 125'911'584'000'000'000ULL);
    ASSERT_EQ(pf::statFile(dir.path, st), 0u);
    EXPECT_EQ(st.attributes & pf::FILE_ATTRIBUTE_DIRECTORY, pf::FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(pf::statFile(dir.path / "missing", st), pf::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(pf::lastError(), 2u);
    std::string temp;
    EXPECT_EQ(pf::createTempFile(dir.path / "nowhere", "abc", temp), pf::ERROR_PATH_NOT_FOUND);
    ASSERT_EQ(pf::createTempFile(dir.path, "abc", temp), 0u);
    EXPECT_EQ(fs::path(temp).parent_path(), dir.path);
    EXPECT_EQ(fs::file_size(temp), 0u);
}

TEST(PlatformFiles, FoldersFollowTheXdgVariables)
{
    TempDir dir;
    ::setenv("XDG_CONFIG_HOME", dir.path.c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", "/etc/first:/etc/second", 1);
    ::setenv("TMPDIR", "/var/tmp/", 1);
    std::ofstream(dir.path / "user-dirs.dirs") << "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Docs here\"\n";
    EXPECT_EQ(pf::configHome(), dir.path.string());
    EXPECT_EQ(pf::firstConfigDir(), "/etc/first");
    EXPECT_EQ(pf::tempFolder(), "/var/tmp/");
    EXPECT_EQ(pf::userDir("DOCUMENTS", "Documents"), pf::homeFolder() + "/Docs here");
    EXPECT_EQ(pf::userDir("DOWNLOAD", "Downloads"), pf::homeFolder() + "/Downloads");
    ::unsetenv("XDG_CONFIG_DIRS");
    ::unsetenv("TMPDIR");
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_EQ(pf::firstConfigDir(), "/etc/xdg");
    EXPECT_EQ(pf::tempFolder(), "/tmp/");
    EXPECT_EQ(pf::configHome(), pf::homeFolder() + "/.config");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_FALSE(pf::modulePath().empty());
}

// Moves across file systems go through the chunked copy; /dev/shm is one where it is mounted.
class CrossDeviceMove : public ::testing::Test
{
protected:
    void SetUp() override
    {
        struct stat a {}, b {};
        if (::stat("/dev/shm", &b) != 0 || ::stat(m_src.path.c_str(), &a) != 0 || a.st_dev == b.st_dev)
            GTEST_SKIP() << "no second file system at /dev/shm";
        m_dst = std::make_unique<TempDir>("/dev/shm");
    }
    TempDir m_src;
    std::unique_ptr<TempDir> m_dst;
};

TEST_F(CrossDeviceMove, CopiesInChunksWithProgressAndCancels)
{
    const fs::path from = m_src.path / "big.bin", to = m_dst->path / "big.bin";
    writeFile(from, 10'000);
    std::vector<pf::MoveProgress> seen;
    auto cancelAtSecond = [&](const pf::MoveProgress& p) {
        seen.push_back(p);
        return seen.size() == 3 ? pf::PROGRESS_CANCEL : pf::PROGRESS_CONTINUE;
    };
    const std::uint32_t flags = pf::MOVEFILE_REPLACE_EXISTING | pf::MOVEFILE_COPY_ALLOWED | pf::MOVEFILE_WRITE_THROUGH;
    EXPECT_EQ(pf::moveFileWithProgress(from, to, cancelAtSecond, flags, 4096), pf::ERROR_REQUEST_ABORTED);
    EXPECT_EQ(fs::file_size(from), 10'000u);
    EXPECT_FALSE(fs::exists(to));
    EXPECT_TRUE(fs::is_empty(m_dst->path)) << "temporary copy removed";

    seen.clear();
    EXPECT_EQ(pf::moveFileWithProgress(from, to, [&](const pf::MoveProgress& p) { seen.push_back(p); return pf::PROGRESS_CONTINUE; },
                                       flags, 4096),
              0u);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].reason, pf::CALLBACK_STREAM_SWITCH);
    EXPECT_EQ(seen[1].totalTransferred, 4096u);
    EXPECT_EQ(seen[3].totalTransferred, 10'000u);
    EXPECT_EQ(seen[3].totalSize, 10'000u);
    EXPECT_FALSE(fs::exists(from));
    EXPECT_EQ(fs::file_size(to), 10'000u);

    writeFile(from, 5);
    EXPECT_EQ(pf::moveFileWithProgress(from, to, nullptr, pf::MOVEFILE_COPY_ALLOWED), pf::ERROR_ALREADY_EXISTS);
    EXPECT_EQ(pf::moveFileWithProgress(from, m_dst->path / "x", nullptr, 0), pf::ERROR_NOT_SAME_DEVICE);
}

TEST(PlatformFiles, MoveOnOneFileSystemRenames)
{
    TempDir dir;
    writeFile(dir.path / "a", 100);
    int calls = 0;
    auto count = [&](const pf::MoveProgress& p) { ++calls; return pf::PROGRESS_CONTINUE; };
    ASSERT_EQ(pf::moveFileWithProgress(dir.path / "a", dir.path / "b", count, pf::MOVEFILE_REPLACE_EXISTING), 0u);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(fs::file_size(dir.path / "b"), 100u);
    EXPECT_EQ(pf::moveFileWithProgress(dir.path / "a", dir.path / "c", count, 0), pf::ERROR_FILE_NOT_FOUND);
    writeFile(dir.path / "a", 1);
    EXPECT_EQ(pf::moveFileWithProgress(dir.path / "a", dir.path / "b", [](const pf::MoveProgress&) { return pf::PROGRESS_CANCEL; },
                                       pf::MOVEFILE_REPLACE_EXISTING),
              pf::ERROR_REQUEST_ABORTED);
    EXPECT_EQ(fs::file_size(dir.path / "b"), 100u);
}

} // namespace
