#include "orvo/orvo_jsonvalue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <unistd.h>

#include "orvo/orvo_parsers_lang_jsonx.h"
#include "orvo/orvo_parsers_sourcefiles.h"

namespace orvo {
namespace {

namespace jx = parsers::lang_jsonx;

JsonValue read(std::string_view text)
{
    JsonValue v;
    const parsers::ErrorRecord record = v.parse(text);
    EXPECT_EQ(0, record.code) << record.message;
    return v;
}

TEST(JsonValue, ExtendedDialectReadsAsPlainJson)
{
    struct Case
    {
        const char* name;
        const char* extended;
        const char* plain;
    } cases[] = {
        {"hash comment", "{# note\n\"a\": 1}", R"({"a":1})"},
        {"slash comments", "{// line\n a: /* block\n */ 1}", R"({"a":1})"},
        {"unquoted keys and identifier values", "{key: abc, b-c.d: $x_1}", R"({"key":"abc","b-c.d":"$x_1"})"},
        {"apostrophe string", "{'a': 'say \"hi\"'}", R"({"a":"say \"hi\""})"},
        {"backtick spans lines, drops CR", "{a: `one\r\ntwo`}", R"({"a":"one\ntwo"})"},
        {"no commas, trailing comma", "{a: 1 b: [1 2 3,] c: {},}", R"({"a":1,"b":[1,2,3],"c":{}})"},
        {"keywords", "[true, false, null]", "[true,false,null]"},
        {"escapes", R"(["\"\/\\\`\b\f\n\r\t", "\u00e9"])", "[\"\\\"/\\\\`\\b\\f\\n\\r\\t\", \"\xC3\xA9\"]"},
        {"line continuation", "[\"a\\\nb\", \"c\\\r\nd\"]", R"(["ab","cd"])"},
        {"unicode white space", "\xC2\xA0[\xE3\x80\x80" "1\xEF\xBB\xBF]", "[1]"},
        {"duplicate keys stay in order", "{a:1,a:2}", R"({"a":1,"a":2})"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.plain), read(c.extended));
    }
}

