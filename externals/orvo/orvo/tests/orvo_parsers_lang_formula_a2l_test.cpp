#include "orvo/orvo_parsers_lang_formula_a2l.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvo::parsers::lang_formula_a2l {
namespace {

struct FormulaRecorder : Reporter
{
    std::vector<ErrorRecord> records;
    void report(const ErrorRecord& record) override
    {
        records.push_back(record);
    }
};

std::vector<std::string> formulaTokens(const std::string& text)
{
    SourceFiles source(text, "f");
    Lexer lexer(source);
    std::vector<std::string> out;
    if (lexer.symbol() == Undefined && lexer.text().empty())
        return out;
    do
        out.push_back(SymbolName(lexer.symbol()) + ":" + lexer.text());
    while (lexer.advance());
    return out;
}

TEST(FormulaLexer, Tokens)
{
    using V = std::vector<std::string>;
    struct Case
    {
        const char* text;
        V want;
    };
    const Case cases[] = {
        {"X12+x", {"InputVariable:X12", "Plus:+", "Identifier:x"}},
        {"X X0 X1a Xa _X", {"InputVariable:X", "InputVariable:X0", "Identifier:X1a", "Identifier:Xa", "Identifier:_X"}},
        {"0x1F 1e-3 12abc 2.5E+2 7", {"IntLiteral:0x1F", "DoubleLiteral:1e-3", "IntLiteral:12abc", "DoubleLiteral:2.5E+2",
                                      "IntLiteral:7"}},
        {"\"a\\qb\" 'it''s' \"t\\t\\\\\" 'open", {"StringLiteral:ab", "StringLiteral:it", "StringLiteral:s",
                                                 "StringLiteral:t\t\\", "StringLiteral:open"}},
        {"a/b a/=b", {"Identifier:a", "Slash:/", "Identifier:b", "Identifier:a", "Slash:/", "Undefined:=",
                      "Identifier:b"}},
        {"sysc option table map channel Option maps",
         {"Sysc:sysc", "OptionReference:option", "TableReference:table", "MapReference:map",
          "ChannelReference:channel", "Identifier:Option", "Identifier:maps"}},
        {"a<<b>>=c<=d!=e==f&&g||h", {"Identifier:a", "ShiftLeft:<<", "Identifier:b", "ShiftRight:>>", "Undefined:=",
                                     "Identifier:c", "LeOp:<=", "Identifier:d", "NeOp:!=", "Identifier:e", "EqOp:==",
                                     "Identifier:f", "LogicalAnd:&&", "Identifier:g", "LogicalOr:||", "Identifier:h"}},
        {"(a,!b)%c^d|e&f*g-h<i>j", {"LeftParen:(", "Identifier:a", "Comma:,", "Bang:!", "Identifier:b",
                                   "RightParen:)", "Percent:%", "Identifier:c", "Xor:^", "Identifier:d", "BitOr:|",
                                   "Identifier:e", "And:&", "Identifier:f", "Star:*", "Identifier:g", "Minus:-",
                                   "Identifier:h", "LtOp:<", "Identifier:i", "GtOp:>", "Identifier:j"}},
        {"1 // rest\n2 /* b\n */ 3 /* open", {"IntLiteral:1", "Comment:", "IntLiteral:2", "Comment:", "IntLiteral:3",
                                              "Comment:"}},
        {"$ # ; [ =", {"Undefined:$", "Undefined:#", "Undefined:;", "Undefined:[", "Undefined:="}},
        {"\t\v\f\r\n ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formulaTokens(c.text), c.want);
    }
}

TEST(FormulaLexer, SymbolNumbersAndNames)
{
    EXPECT_EQ(Comment, 2);
    EXPECT_EQ(Identifier, 6);
    EXPECT_EQ(LeftParen, 9);
    EXPECT_EQ(Comma, 20);
    EXPECT_EQ(Slash, 26);
    EXPECT_EQ(BitOr, 31);
    EXPECT_EQ(Sysc, 34);
    EXPECT_EQ(ChannelReference, 38);
    EXPECT_EQ(InputVariable, 41);
    EXPECT_EQ(Number, 45);
    EXPECT_EQ(SymbolName(Expression), "Expression");
    EXPECT_EQ(SymbolName(ArgumentList), "ArgumentList");
    EXPECT_EQ(SymbolName(LAST), "LAST");
    EXPECT_EQ(SymbolName(Symbol(49)), "");
    EXPECT_EQ(SymbolName(Symbol(-1)), "");
}

// A named text is read where the formula pulls it in, and its end is a token of its own.
TEST(FormulaLexer, IncludedTexts)
{
    SourceFiles source(std::string_view("a K b"), "f");
    Lexer lexer(source);
    lexer.addInclude("K", "1 + 2");
    lexer.addInclude("K", "ignored");
    EXPECT_TRUE(lexer.hasInclude("K"));
    EXPECT_FALSE(lexer.hasInclude("k"));
    ASSERT_TRUE(lexer.advance());
    EXPECT_EQ(lexer.text(), "K");
    EXPECT_FALSE(lexer.include("nothing"));
    ASSERT_TRUE(lexer.include("K"));
    std::vector<std::string> seen;
    while (lexer.advance())
        seen.push_back(SymbolName(lexer.symbol()) + ":" + lexer.text());
    EXPECT_EQ(seen, (std::vector<std::string>{"IntLiteral:1", "Plus:+", "IntLiteral:2", "EndInclude:", "Identifier:b"}));

    // An included text can pull in itself; each inclusion ends with its own token.
    SourceFiles nested(std::string_view("K"), "f");
    Lexer again(nested);
    again.addInclude("K", "K");
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(again.include("K"));
    int ends = 0;
    while (again.advance())
        ends += again.symbol() == EndInclude;
    EXPECT_EQ(ends, 100);
}

TEST(FormulaLexer, ErrorsStopTheReader)
{
    {
        SourceFiles source(std::string_view("( 1 ,"), "f");
        FormulaRecorder recorder;
        Lexer lexer(source, &recorder);
        lexer.advance();
        lexer.advance(); // at ","
        lexer.raiseExpectedSymbol(RightParen);
        ASSERT_EQ(recorder.records.size(), 1u);
        EXPECT_EQ(recorder.records[0].code, 1001);
        EXPECT_EQ(recorder.records[0].message, "Unexpected symbol: Comma \",\". Expected RightParen");
        EXPECT_EQ(recorder.records[0].location.column, 5u);
        EXPECT_FALSE(lexer.running());
        EXPECT_FALSE(lexer.advance());
    }
    {
        SourceFiles source(std::string_view("foo"), "f");
        Lexer lexer(source);
        EXPECT_THROW(lexer.raiseExpectedSymbol(Expression), ExpectedSymbolError<Symbol>);
    }
    {
        SourceFiles source(std::string_view("12q"), "f");
        Lexer lexer(source);
        try {
            lexer.error(SyntaxErrorCode, "Invalid number: 12q");
            ADD_FAILURE() << "no exception";
        } catch (const SyntaxError& e) {
            EXPECT_EQ(e.record().message, "Invalid number: 12q");
            EXPECT_EQ(e.record().location.line, 1u);
        }
    }
    {
        // The reader unwinds included texts when it stops.
        SourceFiles source(std::string_view("a"), "f");
        FormulaRecorder recorder;
        Lexer lexer(source, &recorder);
        lexer.addInclude("K", "b c");
        lexer.include("K");
        lexer.advance();
        EXPECT_EQ(source.depth(), 2u);
        lexer.error(3013, "stop");
        EXPECT_EQ(source.depth(), 1u);
        EXPECT_FALSE(lexer.advance());
    }
}

TEST(FormulaLexer, EmptyInputGivesNoFirstToken)
{
    SourceFiles source(std::string_view(""), "f");
    Lexer lexer(source);
    EXPECT_EQ(lexer.symbol(), Undefined);
    EXPECT_TRUE(lexer.text().empty());
    EXPECT_FALSE(lexer.advance());
    EXPECT_TRUE(lexer.running());
}

} // namespace
} // namespace orvo::parsers::lang_formula_a2l
