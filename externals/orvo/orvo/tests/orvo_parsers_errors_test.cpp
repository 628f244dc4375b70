#include "orvo/orvo_parsers_errors.h"

#include <gtest/gtest.h>

#include "orvo/orvo_parsers_chartrie.h"
#include "orvo/orvo_parsers_lang_jsonx.h"

namespace orvo::parsers {
namespace {

TEST(ParsersErrors, LocatedMessageNeedsLineAndColumn)
{
    EXPECT_EQ("a.json (3,7): x", LocatedMessage(SourceLocation{"a.json", 3, 7, 12}, "x"));
    EXPECT_EQ("x", LocatedMessage(SourceLocation{"a.json", 0, 7, 12}, "x"));
    EXPECT_EQ("x", LocatedMessage(SourceLocation{"a.json", 3, 0, 12}, "x"));
}

TEST(ParsersErrors, ExceptionTextsAndCodes)
{
    const SourceLocation at{"f.txt", 2, 5, 9};
    const SyntaxError syntax(ErrorRecord{SyntaxErrorCode, at, "bad"});
    EXPECT_EQ(L"f.txt (2,5): SyntaxError: bad", syntax.message());
    EXPECT_EQ(1000, syntax.record().code);

    const IllegalIdentifierError illegal(at, "9x");
    EXPECT_EQ(L"f.txt (2,5): Illegal Identifier: \"9x\"", illegal.message());
    EXPECT_EQ(3011, illegal.record().code);

    const UnexpectedSymbolError<lang_jsonx::Symbol> unexpected(lang_jsonx::EndObject, "}", at);
    EXPECT_EQ(L"f.txt (2,5): Unexpected symbol: EndObject \"}\".", unexpected.message());
    EXPECT_EQ(1001, unexpected.record().code);
    EXPECT_EQ(lang_jsonx::EndObject, unexpected.symbol());

    const ExpectedSymbolError<lang_jsonx::Symbol> expected(lang_jsonx::EndObject, lang_jsonx::Comma, ",", at);
    EXPECT_EQ(L"f.txt (2,5): Unexpected symbol: Comma \",\". Expected EndObject", expected.message());

    const IncludeError include(CannotOpenSource, "x/y.h", at);
    EXPECT_EQ(L"f.txt (2,5): including file: \"x/y.h\"", include.message());
    EXPECT_EQ(3000, include.record().code);
    EXPECT_EQ("x/y.h", include.path());

    EXPECT_EQ(L"EncodingError: oops", EncodingException("oops").message());
}

TEST(ParsersErrors, ThrowRecordPicksTheClassByCode)
{
    const SourceLocation at{"n", 1, 1, 1};
    EXPECT_THROW(ThrowRecord(ErrorRecord{1000, at, "m"}), SyntaxError);
    EXPECT_THROW(ThrowRecord(ErrorRecord{3011, at, "id"}), IllegalIdentifierError);
    EXPECT_THROW(ThrowRecord(ErrorRecord{3001, at, "p"}), IncludeError);
    try
    {
        ThrowRecord(ErrorRecord{4242, at, "m"});
        FAIL();
    }
    catch (const SyntaxError&)
    {
        FAIL() << "other codes are plain ErrorExceptions";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ(4242, e.record().code);
    }
}

// Errors stop a reader through the throwing reporter; warnings and the empty code let it go on.
TEST(ParsersErrors, ThrowingReporterStopsAtErrorsOnly)
{
    const SourceLocation at{"n.c", 4, 2, 30};
    struct Case
    {
        std::int32_t code;
        const char* name; // null: no throw
    };
    const Case cases[] = {
        {0, nullptr},
        {1, "Internal"},
        {1000, "SyntaxError"},
        {1001, "Unexpected Symbol"},
        {2000, "Expected ASAP2_VERSION"},
        {3003, "Attemped to access null Ptr field"},
        {3999, "Error"},
        {4000, nullptr},
        {4009, nullptr},
    };
    ThrowingReporter reporter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        try {
            reporter.report(ErrorRecord{c.code, at, "what happened"});
            EXPECT_EQ(c.name, nullptr) << "not thrown";
        } catch (const ReporterError& e) {
            ASSERT_NE(c.name, nullptr) << "thrown";
            EXPECT_EQ(e.message(), FromUtf8(std::string(c.name) + ": what happened"));
            EXPECT_EQ(e.record().code, c.code);
            EXPECT_EQ(e.record().location, at);
            EXPECT_EQ(e.record().message, "what happened");
        }
    }
    EXPECT_EQ(ErrorCodeName(4009), "Invalid String Length");
    EXPECT_EQ(ErrorCodeName(2007), "Invalid string length");
    EXPECT_EQ(ErrorCodeName(4000), "Warning");
    EXPECT_EQ(ErrorCodeName(-5), "Error");
    EXPECT_EQ(ErrorCodeName(5000), "Error");
}

TEST(ParsersErrors, Utf8EncoderRangesAndRefusals)
{
    struct Case
    {
        std::uint32_t cp;
        std::string bytes;
    } cases[] = {{0x41, "A"}, {0xE9, "\xC3\xA9"}, {0x20AC, "\xE2\x82\xAC"}, {0x1F600, "\xF0\x9F\x98\x80"}};
    for (const auto& c : cases)
    {
        std::string out;
        EncodeUtf8(c.cp, out);
        EXPECT_EQ(c.bytes, out);
    }
    std::string out;
    try
    {
        EncodeUtf8(0xD800, out);
        FAIL();
    }
    catch (const EncodingException& e)
    {
        EXPECT_EQ(L"EncodingError: Can't UTF8 encode a UTF16 surrogate character", e.message());
    }
    try
    {
        EncodeUtf8(0x110000, out);
        FAIL();
    }
    catch (const EncodingException& e)
    {
        EXPECT_EQ(L"EncodingError: Can't UTF8 encode codepoints larger than 0x10FFFF", e.message());
    }
}

TEST(CharTrie, LongestMatchAndWholeWord)
{
    CharTrie trie;
    trie.insert(std::string_view("<"), 1);
    trie.insert(std::string_view("<<="), 3);
    trie.insert(std::string_view("<="), 2);
    std::string_view text = "<<x";
    auto it = text.begin();
    EXPECT_EQ(0, trie.longestMatch(it, text.end())); // "<<" ends no token
    EXPECT_EQ(2, it - text.begin());
    text = "<=5";
    it = text.begin();
    EXPECT_EQ(2, trie.longestMatch(it, text.end()));
    EXPECT_EQ(1, *it - '4');
    const std::string_view word = "<=";
    EXPECT_EQ(2, trie.wholeWord(word.begin(), word.end()));
    const std::string_view longer = "<=<";
    EXPECT_EQ(0, trie.wholeWord(longer.begin(), longer.end()));
}

TEST(SymbolNames, SplitOnceInOrder)
{
    const SymbolNames names("Undefined, EndInclude, Comment");
    EXPECT_EQ("EndInclude", names.name(1));
    EXPECT_EQ("", names.name(3));
    EXPECT_EQ("Key", lang_jsonx::SymbolName(lang_jsonx::Key));
    EXPECT_EQ("IntegerLiteral", lang_jsonx::SymbolName(lang_jsonx::IntegerLiteral));
}

} // namespace
} // namespace orvo::parsers