TEST(JsonValue, NumbersAndScalarRoots)
{
    struct Case
    {
        const char* text;
        JsonValue::Kind kind;
        JsonValue::NumberKind number;
        std::string asText;
    } cases[] = {
        {"-5", JsonValue::Number, JsonValue::Signed, "-5"},
        {"5", JsonValue::Number, JsonValue::Unsigned, "5"},
        {"0x1F", JsonValue::Number, JsonValue::Unsigned, "31"},
        {"-0x10", JsonValue::Number, JsonValue::Signed, "-16"},
        {"1e3", JsonValue::Number, JsonValue::Double, "1000"},
        {"1.5", JsonValue::Number, JsonValue::Double, "1.500000"},
        {"+2.5e-1", JsonValue::Number, JsonValue::Double, "0.250000"},
        {"18446744073709551615", JsonValue::Number, JsonValue::Unsigned, "18446744073709551615"},
        {"abc", JsonValue::String, JsonValue::Double, "abc"},
        {"true", JsonValue::Boolean, JsonValue::Double, "true"},
        {"null", JsonValue::Null, JsonValue::Double, "null"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const JsonValue v = read(c.text);
        EXPECT_EQ(c.kind, v.kind());
        if (c.kind == JsonValue::Number)
        {
            EXPECT_EQ(c.number, v.numberKind());
        }
        EXPECT_EQ(c.asText, v.toText());
    }
    JsonValue signedFive;
    signedFive.setInt(5);
    JsonValue unsignedFive;
    unsignedFive.setUInt(5);
    EXPECT_FALSE(signedFive == unsignedFive);
}

struct ErrorCase
{
    const char* name;
    const char* text;
    int code;
    std::wstring message; // located
};

void expectError(const ErrorCase& c)
{
    SCOPED_TRACE(c.name);
    JsonValue v;
    v.setInt(7);
    parsers::SourceFiles source(c.text, "a.json");
    try
    {
        v.parse(source);
        ADD_FAILURE() << "no error";
    }
    catch (const parsers::ErrorException& e)
    {
        EXPECT_EQ(c.code, e.record().code);
        EXPECT_EQ(c.message, e.message().ToStdWstring());
    }
    EXPECT_EQ(7, v.intValue()) << "the target is left unchanged";
}

TEST(JsonValue, MalformedTextsGiveLocatedErrors)
{
    const ErrorCase cases[] = {
        {"unclosed array", "[1,\n 2", 1000, L"a.json (2,3): SyntaxError: Unexpected end of input, expected ]"},
        {"unclosed object", "{a:1", 1000, L"a.json (1,5): SyntaxError: Unexpected end of input, expected }"},
        {"key without colon", "{\n  \"a\"}", 1001, L"a.json (2,3): Unexpected symbol: StringLiteral \"a\"."},
        {"stray closing brace", "[1 }]", 1001, L"a.json (1,4): Unexpected symbol: EndObject \"}\"."},
        {"value missing", "{a:}", 1001, L"a.json (1,4): Unexpected symbol: EndObject \"}\"."},
        {"comma then close while value due", "{a:,}", 1001, L"a.json (1,4): Unexpected symbol: Comma \",\"."},
        {"double comma", "[1,,2]", 1001, L"a.json (1,4): Unexpected symbol: Comma \",\"."},
        {"colon after array value", "[a:1]", 1001, L"a.json (1,2): Unexpected symbol: Identifier \"a\"."},
        {"unknown character", "[1, ?]", 1001, L"a.json (1,5): Unexpected symbol: Undefined \"?\"."},
        {"literal control character 3", "[1,\x03]", 1001, L"a.json (1,4): Unexpected symbol: Undefined \"\x03\"."},
        {"second root", "{} {}", 1001, L"a.json (1,4): Unexpected symbol: BeginObject \"{\"."},
        {"scalar root not last", "1 2", 1001, L"a.json (1,1): Unexpected symbol: IntegerLiteral \"1\"."},
        {"newline in string", "{a: \"x\ny\"}", 1000,
         L"a.json (1,7): SyntaxError: Newline character encountered in non-backtick delimited string."},
        {"carriage return in string", "['x\ry']", 1000,
         L"a.json (1,4): SyntaxError: Carriage return character encountered in non-backtick delimited string."},
        {"short unicode escape", R"(["\u12g4"])", 1000,
         L"a.json (1,7): SyntaxError: Escape sequence \\u expected 4 hexadecimal digits."},
        {"unknown escape", R"(['it\'s'])", 1000, L"a.json (1,6): SyntaxError: Unknown escape sequence \\'."},
        {"unterminated string", "[\"abc", 1000, L"a.json (1,6): SyntaxError: Unexpected end of input in string literal."},
        {"integer without digits", "[-]", 1000, L"a.json (1,2): SyntaxError: Failed to parse integer value -"},
        {"double without digits", "[-.e]", 1000, L"a.json (1,2): SyntaxError: Failed to parse double value -.e"},
    };
    for (const auto& c : cases)
        expectError(c);
}

TEST(JsonValue, DeepNestingIsRejectedNotOverflowed)
{
    const std::string deep(100000, '[');
    try
    {
        JsonValue v;
        v.parse(deep);
        FAIL();
    }
    catch (const parsers::SyntaxError& e)
    {
        EXPECT_EQ(L"SyntaxError: Nesting deeper than 1000 levels.", e.message().AfterFirst(' ').AfterFirst(' '));
    }
    std::string ok(jx::Parser::MaxDepth, '[');
    ok += std::string(jx::Parser::MaxDepth, ']');
    EXPECT_EQ(JsonValue::Array, read(ok).kind());
}

TEST(JsonValue, LoneSurrogateEscapesRaiseEncodingErrors)
{
    for (const char* text : {R"(["\ud800"])", R"(["\uD834\u0041"])", R"(["\uDD1E\uD834"])", R"(["\uD834"])"})
    {
        SCOPED_TRACE(text);
        JsonValue v;
        EXPECT_THROW(v.parse(text), parsers::EncodingException);
    }
}

// Documents of other producers: what strict JSON allows must read, with every number exact.
TEST(JsonValueConformance, AcceptsValidDocuments)
{
    const struct
    {
        const char* name;
        const char* text;
        const char* compact;
    } cases[] = {
        {"escaped surrogate pair", R"(["\uD834\uDD1E", "a\ud83d\ude00b"])", "[\"\xF0\x9D\x84\x9E\",\"a\xF0\x9F\x98\x80" "b\"]"},
        {"exponent without fraction", "[1e5, 0E1, -2E-2, 1E+2]", "[1e+05,0.0,-0.02,100.0]"},
        {"long number texts", "[-1e-78, 0.1000000000000000055511151231257827021181583404541015625]", "[-1e-78,0.1]"},
        {"shortest forms", "[1.2345678901234568e-05, 1e-20, 1e22, 1e300, 5e-324]",
         "[1.2345678901234568e-05,1e-20,1e+22,1e+300,5e-324]"},
        {"below the range", "[1e-400, -1e-400]", "[0.0,-0.0]"},
        {"64-bit limits", "[18446744073709551615, -9223372036854775808, 0xFFFFFFFFFFFFFFFF]",
         "[18446744073709551615,-9223372036854775808,18446744073709551615]"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.compact, read(c.text).toString());
    }
}

TEST(JsonValueConformance, RefusesMalformedDocuments)
{
    const ErrorCase cases[] = {
        {"letters after a number", "[-123.123foo]", 1000, L"a.json (1,2): SyntaxError: Failed to parse integer value -123.123foo"},
        {"two points", "[0.1.2]", 1000, L"a.json (1,2): SyntaxError: Failed to parse double value 0.1.2"},
        {"exponent without digits", "[1e]", 1000, L"a.json (1,2): SyntaxError: Failed to parse double value 1e"},
        {"integer with letters", "[12abc]", 1000, L"a.json (1,2): SyntaxError: Failed to parse integer value 12abc"},
        {"hexadecimal without digits", "[0x]", 1000, L"a.json (1,2): SyntaxError: Failed to parse integer value 0x"},
        {"not a number", "[-inf]", 1000, L"a.json (1,2): SyntaxError: Failed to parse integer value -inf"},
        {"2^64", "18446744073709551616", 1000, L"a.json (1,1): SyntaxError: Integer value out of range 18446744073709551616"},
        {"below -2^63", "[-9223372036854775809]", 1000,
         L"a.json (1,2): SyntaxError: Integer value out of range -9223372036854775809"},
        {"hexadecimal beyond 64 bits", "[0x10000000000000000]", 1000,
         L"a.json (1,2): SyntaxError: Integer value out of range 0x10000000000000000"},
        {"empty", "", 1000, L"a.json (1,1): SyntaxError: Unexpected end of input, expected a value"},
        {"only a comment", "  # note\n", 1000, L"a.json (2,1): SyntaxError: Unexpected end of input, expected a value"},
    };
    for (const auto& c : cases)
        expectError(c);
}

TEST(JsonValueConformance, WrittenFormsReadBackBitForBit)
{
    const double doubles[] = {1.2345678901234568e-05, 1e-20, 1e22, 1e300, -0.0, 0.0, 5e-324, 2.0, 0.1,
                              std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
                              123456789012345683968.0, 9007199254740993.0, -1e-78};
    JsonValue doc(JsonValue::Object);
    JsonValue& numbers = doc.asObject()["numbers"];
    numbers = JsonValue(JsonValue::Array);
    JsonArray& list = numbers.asArray(); // filled before other members may move it
    for (const double d : doubles)
    {
        list.emplace_back();
        list.back().setDouble(d);
    }
    list.emplace_back();
    list.back().setInt(std::numeric_limits<std::int64_t>::min());
    list.emplace_back();
    list.back().setUInt(std::numeric_limits<std::uint64_t>::max());
    static constexpr char kText[] = "nul\0inside\x01\x1f\x7f \xC3\xA9 \xF0\x9F\x98\x80 \"\\";
    doc.asObject()["text"].setString(std::string_view(kText, sizeof kText - 1));
    doc.asObject()[std::string_view("key\0with nul", 13)].setBool(false);
    for (const bool styled : {false, true})
    {
        SCOPED_TRACE(styled ? "indented" : "compact");
        const std::string written = styled ? doc.toStyledString() : doc.toString();
        EXPECT_EQ(doc, read(written)) << written; // numbers compare by kind and bit pattern
    }
    const struct
    {
        double value;
        const char* text;
    } texts[] = {{2.0, "2.0"}, {1.2345678901234568e-05, "1.2345678901234568e-05"}, {1e-20, "1e-20"},
                 {1e22, "1e+22"}, {-0.0, "-0.0"}, {123456789012345683968.0, "123456789012345683968.0"}};
    for (const auto& t : texts)
    {
        JsonValue v;
        v.setDouble(t.value);
        EXPECT_EQ(t.text, v.toString());
        EXPECT_EQ(t.text, v.toStyledString());
    }
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()})
    {
        JsonValue v(JsonValue::Array);
        v.asArray().emplace_back();
        v.asArray().back().setDouble(bad);
        EXPECT_THROW(v.toString(), JsonInvalidNumber);
        EXPECT_THROW(v.toStyledString(), JsonInvalidNumber);
    }
}

