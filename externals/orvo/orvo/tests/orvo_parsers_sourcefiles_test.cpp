#include "orvo/orvo_parsers_sourcefiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace orvo::parsers {
namespace {

class SourceFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() / ("orvo_sources_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir / "sub");
    }
    void TearDown() override
    {
        std::filesystem::remove_all(m_dir);
    }
    std::string write(const std::string& name, const std::string& bytes)
    {
        const auto path = (m_dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string readAll(SourceFiles& files)
    {
        std::string out;
        for (std::int32_t c; (c = files.next()) != SourceFiles::EndOfInput;)
            c == SourceFiles::EndOfInclude ? out += "|" : (EncodeUtf8(static_cast<std::uint32_t>(c), out), out);
        return out;
    }
    std::filesystem::path m_dir;
};

TEST_F(SourceFilesTest, DecodesByByteOrderMark)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {"utf32 be", std::string("\x00\x00\xFE\xFF\x00\x00\x00\x41", 8), "A"},
        {"utf32 le wins over utf16 le", std::string("\xFF\xFE\x00\x00\x41\x00\x00\x00", 8), "A"},
        {"utf16 be", std::string("\xFE\xFF\x00\x41\x20\xAC", 6), "A\xE2\x82\xAC"},
        {"utf16 le", std::string("\xFF\xFE\x41\x00", 4), "A"},
        {"utf16 le pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80"},
        {"utf16 unpaired surrogate", std::string("\xFF\xFE\x00\xD8\x41\x00", 6), "\xEF\xBF\xBD" "A"},
        {"utf8 mark skipped", "\xEF\xBB\xBFx\xC3\xA9", "x\xC3\xA9"},
        {"no mark is latin-1", "\xE9\x7F\x80", "\xC3\xA9\x7F\xC2\x80"},
        {"empty", "", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.utf8, SourceFiles::Decode(c.bytes));
    }
}

TEST_F(SourceFilesTest, LoadsOncePerPathAndReportsMissingFiles)
{
    const auto path = write("a.txt", "one");
    SourceFiles files;
    const auto first = files.load(path);
    ASSERT_EQ(0, first.code);
    write("a.txt", "two");
    const auto second = files.load(path);
    EXPECT_EQ(first.text.get(), second.text.get());
    EXPECT_EQ("one", *second.text);

    const auto missing = files.load((m_dir / "missing.txt").string());
    EXPECT_EQ(3000, missing.code);
    EXPECT_EQ(nullptr, missing.text);
    EXPECT_EQ(3001, files.load(m_dir.string()).code);
}

TEST_F(SourceFilesTest, IncludesAreRelativeAndEndWithCodePoint3)
{
    const auto main = write("main.txt", "ab\ncd");
    write("sub/inc.txt", "X\nY");
    SourceFiles files;
    ASSERT_EQ(0, files.open(main));
    EXPECT_EQ('a', files.next());
    EXPECT_EQ(3000, files.include("nope.txt"));
    ASSERT_EQ(0, files.include("sub/inc.txt"));
    EXPECT_EQ('X', files.next());
    EXPECT_EQ('\n', files.next());
    const SourceLocation inInclude = files.location(files.position());
    EXPECT_EQ((m_dir / "sub/inc.txt").string(), inInclude.name);
    EXPECT_EQ(2u, inInclude.line);
    EXPECT_EQ(1u, inInclude.column);
    EXPECT_EQ("Y|b\ncd", readAll(files));
    EXPECT_EQ(SourceFiles::EndOfInput, files.next());
}

TEST_F(SourceFilesTest, LocationsOfTextPositions)
{
    const std::string text = "{\n  \xC3\xA9x\n";
    SourceFiles files(text, "t.json");
    files.next();
    files.next();
    files.next();
    files.next();
    files.next(); // the two-byte character
    const SourceLocation at = files.location(files.position());
    EXPECT_EQ("t.json", at.name);
    EXPECT_EQ(2u, at.line);
    EXPECT_EQ(4u, at.column); // columns count characters, not bytes
    EXPECT_EQ(SourceLocation{}, files.location(0));
    EXPECT_EQ(SourceLocation{}, files.location(100000));
}

TEST_F(SourceFilesTest, CutBackUnwindsToTheFirstSource)
{
    const auto main = write("m.txt", "12");
    const auto inc = write("i.txt", "abc");
    SourceFiles files;
    ASSERT_EQ(0, files.open(main));
    files.next();
    ASSERT_EQ(0, files.include(inc));
    files.next();
    EXPECT_EQ(2u, files.depth());
    files.cutBack();
    EXPECT_EQ(1u, files.depth());
    EXPECT_EQ('2', files.next());
}

TEST_F(SourceFilesTest, IncludeDepthIsBounded)
{
    const auto self = write("self.txt", "x");
    SourceFiles files;
    ASSERT_EQ(0, files.open(self));
    std::int32_t code = 0;
    for (int i = 0; i < 100 && code == 0; ++i)
        code = files.include("self.txt");
    EXPECT_EQ(3000, code);
    EXPECT_EQ(SourceFiles::MaxIncludeDepth, files.depth());
}

TEST_F(SourceFilesTest, InvalidUtf8BecomesReplacementCharacters)
{
    const std::string text = "\xC3(\xF0\x9F\x98";
    SourceFiles files(text);
    EXPECT_EQ(0xFFFD, files.next());
    EXPECT_EQ('(', files.next());
    EXPECT_EQ(0xFFFD, files.peek());
    EXPECT_EQ(0xFFFD, files.next());
}

} // namespace
} // namespace orvo::parsers
