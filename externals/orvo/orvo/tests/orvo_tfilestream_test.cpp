#include "orvo/orvo_tfilestream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "orvo/orvo_winapiexception.h"

namespace {

namespace fs = std::filesystem;
using orvo::String;
using orvo::TFileStream;

class TFileStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("orvo-fs-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        fs::remove_all(dir);
    }
    std::string file(const char* name, const char* content = nullptr)
    {
        const std::string p = (dir / name).string();
        if (content)
            std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    static std::string contents(const std::string& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path dir;
};

TEST_F(TFileStreamTest, DispositionFollowsTheMode)
{
    struct Case
    {
        const char* name;
        std::uint32_t mode;
        bool exists;
        bool opens;
        const char* after; // file content after opening, nullptr: no file
    } cases[] = {
        {"read missing", 0x1, false, false, nullptr},
        {"read existing", 0x1, true, true, "old"},
        {"alternate read bit", 0x10, true, true, "old"},
        {"read+write missing makes it", 0x3, false, true, ""},
        {"read+write keeps content", 0x3, true, true, "old"},
        {"write alone empties", 0x2, true, true, ""},
        {"write alone needs the file", 0x2, false, false, nullptr},
        {"create empties even with read", 0x9, true, true, ""},
        {"create makes", 0x0C, false, true, ""},
        {"no access bits means write", 0x0, true, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = file(c.name, c.exists ? "old" : nullptr);
        if (c.opens) {
            TFileStream s(p, c.mode);
            EXPECT_TRUE(s.isOpen());
        } else {
            try {
                TFileStream s(p, c.mode);
                ADD_FAILURE() << "opened";
            } catch (const orvo::WinApiException& e) {
                EXPECT_EQ(e.code(), 2u);
                EXPECT_TRUE(e.message().StartsWith(String("Failed to open file '") + String(p.c_str()) + String("'\r\n\r\n")))
                    << e.message();
            }
        }
        if (c.after)
            EXPECT_EQ(contents(p), c.after);
        else
            EXPECT_FALSE(fs::exists(p));
    }
}

TEST_F(TFileStreamTest, ReadingPastTheEndIsAReadFault)
{
    const std::string p = file("data", "abcdef");
    TFileStream s(p, 0x14);
    EXPECT_EQ(s.size(), 6u);
    char buf[8];
    s.read(buf, 4);
    EXPECT_EQ(std::string(buf, 4), "abcd");
    EXPECT_EQ(s.remaining(), 2);
    try {
        s.read(buf, 4);
        FAIL();
    } catch (const orvo::EReadError& e) {
        EXPECT_EQ(e.message(), String("Failed to read from stream: End of stream"));
        EXPECT_EQ(e.code(), 30);
    }
    try {
        s.write("x", 1);
        FAIL();
    } catch (const orvo::EWriteError& e) {
        EXPECT_TRUE(e.message().StartsWith(String("Failed to write to stream: "))) << e.message();
        EXPECT_NE(e.code(), 0);
    }
    EXPECT_FALSE(s.seek(0, 9));
    s.close();
    EXPECT_FALSE(s.isOpen());
    EXPECT_EQ(s.position(), 0u);
    EXPECT_THROW(s.size(), orvo::EReadError);
}

TEST_F(TFileStreamTest, SharingDecidesWhetherASecondOpenSucceeds)
{
    const std::string p = file("shared", "x");
    {
        TFileStream first(p, 0x1 | 0x2 | 0x4);
        TFileStream second(p, 0x2 | 0x1 | 0x4);
        EXPECT_TRUE(second.isOpen());
    }
    {
        TFileStream first(p, 0x1 | 0x4 | 0x100);
        TFileStream reader(p, 0x1 | 0x4);
        EXPECT_TRUE(reader.isOpen());
        try {
            TFileStream writer(p, 0x3 | 0x4);
            FAIL() << "write allowed despite read-only sharing";
        } catch (const orvo::WinApiException& e) {
            EXPECT_EQ(e.code(), 32u);
        }
    }
    {
        TFileStream exclusive(p, 0x1);
        EXPECT_THROW(TFileStream(p, 0x1 | 0x4), orvo::WinApiException);
    }
    TFileStream again(p, 0x1);
    EXPECT_TRUE(again.isOpen()) << "closed streams must release their sharing";
}

TEST_F(TFileStreamTest, ClonesReopenTheFileAtTheStartWithoutEmptyingIt)
{
    struct Case
    {
        const char* name;
        std::uint32_t mode;
    } cases[] = {{"read, share all", 0x14}, {"create for writing, share all", 0x0C}, {"write alone, shared", 0x06}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = file(c.name, "seed");
        TFileStream s(p, c.mode);
        if (c.mode & 0x0A) {
            s.write("hello", 5);
            s.flush();
        }
        const std::string expected = (c.mode & 0x0A) ? "hello" : "seed";
        auto copy = s.clone();
        ASSERT_TRUE(copy->isOpen());
        EXPECT_EQ(copy->position(), 0u);
        ASSERT_EQ(copy->size(), expected.size());
        std::string got;
        copy->readBytes(got, std::uint32_t(expected.size()));
        EXPECT_EQ(got, expected);
        EXPECT_EQ(contents(p), expected);
    }
}

TEST_F(TFileStreamTest, CloneOfADeletedFileStaysClosed)
{
    const std::string p = file("vanishing", "abc");
    TFileStream s(p, 0x14);
    fs::remove(p);
    auto copy = s.clone();
    EXPECT_FALSE(copy->isOpen());
}

TEST_F(TFileStreamTest, TruncateBeyondTheEndExtends)
{
    const std::string p = file("grow", "abc");
    orvo::FileHandle h;
    h.open(p, 0x3);
    EXPECT_EQ(h.narrowPath(), p);
    EXPECT_TRUE(h.truncate(10));
    EXPECT_EQ(h.size(), 10u);
    EXPECT_EQ(contents(p), std::string("abc\0\0\0\0\0\0\0", 10));
    EXPECT_TRUE(h.truncate(1));
    EXPECT_EQ(contents(p), "a");
    EXPECT_EQ(h.writeOnce("zz", 2), 2);
    EXPECT_EQ(contents(p), "azz");
    h.close();
    EXPECT_TRUE(h.narrowPath().empty());
    EXPECT_FALSE(h.valid());
    EXPECT_EQ(h.readOnce(nullptr, 0), -1);
    EXPECT_FALSE(h.tryOpen(std::string((dir / "none").string()), 0x1));
    EXPECT_FALSE(h.valid());
}

TEST_F(TFileStreamTest, TempFilesGoAwayAndCannotBeCloned)
{
    const std::string p = file("gone", "x");
    {
        TFileStream s(p, 0x3 | 0x80);
        s.writeBuffer({1, 2, 3});
    }
    EXPECT_FALSE(fs::exists(p));

    const std::string tempPath = (dir / "scratch.tmp").string();
    {
        orvo::TempFileStream t{String(tempPath.c_str())};
        EXPECT_EQ(orvo::ToUtf8(t.path()), tempPath);
        t.write("abc", 3);
        t.seek(0, 0);
        char buf[3];
        t.read(buf, 3);
        EXPECT_EQ(std::string(buf, 3), "abc");
        EXPECT_TRUE(fs::exists(tempPath));
        try {
            (void)t.clone();
            FAIL();
        } catch (const orvo::Exception& e) {
            EXPECT_EQ(e.message(), String("Can't clone a temporary file stream"));
        }
    }
    EXPECT_FALSE(fs::exists(tempPath));
}

} // namespace