TEST(JsonValue, ParseObjectRequiresAnObjectRoot)
{
    JsonValue v;
    v.setBool(true);
    const parsers::ErrorRecord record = v.parseObject("[1]");
    EXPECT_EQ(3010, record.code);
    EXPECT_EQ("JSON does not specify an object at the document root.", record.message);
    EXPECT_EQ(JsonValue::Boolean, v.kind());
    EXPECT_EQ(0, v.parseObject("{}").code);
    EXPECT_EQ(JsonValue::Object, v.kind());
    EXPECT_TRUE(v.asObject().empty());
}

TEST(JsonValue, ValuesKeepTheirTokenPositions)
{
    parsers::SourceFiles source("{\n a: [true, 'x']}", "p.json");
    JsonValue v;
    v.parse(source);
    const JsonValue& x = v.asObject()[0].value.asArray()[1];
    const parsers::SourceLocation at = source.location(x.position());
    EXPECT_EQ(2u, at.line);
    EXPECT_EQ(12u, at.column);
    EXPECT_EQ(0u, JsonValue(x).position()) << "copies do not carry the position";
}

TEST(JsonValue, ReadsThroughACallersIncludes)
{
    const auto dir = std::filesystem::temp_directory_path() / ("orvo_json_inc_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "main.json") << "{a: 1,\n b: 2}";
    std::ofstream(dir / "head.json") << "# shared header\n{x: [1 2]}";
    std::ofstream(dir / "bad.json") << "\n  {";
    {
        parsers::SourceFiles source;
        ASSERT_EQ(0, source.open((dir / "main.json").string()));
        ASSERT_EQ(0, source.include("head.json"));
        JsonValue v;
        // The included document ends before the main one starts: a second root.
        EXPECT_THROW(v.parse(source), parsers::UnexpectedSymbolError<jx::Symbol>);
        EXPECT_EQ(1u, source.depth()) << "the include is unwound after the error";
    }
    {
        parsers::SourceFiles source;
        ASSERT_EQ(0, source.open((dir / "bad.json").string()));
        try
        {
            JsonValue v;
            v.parse(source);
            FAIL();
        }
        catch (const parsers::SyntaxError& e)
        {
            EXPECT_EQ((dir / "bad.json").string(), e.record().location.name);
            EXPECT_EQ(2u, e.record().location.line);
            EXPECT_EQ(4u, e.record().location.column);
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(JsonValue, ObjectAccess)
{
    JsonValue v = read("{a: 1, s: text, s: other}");
    JsonObject& o = v.asObject();
    EXPECT_EQ(1u, o.find("a")->uintValue());
    EXPECT_EQ(nullptr, o.find("zz"));
    EXPECT_EQ("text", o.findString("s"));
    EXPECT_EQ(std::nullopt, o.findString("a")) << "a number is not turned into text";
    EXPECT_EQ(JsonValue::Null, o["new"].kind());
    EXPECT_EQ(4u, o.size());
    EXPECT_THROW(v.asArray(), JsonInvalidType);
    EXPECT_THROW(JsonValue(7), JsonUnhandledType);
    EXPECT_THROW(JsonValue().toString(), JsonUnhandledType);

    JsonValue moved(std::move(v));
    EXPECT_EQ(JsonValue::Undefined, v.kind());
    EXPECT_EQ(JsonValue::Object, moved.kind());
    JsonValue n;
    n.setInt(3);
    n.makeObject()["k"].setString("v");
    EXPECT_EQ(R"({"k":"v"})", n.toString());
}

TEST(JsonValue, CompactAndIndentedForms)
{
    const JsonValue v = read(R"({"a": 1, "b": [1, 2], "c": {"d": "q\"\\\u0001\u007f\t"}})");
    EXPECT_EQ(R"({"a":1,"b":[1,2],"c":{"d":"q\"\\\u0001\u007f\t"}})", v.toString());
    EXPECT_EQ("{\n  \"a\": 1,\n  \"b\": [1, 2],\n  \"c\": {\n    \"d\": \"q\\\"\\\\\\u0001\\u007f\\t\"\n  }\n}",
              v.toStyledString());
    EXPECT_EQ(R"({"a":1,"b":[1,2],"c":{"d":"q\"\\\u0001\u007f\t"}})", JsonValue::toString(v.asObject()));
}

