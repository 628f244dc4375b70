#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "a2l/a2l_lexer.h"
#include "a2l_test_support.h"

namespace {

struct Lexed {
    std::vector<std::pair<A2L::Symbol, std::string>> tokens;
    A2L::Message last;
};

// Kind and text (the decoded text for strings, else the source range) of every token.
Lexed lex(const std::string& text, A2L::Lexer::Mode mode = A2L::Lexer::Mode::A2L)
{
    A2L::SourceList sources;
    A2L::Source& s = sources.addFromBuffer(text.data(), text.size(), "lex.a2l");
    A2L::SourceStack stack(sources, s);
    A2L::LastErrorReporter reporter;
    Lexed out;
    A2L::Lexer lexer(stack, &reporter);
    lexer.setMode(mode);
    while (!lexer.atEnd()) {
        out.tokens.emplace_back(lexer.kind(), lexer.hasText() ? lexer.text() : std::string(lexer.range().view()));
        lexer.next();
    }
    out.last = reporter.message();
    return out;
}

using S = A2L::Symbol;

TEST(A2lLexer, SplitsTextIntoTokens)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::pair<S, std::string>> tokens;
    };
    const std::vector<Case> cases = {
        {"keywords", "/begin X /end X", {{S::begin, "begin"}, {S::whitespace, " "}, {S::ident, "X"},
                                         {S::whitespace, " "}, {S::end, "end"}, {S::whitespace, " "}, {S::ident, "X"}}},
        {"keyword glued to a brace", "/begin{ ", {{S::undefined, "begin{"}, {S::whitespace, " "}}},
        {"keyword at the very end", "/end", {{S::undefined, "end"}}},
        {"slash alone", "/ x", {{S::slash, "/"}, {S::whitespace, " "}, {S::ident, "x"}}},
        {"shortest block comment", "/*/x", {{S::block_comment, "/*/"}, {S::ident, "x"}}},
        {"block comment", "/* a * b */ ", {{S::block_comment, "/* a * b */"}, {S::whitespace, " "}}},
        {"line comment takes the CR", "// c\r\nx", {{S::line_comment, "// c\r"}, {S::whitespace, "\n"}, {S::ident, "x"}}},
        {"line comment at the end", "// c", {{S::line_comment, "// c"}}},
        {"identifiers with parts and indexes", "a.b[0x1F].c x[12] y[idx][3] z[007] a.1b",
         {{S::ident, "a.b[0x1F].c"}, {S::whitespace, " "}, {S::ident, "x[12]"}, {S::whitespace, " "},
          {S::ident, "y[idx][3]"}, {S::whitespace, " "}, {S::ident, "z[007]"}, {S::whitespace, " "}, {S::ident, "a.1b"}}},
        {"identifier before a spaced semicolon", "name ;", {{S::ident, "name"}, {S::whitespace, " "}, {S::semicolon, ";"}}},
        {"numbers", "0x1F 0X1F - 1.5e-3 +5 0x",
         {{S::hex, "0x1F"}, {S::whitespace, " "}, {S::decimal, "0X1F"}, {S::whitespace, " "}, {S::decimal, "-"},
          {S::whitespace, " "}, {S::decimal, "1.5e-3"}, {S::whitespace, " "}, {S::plus, "+"}, {S::decimal, "5"},
          {S::whitespace, " "}, {S::hex, "0x"}}},
        {"strings", "\"a\"\"b\" \"\\q\\n\" \"open",
         {{S::string, "a\"b"}, {S::whitespace, " "}, {S::string, "\n"}, {S::whitespace, " "}, {S::string, "open"}}},
        {"byte 3 between tokens and inside a string", "a \x03 \"b\x03\"",
         {{S::ident, "a"}, {S::whitespace, " "}, {S::end_include, ""}, {S::whitespace, " "}, {S::string, "b\x03"}}},
        {"punctuation and others", "{}();=,*|&^~@",
         {{S::lbrace, "{"}, {S::rbrace, "}"}, {S::lparen, "("}, {S::rparen, ")"}, {S::semicolon, ";"},
          {S::equals, "="}, {S::comma, ","}, {S::star, "*"}, {S::pipe, "|"}, {S::ampersand, "&"}, {S::caret, "^"},
          {S::tilde, "~"}, {S::undefined, "@"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Lexed r = lex(c.text);
        EXPECT_EQ(r.last.code, 0) << r.last.text;
        EXPECT_EQ(r.tokens, c.tokens);
    }
}

TEST(A2lLexer, A2mlModeEndsIdentifiersAtPunctuation)
{
    // The first token is read before the mode can change.
    const Lexed r = lex(" name; \"a\\n\"", A2L::Lexer::Mode::A2ML);
    const std::vector<std::pair<S, std::string>> want = {
        {S::whitespace, " "}, {S::ident, "name"}, {S::semicolon, ";"}, {S::whitespace, " "}, {S::string, "a\\n"}};
    EXPECT_EQ(r.tokens, want);
}

TEST(A2lLexer, IllegalIdentifiersAreReportedWithTheirPosition)
{
    struct Case {
        const char* name;
        std::string text;
        std::string message;
        int column;
    };
    const std::string part128(128, 'p');
    const std::string ident1024 = part128 + std::string(7, '.') + std::string(7 * 127 + 1, 'q');
    const std::vector<Case> cases = {
        {"glued semicolon", "x name;", "Illegal identifier after:name", 7},
        {"open bracket", "a[", "Illegal identifier after:a[: Invalid array specifier", 3},
        {"empty hex index", "a[0x]", "Illegal identifier after:a[0x", 5},
        {"part of 129", "x " + part128 + "p", "Partial exceeds MAX_PARTIAL_IDENT (128) chars", 131},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Lexed r = lex(c.text);
        EXPECT_EQ(r.last.code, A2L::Code::IllegalIdentifier);
        EXPECT_NE(r.last.text.find(c.message), std::string::npos) << r.last.text;
        EXPECT_EQ(r.last.location.file, "lex.a2l");
        EXPECT_EQ(r.last.location.line, 1);
        EXPECT_EQ(r.last.location.column, c.column);
    }
    EXPECT_EQ(lex(part128).last.code, 0);
    std::string longest;
    while (longest.size() + 129 <= 1024)
        longest += part128 + ".";
    longest += std::string(1024 - longest.size(), 'r');
    ASSERT_EQ(longest.size(), 1024u);
    EXPECT_EQ(lex(longest).last.code, 0);
    EXPECT_NE(lex(longest + "r").last.text.find("Exceeds MAX_IDENT (1024) chars"), std::string::npos);
}

TEST(A2lLexer, ThrowsWithoutAReporter)
{
    const std::string text = "ok\n  bad;";
    A2L::SourceList sources;
    A2L::SourceStack stack(sources, sources.addFromBuffer(text.data(), text.size(), "t.a2l"));
    A2L::Lexer lexer(stack, nullptr);
    try {
        while (lexer.next()) {
        }
        FAIL() << "no exception";
    } catch (const A2L::IllegalIdentifierError& e) {
        EXPECT_EQ(e.code(), 3011);
        EXPECT_EQ(e.line(), 2);
        EXPECT_EQ(e.column(), 6);
        EXPECT_STREQ(e.what(), "t.a2l (2,6): A2L::IllegalIdentifier: \"bad\"");
    }
}

TEST(A2lLexer, ValidIdentifierCheck)
{
    EXPECT_FALSE(A2L::isValidIdentifier(""));
    EXPECT_TRUE(A2L::isValidIdentifier("abc"));
    EXPECT_TRUE(A2L::isValidIdentifier("a.b[2]"));
    EXPECT_FALSE(A2L::isValidIdentifier("abc def"));
    EXPECT_FALSE(A2L::isValidIdentifier("1abc"));
    EXPECT_FALSE(A2L::isValidIdentifier("a;"));
}

TEST(A2lLexer, LocatesPositionsByLineAndByteColumn)
{
    const std::string text = "ab\r\ncd\n\xC3\xA9z";
    A2L::SourceList sources;
    A2L::Source& s = sources.addFromBuffer(text.data(), text.size(), "loc.a2l");
    const auto at = [&](std::size_t offset) { return sources.locate(s.begin() + offset); };
    EXPECT_EQ(at(0).line, 1);
    EXPECT_EQ(at(3).column, 4); // the line feed of CR LF
    EXPECT_EQ(at(4).line, 2);
    EXPECT_EQ(at(9).line, 3); // the last line has no line feed
    EXPECT_EQ(at(9).column, 3);
    EXPECT_EQ(at(text.size()).line, 3); // the end keeps a position
    const char other = 'x';
    EXPECT_EQ(sources.locate(&other).line, 0);
    EXPECT_EQ(A2L::locationText(at(9), "msg"), "loc.a2l (3,3): msg");
    EXPECT_EQ(A2L::locationText(A2L::Location{"f", 0, 5}, "msg"), "msg");
}

TEST(A2lSource, ConvertsByByteOrderMark)
{
    struct Case {
        const char* name;
        std::string raw;
        std::string utf8;
    };
    const std::vector<Case> cases = {
        {"latin-1 without a mark", "A\xE9", "A\xC3\xA9"},
        {"utf-8 mark", "\xEF\xBB\xBF" "A\xC3\xA9", "A\xC3\xA9"},
        {"utf-16 le", std::string("\xFF\xFE" "A\0\xE9\0", 6), "A\xC3\xA9"},
        {"utf-16 be with a pair", std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6), "\xF0\x9F\x98\x80"},
        {"utf-32 le", std::string("\xFF\xFE\0\0" "A\0\0\0", 8), "A"},
        {"utf-32 be", std::string("\0\0\xFE\xFF\0\0\0A", 8), "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        EXPECT_TRUE(A2L::SourceList::convertToUtf8(c.raw, out));
        EXPECT_EQ(out, c.utf8);
    }
    std::string out;
    EXPECT_FALSE(A2L::SourceList::convertToUtf8(std::string("\xFF\xFE" "A", 3), out)); // half a unit
    EXPECT_THROW(A2L::SourceList::convertToUtf8(std::string("\x00\x00\xFE\xFF\x00\x11\x00\x00", 8), out),
                 A2L::EncodingError);
    EXPECT_THROW(A2L::SourceList::convertToUtf8(std::string("\xFF\xFE\x00\xDC", 4), out), A2L::EncodingError);
}

class A2lIncludes : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/a2l_includes_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        std::filesystem::create_directory(dir + "/sub");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void write(const std::string& name, const std::string& text)
    {
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
    }

    std::string dir;
};

TEST_F(A2lIncludes, ResolveRelativeToTheIncludingFile)
{
    write("main.a2l", "ASAP2_VERSION 1 71\n/begin PROJECT P \"p\"\n/include \"sub/module.a2l\"\n/end PROJECT\n");
    write("sub/module.a2l", "/begin MODULE M \"m\"\n/include meas.a2l\n/end MODULE\n");
    write("sub/meas.a2l", "/begin MEASUREMENT x \"x\" UBYTE NO_COMPU_METHOD 0 0 0 1 /end MEASUREMENT\n");
    A2L::File f;
    EXPECT_EQ(f.parseFile(dir + "/main.a2l"), 0);
    ASSERT_EQ(f.PROJECT->MODULE.size(), 1u);
    ASSERT_EQ(a2ltest::module(f).MEASUREMENT.size(), 1u);
    EXPECT_EQ(a2ltest::module(f).MEASUREMENT[0].Name.text(), "x");
    // Writing back gives the main text only, include directives as written.
    EXPECT_EQ(f.writeText(), a2ltest::readFile(dir + "/main.a2l"));
}

TEST_F(A2lIncludes, ProblemsNameTheFileLineAndColumn)
{
    struct Case {
        const char* name;
        std::string main;
        std::string extra;
        int code;
        std::string file;
        int line;
    };
    const std::vector<Case> cases = {
        {"missing file", "ASAP2_VERSION 1 71\n/include missing.a2l\n", "", 3000, "main.a2l", 2},
        {"unquoted path ends at a slash", "/include sub/x.a2l\n", "", 3000, "main.a2l", 1},
        {"refused first character", "\n/include <x>\n", "", 1000, "main.a2l", 2},
        {"nothing after the keyword", "/include ", "", 1000, "main.a2l", 1},
        {"file that includes itself", "/include main.a2l\n", "", 1000, "main.a2l", 1},
        {"error inside an include", "/include bad.a2l\n", "\n\n x;", 3011, "bad.a2l", 3},
        // The byte after a path ends it; the included file's tokens never run on into the text after.
        {"include holding only the end of its block", "/begin PROJECT P \"p\"\n/include \"bad.a2l\"/P", "/end", 1001,
         "main.a2l", 2},
        {"include holding a slash", "/begin PROJECT P \"p\"\n/include \"bad.a2l\"//c\n", "/", 1001, "main.a2l", 3},
        {"include holding a comment", "/begin PROJECT P \"p\"\n/include \"bad.a2l\"/*c*/", "/*c*/", 3011, "main.a2l", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("main.a2l", c.main);
        write("bad.a2l", c.extra);
        A2L::File f;
        a2ltest::CollectingReporter reporter;
        f.setReporter(&reporter);
        f.parseFile(dir + "/main.a2l");
        ASSERT_FALSE(reporter.messages.empty());
        const A2L::Message& m = reporter.messages.front();
        EXPECT_EQ(m.code, c.code) << m.text;
        EXPECT_EQ(std::filesystem::path(m.location.file).filename(), c.file);
        EXPECT_EQ(m.location.line, c.line);
        EXPECT_GT(m.location.column, 0);
    }
}

TEST_F(A2lIncludes, FilesAreReadInTheEncodingOfTheirMark)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ascii.a2l", "ASAP2_VERSION 1 71\r\n"},
        {"empty.a2l", ""},
        {"latin1.a2l", "A\xE9 and more than eight bytes\xFF"},
        {"utf8.a2l", "\xEF\xBB\xBF" "A\xC3\xA9"},
        {"utf16.a2l", std::string("\xFF\xFE" "A\0\xE9\0", 6)},
    };
    A2L::SourceList sources;
    for (const auto& [name, raw] : cases) {
        SCOPED_TRACE(name);
        write(name, raw);
        std::string want;
        ASSERT_TRUE(A2L::SourceList::convertToUtf8(raw, want));
        const auto [source, code] = sources.loadByName(dir + "/" + name);
        ASSERT_EQ(code, 0);
        EXPECT_EQ(source->bytes(), want);
    }
    write("odd.a2l", std::string("\xFF\xFE" "A", 3)); // half a UTF-16 unit
    EXPECT_EQ(sources.loadByName(dir + "/odd.a2l").second, A2L::Code::FailedToReadFile);
}

TEST_F(A2lIncludes, TheSameFileTwiceIsOneSource)
{
    write("main.a2l", "/include part.a2l\n/include part.a2l\n");
    write("part.a2l", "// part\n");
    A2L::File f;
    EXPECT_EQ(f.parseFile(dir + "/main.a2l"), 0);
    EXPECT_EQ(f.tokens().sources().size(), 2u);
}

TEST_F(A2lIncludes, MissingMainFileIsReported)
{
    A2L::File f;
    try {
        f.parseFile(dir + "/none.a2l");
        FAIL();
    } catch (const A2L::ReporterError& e) {
        EXPECT_EQ(e.code(), 3000);
        EXPECT_EQ(std::string(e.what()), "Failed to open file: " + dir + "/none.a2l");
    }
    A2L::File dirAsFile;
    a2ltest::CollectingReporter reporter;
    dirAsFile.setReporter(&reporter);
    EXPECT_EQ(dirAsFile.parseFile(dir), 3000); // a folder is not read
}

} // namespace
