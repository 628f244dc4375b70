#include "orvo/orvo_parsers_sourcefiles.h"
#include "orvo/orvo_parsers_sourcereader.h"
#include "orvo/orvo_parsers_text.h"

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
        {"no mark, not UTF-8: Windows-1252", "\xE9\x7F\x80\x9F\x81", "\xC3\xA9\x7F\xE2\x82\xAC\xC5\xB8\xC2\x81"},
        {"no mark, single bytes", "A\xE9" "B", "A\xC3\xA9" "B"},
        {"no mark, valid UTF-8 kept", "caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
        {"no mark, overlong form is not UTF-8", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"no mark, cut sequence is not UTF-8", "ab\xE2\x82", "ab\xC3\xA2\xE2\x80\x9A"},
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

TEST_F(SourceFilesTest, PositionsCountBytesFromLineStarts)
{
    SourceFiles files;
    const SourceFile& a = files.add("a\nbc\nd");
    const SourceFile& b = files.add("\xC3\xA9x", "named");
    EXPECT_EQ("source0", a.path);
    EXPECT_EQ("named", b.path);
    struct Case
    {
        const char* name;
        const char* pointer;
        SourcePosition expected;
    } cases[] = {
        {"first byte", a.content.data(), {"source0", 1, 1, 0}},
        {"after two line feeds", a.content.data() + 5, {"source0", 3, 1, 5}},
        {"inside a line", a.content.data() + 3, {"source0", 2, 2, 3}},
        {"the end", a.content.data() + a.content.size(), {"source0", 3, 2, 6}},
        {"after a two-byte character", b.content.data() + 2, {"named", 1, 3, 2}},
        {"outside every source", "elsewhere", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, files.positionOf(c.pointer));
    }
    EXPECT_EQ(&b, files.find("named"));
    EXPECT_EQ(nullptr, files.find("nam"));
    EXPECT_EQ(&a, files.fileContaining(a.content.data() + 2));
}

TEST(SourceIncludePaths, ResolveAgainstTheIncludingFile)
{
    struct Case
    {
        const char* including;
        const char* path;
        const char* resolved;
    } cases[] = {
        {"C:\\proj\\src\\main.c", "..\\common\\defs.h", "C:/proj/common/defs.h"},
        {"/proj/src/main.c", "../common/./defs.h", "/proj/common/defs.h"},
        {"/proj/src/main.c", "../../../x.h", "/proj/x.h"}, // never above the first part
        {"/proj/src/main.c", "/abs/x.h", "/abs/x.h"},
        {"/proj/src/main.c", "\\\\server\\share\\x.h", "\\\\server\\share\\x.h"},
        {"/proj/src/main.c", "D:\\x.h", "D:\\x.h"},
        {"main.c", "sub//x.h", "sub/x.h"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.including) + " + " + c.path);
        EXPECT_EQ(c.resolved, ResolveIncludePath(c.including, c.path));
    }
}

TEST_F(SourceFilesTest, ReadersWalkIncludesAndShareTheirSet)
{
    const auto main = write("main.txt", "a\xC3\xA9" "b");
    write("sub/inc.txt", "X");
    auto shared = std::make_shared<SourceFiles>();
    ASSERT_EQ(0, shared->open(main));
    SourceReader reader(shared);
    ASSERT_TRUE(reader.advance());
    EXPECT_EQ(U'a', reader.character());
    EXPECT_FALSE(reader.isLoaded("sub/inc.txt"));
    EXPECT_EQ(3000, reader.include("sub/none.txt"));
    ASSERT_EQ(0, reader.include("sub\\inc.txt"));
    EXPECT_TRUE(reader.isLoaded("inc.txt")); // relative to the included file now
    ASSERT_TRUE(reader.advance());
    EXPECT_EQ(U'X', reader.character());
    EXPECT_EQ((m_dir / "sub/inc.txt").string(), reader.file()->path);
    ASSERT_TRUE(reader.advance());
    EXPECT_EQ(SourceReader::kEndOfInclude, reader.character());
    ASSERT_TRUE(reader.advance());
    EXPECT_EQ(0xE9u, reader.character());
    EXPECT_EQ((SourcePosition{main, 1, 2, 1}), reader.position());
    reader.replaceCharacter('e');
    EXPECT_EQ(U'e', reader.character());
    ASSERT_TRUE(reader.advance()); // the replaced character's bytes are read again
    EXPECT_EQ(0xE9u, reader.character());
    reader.skipToEnd();
    EXPECT_FALSE(reader.advance());
    EXPECT_TRUE(reader.atEnd());

    SourceReader text("x", "");
    EXPECT_EQ("source0", text.files()->files().at(0).path);
    text.pushText("yz");
    EXPECT_EQ("source1", text.files()->files().at(1).path);
    ASSERT_TRUE(text.advance());
    EXPECT_EQ(U'y', text.character());
    const SourceCursor c = text.cursor();
    ASSERT_EQ(&text.files()->files().at(1), c.file);
    EXPECT_EQ(c.file->content.data(), c.begin);
    EXPECT_EQ(c.begin + 2, c.end);
    EXPECT_EQ(c.begin, c.characterStart);
    EXPECT_EQ(c.begin + 1, c.current);
    EXPECT_EQ(U'y', c.character);
    EXPECT_EQ(nullptr, SourceReader().cursor().file);
}

TEST(SourceText, ListsMessagesViewsAndCharacterClasses)
{
    EXPECT_EQ((std::vector<std::string>{"a", "b", "", "c"}), splitList(" a, b,,c,"));
    EXPECT_EQ((std::vector<std::string>{"", "xy"}), splitList(",x\ty"));
    EXPECT_EQ(std::vector<std::string>{}, splitList("  "));
    EXPECT_EQ("a.json (3,7): x", formatMessage({"a.json", 3, 7, 20}, "x"));
    EXPECT_EQ("x", formatMessage({"a.json", 0, 7, 20}, "x"));
    for (const auto& [code, name] : std::vector<std::pair<int, std::string>>{
             {0, "None"}, {1001, "Unexpected Symbol"}, {3003, "Attemped to access null Ptr field"}, {4007, "Invalid format string"}, {999, "Error"}})
        EXPECT_EQ(name, errorName(code)) << code;

    const char text[] = "zabc";
    SourceView view(text + 1, text + 2);
    view.setLast(text + 4);
    EXPECT_EQ("abc", view.text());
    try
    {
        view.setLast(text);
        ADD_FAILURE() << "accepted";
    }
    catch (const InternalException& e)
    {
        EXPECT_EQ(L"SourceView::setLast: invalid range", e.message());
    }

    EXPECT_EQ(11, HexValue('b'));
    EXPECT_EQ(15, HexValue('F'));
    EXPECT_EQ(-1, HexValue('g'));
    for (std::uint32_t c : {9u, 13u, 32u})
        EXPECT_TRUE(IsAsciiSpace(c) && IsSpace(c)) << c;
    for (std::uint32_t c : {0xA0u, 0xFEFFu, 0x2009u, 0x3000u})
        EXPECT_TRUE(IsSpace(c) && !IsAsciiSpace(c)) << c;
    EXPECT_FALSE(IsSpace(0x200Bu));
    EXPECT_EQ(255u, AsciiValue(0xE9));
    EXPECT_EQ(65u, AsciiValue('A'));
    EXPECT_TRUE(IsLetter('Q') && !IsLetter(0xE9) && IsSign('-') && IsLineEnd('\r') && IsByteOrderMark(0xFEFF));
}

} // namespace
} // namespace orvo::parsers