TEST(JsonValue, RoundTripThroughBothForms)
{
    const JsonValue v = read("{n: -12, u: 0x20, d: 0.25, s: 'caf\xC3\xA9 \\u0007', e: [], o: {x: [{}, [null]]}}");
    EXPECT_EQ(v, read(v.toString()));
    EXPECT_EQ(v, read(v.toStyledString()));
    JsonValue copy;
    copy = v;
    EXPECT_EQ(v, copy);
}

TEST(JsonValue, DoubleTexts)
{
    JsonValue v;
    v.setDouble(2.0);
    EXPECT_EQ("2", v.toText());
    v.setDouble(2.5);
    EXPECT_EQ("2.500000", v.toText());
}

TEST(JsonxParser, StepwiseUse)
{
    parsers::SourceFiles source("{a: 1, b: x}");
    jx::Parser parser(source);
    try
    {
        parser.next();
        FAIL();
    }
    catch (const std::logic_error& e)
    {
        EXPECT_STREQ("Must call start() on the JSON parser", e.what());
    }
    parser.start();
    ASSERT_TRUE(parser.beginObject());
    ASSERT_TRUE(parser.key());
    EXPECT_EQ("a", parser.text());
    EXPECT_EQ(jx::Key, parser.symbol());
    EXPECT_FALSE(parser.key()) << "a value is due";
    ASSERT_TRUE(parser.value());
    EXPECT_EQ(jx::IntegerLiteral, parser.symbol());
    ASSERT_TRUE(parser.key());
    ASSERT_TRUE(parser.value());
    EXPECT_EQ(jx::Identifier, parser.symbol());
    parser.expectEndObject();
    EXPECT_EQ(jx::EndObject, parser.symbol());
    EXPECT_FALSE(parser.next());
    EXPECT_EQ(0, parser.lastError().code);
}

