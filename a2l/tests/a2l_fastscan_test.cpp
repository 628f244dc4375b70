#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "a2l/a2l_lexer.h"
#include "a2l_test_support.h"

namespace {

struct Step {
    A2L::Symbol kind;
    const char* begin;
    const char* end;
    std::string text;
    const char* previousBegin;
    const char* previousEnd;
};

struct Run {
    std::vector<Step> steps;
    A2L::Message last;
    std::string thrown;
};

Run lexAll(A2L::SourceList& sources, A2L::Source& source, bool fast)
{
    A2L::SourceStack stack(sources, source);
    A2L::LastErrorReporter reporter;
    Run run;
    A2L::Lexer lexer(stack, &reporter);
    lexer.setFastScan(fast);
    try {
        while (!lexer.atEnd()) {
            run.steps.push_back({lexer.kind(), lexer.range().begin, lexer.range().end, lexer.text(),
                                 lexer.previousRange().begin, lexer.previousRange().end});
            // A2ML blocks switch the lexer's mode, as the token-list builder does.
            if (lexer.kind() == A2L::Symbol::ident && lexer.range().view() == "A2ML")
                lexer.setMode(A2L::Lexer::Mode::A2ML);
            lexer.next();
        }
    } catch (const std::exception& e) {
        run.thrown = e.what();
    }
    run.last = reporter.message();
    return run;
}

// The plain-token scan must give exactly the tokens of the general rule: same kinds, same source
// ranges, same decoded texts, same errors.
void expectSameTokens(A2L::SourceList& sources, A2L::Source& source)
{
    const Run slow = lexAll(sources, source, false);
    const Run fast = lexAll(sources, source, true);
    ASSERT_EQ(fast.steps.size(), slow.steps.size());
    for (std::size_t i = 0; i < slow.steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fast.steps[i].kind, slow.steps[i].kind);
        EXPECT_EQ(fast.steps[i].begin, slow.steps[i].begin);
        EXPECT_EQ(fast.steps[i].end, slow.steps[i].end);
        EXPECT_EQ(fast.steps[i].text, slow.steps[i].text);
        EXPECT_EQ(fast.steps[i].previousBegin, slow.steps[i].previousBegin);
        EXPECT_EQ(fast.steps[i].previousEnd, slow.steps[i].previousEnd);
    }
    EXPECT_EQ(fast.thrown, slow.thrown);
    EXPECT_EQ(fast.last.code, slow.last.code);
    EXPECT_EQ(fast.last.text, slow.last.text);
    EXPECT_EQ(fast.last.location.line, slow.last.location.line);
    EXPECT_EQ(fast.last.location.column, slow.last.location.column);
}

void expectSameTokens(const std::string& text)
{
    A2L::SourceList sources;
    A2L::Source& s = sources.addFromBuffer(text.data(), text.size(), "scan.a2l");
    expectSameTokens(sources, s);
}

TEST(A2lFastScan, GivesTheTokensOfTheGeneralRule)
{
    // Pieces chosen around the places where the scan must hand over: limits, escapes, qualified
    // names, exponents, comments, keywords, non-ASCII bytes, byte 3 and NUL, the end of the text.
    const std::vector<std::string> pieces = {
        " ", "\n", "\r\n", "\t  ", "name", "_x9", "a.b", "a[3]", "a[0x1F].c", "a)", "a\"", "abc;",
        std::string(128, 'n'), std::string(129, 'n'), "0", "-", "-12", "1.5e-3", "1E+9", "0x1F", "0xZZ",
        "12a", "1.2.3", "+5", "\"\"", "\"text\"", "\"a\"\"b\"", "\"a\\\"b\\n\"", "\"\xC3\xA4\"", "\"open",
        "/begin", "/end", "/beginx", "/ ", "// line\n", "/* block */", "/* open", "/include", "/end\xC3\xA4",
        "{", "}", ";", "=", "(", "*", "\xC3\xA4", "\xFF", std::string(1, '\3'), std::string(1, '\0'),
        "A2ML", "struct", "taggedunion"};
    std::mt19937 random(11);
    for (int round = 0; round < 3000; ++round) {
        SCOPED_TRACE(round);
        std::string text;
        const int n = 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < n; ++i) {
            text += pieces[random() % pieces.size()];
            if (random() % 3 != 0)
                text += random() % 2 ? " " : "\n";
        }
        expectSameTokens(text);
        if (HasFailure())
            return;
    }
}

TEST(A2lFastScan, GivesTheTokensOfTheGeneralRuleForWholeDescriptions)
{
    expectSameTokens(a2ltest::readFile(a2ltest::dataFile("all_keywords.a2l")));
    expectSameTokens(a2ltest::inModule("  /begin MEASUREMENT m \"long \"\"quoted\"\" text\" UWORD NO_COMPU_METHOD 1 "
                                       "100 -1e+3 0x7FFF\n    ECU_ADDRESS 0x1000\n  /end MEASUREMENT"));
}

TEST(A2lFastScan, GivesTheTokensOfTheGeneralRuleAcrossIncludes)
{
    char pattern[] = "/tmp/a2l_fastscan_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path dir(pattern);
    // Included texts that end right after a token, inside a token's reach, and on whitespace.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"a.a2l", "ECU_ADDRESS 0x10"}, {"b.a2l", "\"s\""}, {"c.a2l", "x \n"}, {"d.a2l", "/end"}, {"e.a2l", "1"}};
    for (const auto& [name, body] : files)
        std::ofstream(dir / name, std::ios::binary) << body;
    for (const auto& [name, body] : files) {
        for (const char* around : {"", " ", "\n  "}) {
            SCOPED_TRACE(name + "/" + around);
            const std::string main = std::string("/begin M") + around + " /include " + name + around + "/end M \n";
            std::ofstream((dir / "main.a2l").string(), std::ios::binary) << main;
            A2L::SourceList sources;
            const auto [source, code] = sources.loadByName((dir / "main.a2l").string());
            ASSERT_EQ(code, 0);
            expectSameTokens(sources, *source);
        }
    }
    std::filesystem::remove_all(dir);
}

} // namespace
