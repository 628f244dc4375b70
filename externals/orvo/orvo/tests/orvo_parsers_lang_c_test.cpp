#include "orvo/orvo_parsers_lang_c.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "orvo_test_tempfolder.h"

namespace orvo::parsers::lang_c {
namespace {

struct Recorder : Reporter
{
    std::vector<ErrorRecord> records;
    void report(const ErrorRecord& record) override
    {
        records.push_back(record);
    }
};

// Every token of a text as "Symbol:text".
std::vector<std::string> tokens(const std::string& text)
{
    SourceFiles source(text, "t.c");
    Recorder recorder;
    Lexer lexer(source, &recorder);
    std::vector<std::string> out;
    if (lexer.symbol() == Undefined && lexer.text().empty())
        return out;
    do
        out.push_back(SymbolName(lexer.symbol()) + ":" + lexer.text());
    while (lexer.advance());
    return out;
}

TEST(LangCLexer, Tokens)
{
    using V = std::vector<std::string>;
    struct Case
    {
        const char* text;
        V want;
    };
    const Case cases[] = {
        {"[1 2; 3 4]",
         {"LeftBracket:[", "IntLiteral:1", "IntLiteral:2", "Semicolon:;", "IntLiteral:3", "IntLiteral:4",
          "RightBracket:]"}},
        {"0x1F 1e-3 12abc 2.5 -7 .5",
         {"IntLiteral:0x1F", "DoubleLiteral:1e-3", "IntLiteral:12abc", "DoubleLiteral:2.5", "Minus:-", "IntLiteral:7",
          "Dot:.", "IntLiteral:5"}},
        {"\"a\\qb\" 'c' \"x\\ty\\\"\" \"open",
         {"StringLiteral:ab", "CharLiteral:c", "StringLiteral:x\ty\"", "StringLiteral:open"}},
        {"a/b a/=b", {"Identifier:a", "Slash:/", "Identifier:b", "Identifier:a", "DivAssign:/=", "Identifier:b"}},
        {"int while _Bool bool typename _Static_assert name_1",
         {"Int:int", "While:while", "BoolC:_Bool", "BoolCpp:bool", "TypenameKeyword:typename",
          "StaticAssert:_Static_assert", "Identifier:name_1"}},
        {"->* .* :: ... >>= a->b",
         {"MemberSelectPointer:->*", "MemberSelectStar:.*", "ScopeOp:::", "Ellipsis:...", "ShiftRightAssign:>>=",
          "Identifier:a", "Arrow:->", "Identifier:b"}},
        {"// line\nx /* block\n */ y /* open", {"Identifier:x", "Identifier:y"}},
        {"#define X 1\ny",
         {"PreprocessorStart:#", "Identifier:define", "Identifier:X", "IntLiteral:1", "PreprocessorEnd:",
          "Identifier:y"}},
        {"#if a \\\r\n b // note\nc",
         {"PreprocessorStart:#", "If:if", "Identifier:a", "Identifier:b", "PreprocessorEnd:", "Identifier:c"}},
        {"#x", {"PreprocessorStart:#", "Identifier:x", "PreprocessorEnd:"}},
        {"$ @ ..", {"Undefined:$", "Undefined:@", "Undefined:.."}},
        {"\xC3\xA9", {"Undefined:\xC3\xA9"}},
        {"a\x03" "b", {"Identifier:a", "Undefined:\x03", "Identifier:b"}}, // the character, not an end of include
        {"   \n\t", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tokens(c.text), c.want);
    }
}

TEST(LangCLexer, NamesTheParserDeclared)
{
    SourceFiles source(std::string_view("size_t RED other"));
    Lexer lexer(source);
    lexer.addTypedefName("size_t");
    lexer.addEnumName("RED");
    // The first token was read before the names were known.
    EXPECT_EQ(lexer.symbol(), Identifier);
    ASSERT_TRUE(lexer.advance());
    EXPECT_EQ(lexer.symbol(), EnumLiteral);
    ASSERT_TRUE(lexer.advance());
    EXPECT_EQ(lexer.symbol(), Identifier);
    EXPECT_FALSE(lexer.advance()) << "end of input";
    EXPECT_EQ(lexer.previousText(), "other");
}

// Reading a value list as the aspect reader does: expect what must come, read literals until
// the closing bracket.
TEST(LangCLexer, ExpectConsumesOrStopsTheReader)
{
    {
        SourceFiles source(std::string_view("[1 2; 3 4]"));
        Lexer lexer(source);
        ASSERT_TRUE(lexer.expect(LeftBracket));
        EXPECT_EQ(lexer.symbol(), IntLiteral);
        EXPECT_EQ(lexer.text(), "1");
        EXPECT_EQ(lexer.previousSymbol(), LeftBracket);
        std::vector<std::string> row;
        while (lexer.symbol() == IntLiteral) {
            row.push_back(lexer.text());
            lexer.advance();
        }
        EXPECT_EQ(row, (std::vector<std::string>{"1", "2"}));
        EXPECT_TRUE(lexer.expect(Semicolon));
    }

    const std::string message = "Unexpected symbol: Semicolon \";\". Expected RightBracket";
    {
        SourceFiles source(std::string_view("[1 2; 3]"), "value");
        Recorder recorder;
        Lexer lexer(source, &recorder);
        EXPECT_FALSE(lexer.throwsOnError());
        lexer.expect(LeftBracket);
        lexer.advance();
        lexer.advance(); // at ";"
        EXPECT_FALSE(lexer.expect(RightBracket));
        ASSERT_EQ(recorder.records.size(), 1u);
        EXPECT_EQ(recorder.records[0].code, 1001);
        EXPECT_EQ(recorder.records[0].message, message);
        EXPECT_EQ(recorder.records[0].location.column, 5u);
        EXPECT_EQ(lexer.lastError().message, message);
        EXPECT_FALSE(lexer.running());
        EXPECT_FALSE(lexer.advance()) << "a stopped reader reads nothing more";
        EXPECT_FALSE(lexer.expect(IntLiteral));
    }
    {
        SourceFiles source(std::string_view("[1 2; 3]"));
        Lexer lexer(source);
        EXPECT_TRUE(lexer.throwsOnError());
        lexer.expect(LeftBracket);
        lexer.advance();
        lexer.advance();
        try {
            lexer.expect(RightBracket);
            ADD_FAILURE() << "no exception";
        } catch (const ExpectedSymbolError<Symbol>& e) {
            EXPECT_EQ(e.expected(), 21);
            EXPECT_EQ(e.found(), 47);
            EXPECT_EQ(e.record().code, 1001);
            EXPECT_EQ(e.message(), FromUtf8("SyntaxError: " + message));
            EXPECT_EQ(e.context().column, 5u);
            EXPECT_TRUE(e.text().empty());
        }
        EXPECT_FALSE(lexer.advance());
    }
    {
        // A throwing reporter turns the record into its own error.
        SourceFiles source(std::string_view(";"));
        ThrowingReporter reporter;
        Lexer lexer(source, &reporter);
        try {
            lexer.expect(RightBracket);
            ADD_FAILURE() << "no exception";
        } catch (const ReporterError& e) {
            EXPECT_EQ(e.message(), FromUtf8("Unexpected Symbol: " + message));
        }
    }
    EXPECT_EQ(unexpectedSymbolMessage(Comma, ",", Semicolon), "Unexpected symbol: Comma \",\". Expected Semicolon");
}

TEST(LangCLexer, SymbolNamesAndEmptyInput)
{
    EXPECT_EQ(SymbolName(Undefined), "Undefined");
    EXPECT_EQ(SymbolName(IntLiteral), "IntLiteral");
    EXPECT_EQ(SymbolName(Semicolon), "Semicolon");
    EXPECT_EQ(SymbolName(Symbol(48)), "Comma");
    EXPECT_EQ(SymbolName(TypenameKeyword), "TypenameKeyword");
    EXPECT_EQ(SymbolName(DesignatedInitializer), "DesignatedInitializer");
    EXPECT_EQ(SymbolName(LAST), "LAST");
    EXPECT_EQ(SymbolName(Symbol(245)), "");
    EXPECT_EQ(SymbolName(Symbol(-1)), "");
    EXPECT_EQ(&SymbolName(Comma), &SymbolName(Comma)) << "one list, split once";

    SourceFiles empty(std::string_view(""));
    Lexer lexer(empty);
    EXPECT_EQ(lexer.symbol(), Undefined);
    EXPECT_FALSE(lexer.advance());
    EXPECT_TRUE(lexer.running());
}

class LangCIncludes : public orvo::test::TempFolderTest
{
protected:
    LangCIncludes() : TempFolderTest("orvo-lang-c-") {}
};

TEST_F(LangCIncludes, AnIncludedSourceEndsWithEndInclude)
{
    std::ofstream(m_dir / "main.c") << "x y";
    std::ofstream(m_dir / "inc.h") << "b";
    SourceFiles source;
    ASSERT_EQ(source.open((m_dir / "main.c").string()), 0);
    Lexer lexer(source);
    EXPECT_EQ(lexer.text(), "x");
    ASSERT_EQ(source.include("inc.h"), 0);
    std::vector<std::string> seen;
    while (lexer.advance())
        seen.push_back(SymbolName(lexer.symbol()) + ":" + lexer.text());
    EXPECT_EQ(seen, (std::vector<std::string>{"Identifier:b", "EndInclude:", "Identifier:y"}));
}

} // namespace
} // namespace orvo::parsers::lang_c