TEST(JsonxParser, ScopeErrorsAndExpectedEnd)
{
    {
        parsers::SourceFiles source("{a: 1}");
        jx::Parser parser(source);
        parser.start();
        ASSERT_TRUE(parser.beginObject());
        EXPECT_THROW(parser.endArray(), parsers::SyntaxError);
        EXPECT_EQ("endArray called when not within array scope", parser.lastError().message);
        EXPECT_FALSE(parser.next()) << "a stopped reader delivers nothing";
    }
    {
        parsers::SourceFiles source("{a: 1}");
        jx::Parser parser(source);
        parser.start();
        ASSERT_TRUE(parser.beginObject());
        try
        {
            parser.expectEndObject();
            FAIL();
        }
        catch (const parsers::ExpectedSymbolError<jx::Symbol>& e)
        {
            EXPECT_EQ(jx::EndObject, e.expected());
            EXPECT_EQ(jx::Identifier, e.found());
        }
    }
    {
        parsers::SourceFiles source("[1]");
        jx::Parser parser(source);
        parser.start();
        EXPECT_THROW(parser.endObject(), parsers::SyntaxError);
        EXPECT_EQ("endObject called when not within object scope", parser.lastError().message);
    }
}

TEST(JsonxParser, ReporterTurnsErrorsIntoRecords)
{
    struct Collect : parsers::Reporter
    {
        std::vector<parsers::ErrorRecord> records;
        void report(const parsers::ErrorRecord& r) override
        {
            records.push_back(r);
        }
    } reporter;
    parsers::SourceFiles source("[1,\n}", "r.json");
    jx::Parser parser(source, &reporter);
    parser.start();
    std::vector<jx::Symbol> seen;
    while (parser.next())
        seen.push_back(parser.symbol());
    EXPECT_EQ((std::vector<jx::Symbol>{jx::BeginArray, jx::IntegerLiteral}), seen);
    ASSERT_EQ(1u, reporter.records.size());
    EXPECT_EQ(1001, reporter.records[0].code);
    EXPECT_EQ(2u, reporter.records[0].location.line);
    EXPECT_FALSE(parser.next());
}

} // namespace
} // namespace orvo
