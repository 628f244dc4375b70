#include "orvo/orvo_zip.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <zip.h>

#include "orvo/orvo_exception.h"

namespace {

namespace fs = std::filesystem;
using orvo::String;
using orvo::ZipEntryInfo;
using orvo::ZipReader;
using orvo::ZipWriter;

class ZipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("orvo-zip-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        fs::remove_all(dir);
    }
    String path(const char* name) const
    {
        return String((dir / name).string().c_str());
    }
    static std::string contents(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Raw minizip, so that archives can hold what our writer would never produce.
    void rawArchive(const char* name, const std::vector<std::pair<std::string, std::uint32_t>>& entries)
    {
        zipFile z = zipOpen((dir / name).string().c_str(), APPEND_STATUS_CREATE);
        ASSERT_NE(z, nullptr);
        for (const auto& [entry, unixMode] : entries) {
            zip_fileinfo zi{};
            zi.external_fa = unixMode << 16;
            const uLong madeBy = unixMode ? (3u << 8) | 20 : 0;
            ASSERT_EQ(zipOpenNewFileInZip4(z, entry.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0,
                                           -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, madeBy, 0),
                      ZIP_OK);
            zipWriteInFileInZip(z, "payload", 7);
            zipCloseFileInZip(z);
        }
        zipClose(z, nullptr);
    }
    fs::path dir;
};

TEST_F(ZipTest, WriteThenReadBack)
{
    ZipEntryInfo info;
    info.year = 2023;
    info.month = 12;
    info.day = 31;
    info.hour = 23;
    info.minute = 59;
    info.second = 58;
    {
        ZipWriter w;
        ASSERT_TRUE(w.open(path("a.zip")));
        ASSERT_TRUE(w.addBuffer("hello zip", 9, String("first.txt"), info));
        std::istringstream in(std::string(10000, 'z'));
        ASSERT_TRUE(w.addStream(in, String("dir/second.bin"), info));
        EXPECT_EQ(w.entryCount, 2u);
        ASSERT_TRUE(w.close());
        EXPECT_EQ(w.entryCount, 0u);
    }
    ZipReader r;
    ASSERT_TRUE(r.open(path("a.zip")));
    ASSERT_EQ(r.entryCount(), 2u);

    orvo::ZipEntryRecord rec;
    ASSERT_TRUE(r.goToEntry(0));
    ASSERT_TRUE(r.entryInfo(rec));
    EXPECT_EQ(rec.name, String("first.txt"));
    EXPECT_EQ(rec.uncompressedSize, 9u);
    EXPECT_EQ(rec.compressionMethod, 8u);
    EXPECT_EQ(rec.dosDate >> 25, 2023u - 1980u);
    EXPECT_EQ((rec.dosDate >> 21) & 0x0F, 12u) << "month December";
    EXPECT_EQ((rec.dosDate >> 16) & 0x1F, 31u) << "day";
    EXPECT_EQ((rec.dosDate >> 11) & 0x1F, 23u) << "hour";

    char buf[9];
    EXPECT_TRUE(r.readEntry(0, buf, 9));
    EXPECT_EQ(std::string(buf, 9), "hello zip");
    char big[20];
    EXPECT_FALSE(r.readEntry(0, big, 20)) << "larger than the entry";
    EXPECT_FALSE(r.readEntry(0, buf, 0));
    EXPECT_FALSE(r.goToEntry(2));

    std::ostringstream out;
    EXPECT_TRUE(r.extractEntry(1, out));
    EXPECT_EQ(out.str(), std::string(10000, 'z'));

    EXPECT_EQ(r.findEntry([](const orvo::ZipEntryRecord& e) { return e.name == String("dir/second.bin"); }, rec), 1);
    EXPECT_EQ(r.findEntry([](const orvo::ZipEntryRecord&) { return false; }, rec), -1);
    EXPECT_EQ(r.findEntry([](const orvo::ZipEntryRecord&) { return true; }, rec, 5), -1);
}

TEST_F(ZipTest, AddFileKeepsNameAndDate)
{
    const fs::path src = dir / "note.txt";
    std::ofstream(src) << "note";
    ZipEntryInfo info;
    ASSERT_TRUE(info.setFromFileTime(133485407990000000ULL)); // 2023-12-31 23:59:59 UTC
    EXPECT_EQ(info.year, 2023);
    EXPECT_EQ(info.month, 12);
    EXPECT_EQ(info.day, 31);
    EXPECT_FALSE(info.setFromFileTime(0));

    ZipWriter w;
    ASSERT_TRUE(w.open(path("f.zip")));
    EXPECT_TRUE(w.addFile(String(src.string().c_str())));
    EXPECT_FALSE(w.addFile(path("missing.txt")));
    w.close();
    EXPECT_FALSE(w.addBuffer("x", 1, String("x"), info)) << "no archive open";
    EXPECT_FALSE(w.open(String()));

    ZipReader r;
    ASSERT_TRUE(r.open(path("f.zip")));
    orvo::ZipEntryRecord rec;
    ASSERT_EQ(r.findEntry([](const orvo::ZipEntryRecord&) { return true; }, rec), 0);
    EXPECT_EQ(rec.name, String("note.txt"));
}

TEST_F(ZipTest, ExtractAllWritesTheTree)
{
    ZipEntryInfo info;
    info.setNow();
    {
        ZipWriter w;
        ASSERT_TRUE(w.open(path("t.zip")));
        w.addBuffer("1", 1, String("top.txt"), info);
        w.addBuffer("2", 1, String("sub/dir/deep.txt"), info);
        w.addBuffer("", 0, String("empty/"), info);
    }
    ZipReader r;
    ASSERT_TRUE(r.open(path("t.zip")));
    r.extractAll(path("out"));
    EXPECT_EQ(contents(dir / "out/top.txt"), "1");
    EXPECT_EQ(contents(dir / "out/sub/dir/deep.txt"), "2");
    EXPECT_TRUE(fs::is_directory(dir / "out/empty"));
}

TEST_F(ZipTest, ExtractionNeverLeavesTheTargetFolder)
{
    struct Case
    {
        const char* name;
        std::string entry;
        std::uint32_t unixMode;
    } cases[] = {
        {"parent", "../evil.txt", 0},
        {"nested parent", "a/../../evil.txt", 0},
        {"backslash parent", "a\\..\\..\\evil.txt", 0},
        {"absolute", "/tmp/evil.txt", 0},
        {"drive", "C:\\evil.txt", 0},
        {"link", "link", S_IFLNK | 0777},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string archive = std::string(c.name) + ".zip";
        rawArchive(archive.c_str(), {{"fine.txt", 0}, {c.entry, c.unixMode}});
        ZipReader r;
        ASSERT_TRUE(r.open(path(archive.c_str())));
        try {
            r.extractAll(path("target"));
            ADD_FAILURE() << "extracted";
        } catch (const orvo::Exception& e) {
            EXPECT_TRUE(e.message().StartsWith(String("Zip entry '"))) << e.message();
            EXPECT_NE(e.message().Find(L"refused"), wxNOT_FOUND);
        }
        EXPECT_FALSE(fs::exists(dir / "target" / "fine.txt")) << "nothing written before the check";
        EXPECT_FALSE(fs::exists(dir / "evil.txt"));
    }

    // A link planted inside the target folder is not followed.
    fs::create_directories(dir / "target2");
    fs::create_directories(dir / "elsewhere");
    fs::create_directory_symlink(dir / "elsewhere", dir / "target2" / "sub");
    rawArchive("via.zip", {{"sub/x.txt", 0}});
    ZipReader r;
    ASSERT_TRUE(r.open(path("via.zip")));
    EXPECT_THROW(r.extractAll(path("target2")), orvo::Exception);
    EXPECT_FALSE(fs::exists(dir / "elsewhere" / "x.txt"));
}

TEST_F(ZipTest, DamagedArchivesAreErrors)
{
    ZipEntryInfo info;
    info.setNow();
    std::string payload(50000, '\0');
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = char((i * 2654435761u) >> 13);
    {
        ZipWriter w;
        ASSERT_TRUE(w.open(path("good.zip")));
        w.addBuffer(payload.data(), std::uint32_t(payload.size()), String("data.bin"), info);
    }
    const std::string good = contents(dir / "good.zip");

    // Truncated: the central directory is gone, so the archive does not open.
    std::ofstream(dir / "short.zip", std::ios::binary) << good.substr(0, good.size() / 2);
    ZipReader r;
    EXPECT_FALSE(r.open(path("short.zip")));
    EXPECT_EQ(r.entryCount(), 0u);
    EXPECT_FALSE(r.open(path("missing.zip")));

    // Compressed bytes damaged: reading fails, extraction throws and leaves no file.
    std::string bad = good;
    for (std::size_t i = 100; i < 400; ++i)
        bad[i] = char(~bad[i]);
    std::ofstream(dir / "bad.zip", std::ios::binary) << bad;
    ASSERT_TRUE(r.open(path("bad.zip")));
    std::ostringstream out;
    EXPECT_FALSE(r.extractEntry(0, out));
    EXPECT_THROW(r.extractAll(path("out")), orvo::Exception);
    EXPECT_FALSE(fs::exists(dir / "out" / "data.bin"));
    EXPECT_FALSE(fs::exists(dir / "out" / "data.bin.part"));
}

} // namespace
