#include "orvo/orvo_jsoneventparser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "orvo/orvo_jsonpullreader.h"

namespace {

using orvo::JsonEvent;
using orvo::String;
using orvo::Variant;
using orvo::VariantList;
using orvo::VariantMap;
using Type = Variant::Type;

orvo::JsonParseResult read(const std::string& text, Variant& v)
{
    return orvo::JsonReadVariant(text.data(), text.size(), v);
}

TEST(JsonEventParser, ReportsEventsInOrder)
{
    std::string log;
    auto record = [](JsonEvent e, orvo::JsonEventParser& p) {
        auto& out = *static_cast<std::string*>(p.user());
        out += std::to_string(int(e));
        if (e == JsonEvent::Key || e == JsonEvent::Value)
            out += "(" + p.text() + ":" + std::to_string(int(p.valueKind())) + ")";
        out += " ";
    };
    orvo::JsonEventParser parser(record, &log);
    parser.init();
    const std::string text = "{key_1 : [\"s\", -1.5e+2, false]}";
    const auto r = orvo::JsonParseText(parser, text.data(), text.size());
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(log, "0 4(key_1:0) 2 5(s:1) 5(-1.5e+2:2) 5(false:4) 3 1 ");
}

TEST(JsonEventParser, WideTextIsFedAsUtf8AndStaysRefused)
{
    orvo::JsonEventParser parser;
    parser.init();
    auto r = orvo::JsonParseText(parser, String(L"[\"\u00E9\" x]"));
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.column, 6); // the e-acute counts as its two bytes
    EXPECT_NE(parser.feed(']'), 0);

    parser.init();
    r = orvo::JsonParseText(parser, String(L"[1,\r\n x]"));
    EXPECT_EQ(r.line, 2);
    EXPECT_EQ(r.column, 1); // a carriage return does not advance the column
}

// The driver before it took runs of bytes: one feed per byte, the position set before each.
orvo::JsonParseResult feedEachByte(orvo::JsonEventParser& parser, const std::string& text)
{
    int line = 1;
    int column = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        parser.offset = i;
        parser.line = line;
        parser.column = column;
        if (parser.feed(text[i]))
            return {1, line, column};
        if (text[i] == '\n') {
            ++line;
            column = 0;
        } else if (text[i] != '\r') {
            ++column;
        }
    }
    parser.offset = text.size();
    parser.line = line;
    parser.column = column;
    if (parser.feed('\0') || !parser.atRest())
        return {1, line, column};
    return {0, line, column};
}

TEST(JsonEventParser, TextDriverMatchesByteByByteFeeding)
{
    auto record = [](JsonEvent e, orvo::JsonEventParser& p) {
        auto& out = *static_cast<std::string*>(p.user());
        out += std::to_string(int(e)) + "@" + std::to_string(p.offset) + ":" + std::to_string(p.line) + ":" +
               std::to_string(p.column);
        if (e == JsonEvent::Key || e == JsonEvent::Value)
            out += "(" + p.text() + ":" + std::to_string(int(p.valueKind())) + ")";
        out += " ";
    };
    const char* const cases[] = {
        "{\"name\": \"a long value\\twith \\\"escapes\\\" and \\u00e9\\uD83D\\uDE00\", key_2:\t\t-12345.678e+10}",
        "[\"line\nbreak\r\ninside\",   1234567890123,  0x1F, true , null,\"\"]",
        "// lead comment\n{a: [1, 2, 3] /* block */ , b: \"x\"}  // tail",
        "{\"k\"  \t : 0.125, \"e\": 25E-3}",
        "[\"unterminated string",
        "[12345 6789]",
        "{\"k\": \"v\"} x",
        "[1.5e+, 2]",
        "[1 // open line comment",
        "[1] /* open block comment",
    };
    for (const char* c : cases) {
        for (const std::size_t limit : {std::size_t(0), std::size_t(3)}) {
            SCOPED_TRACE(std::string(c) + " limit " + std::to_string(limit));
            std::string viaDriver;
            std::string viaBytes;
            orvo::JsonEventParser a(record, &viaDriver);
            orvo::JsonEventParser b(record, &viaBytes);
            a.setTextLimit(limit);
            b.setTextLimit(limit);
            a.init();
            b.init();
            const auto ra = orvo::JsonParseText(a, c, std::strlen(c));
            const auto rb = feedEachByte(b, c);
            EXPECT_EQ(viaDriver, viaBytes);
            EXPECT_EQ(ra.result, rb.result);
            EXPECT_EQ(ra.line, rb.line);
            EXPECT_EQ(ra.column, rb.column);
        }
    }
}

TEST(JsonVariantReader, TypedNumbers)
{
    const struct
    {
        const char* text;
        Type type;
        std::int64_t value; // the bits for UInt64
    } cases[] = {
        {"-7", Type::Int, -7},
        {"-2147483648", Type::Int, -2147483648LL},
        {"-2147483649", Type::Int64, -2147483649LL},
        {"-3000000000", Type::Int64, -3000000000LL},
        {"7", Type::UInt64, 7},
        {"0x1F", Type::UInt64, 31},
        {"-0x10", Type::Int, -16},
        {"18446744073709551615", Type::UInt64, -1},
        {"-0", Type::Int, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Variant v;
        EXPECT_EQ(read(c.text, v).result, 0);
        EXPECT_EQ(v.type(), c.type);
        EXPECT_EQ(v.toInt64(), c.value);
    }
    const struct
    {
        const char* text;
        double value;
    } doubles[] = {{"2.5", 2.5}, {"1.5e10", 1.5e10}, {"-0.25E-2", -0.0025}, {"18446744073709551616", 18446744073709551616.0}};
    for (const auto& c : doubles) {
        SCOPED_TRACE(c.text);
        Variant v;
        EXPECT_EQ(read(c.text, v).result, 0);
        EXPECT_EQ(v.type(), Type::Double);
        EXPECT_DOUBLE_EQ(v.toDouble(), c.value);
    }
}

TEST(JsonVariantReader, FractionsReadAsStrtodReadsThem)
{
    const char* const texts[] = {"0.1", "1.", "-0.0", "1.e5", "3.14159265358979323846264338327950288",
                                 "2.2250738585072011e-308", "4.9406564584124654e-324", "1.0e-400", "1.5e400",
                                 "-1.7976931348623157e+308", "123456789012345678901234567890.5"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const double expected = std::strtod(text, nullptr);
        Variant typed;
        Variant doubles;
        EXPECT_EQ(read(text, typed).result, 0);
        EXPECT_EQ(Variant::parseJsonValue(text, doubles).result, 0);
        EXPECT_EQ(typed.type(), Type::Double);
        EXPECT_EQ(typed.toDouble(), expected);
        EXPECT_EQ(std::signbit(typed.toDouble()), std::signbit(expected));
        EXPECT_EQ(doubles.toDouble(), expected);
    }
}

TEST(JsonVariantReader, DocumentWithUnquotedKeyAndNesting)
{
    bool ok = false;
    Variant v = Variant::fromJson(String(L"{a: 1, \"b\": [true, null, \"x\"]}"), &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(v.type(), Type::Map);
    VariantMap& m = v.asMap();
    EXPECT_EQ(m[String(L"a")].type(), Type::UInt64);
    EXPECT_EQ(m[String(L"a")].toInt(), 1);
    const VariantList& b = m[String(L"b")].asList();
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0], Variant(true));
    EXPECT_TRUE(b[1].isEmpty());
    EXPECT_EQ(b[2].type(), Type::String);
    EXPECT_EQ(b[2].toString(), String(L"x"));

    // A repeated key overwrites; nested lists stay in place while their parents grow.
    v = Variant::fromJson(String(L"{\"a\": [1], \"a\": 2, \"l\": [[1, [2]], [], {}]}"), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(v.toJson(), String(L"{\"a\":\"2\",\"l\":[[\"1\",[\"2\"]],[],{}]}"));
}

TEST(JsonVariantReader, DialectAccepted)
{
    const struct
    {
        const char* text;
        const wchar_t* json; // the document written back
    } cases[] = {
        {"{\"a\":1,}", L"{\"a\":\"1\"}"},
        {"[1, /* two */ 2]", L"[\"1\",\"2\"]"},
        {"// lead\n[1, // one\n2] // tail", L"[\"1\",\"2\"]"},
        {"[1/**/,2]", L"[\"1\",\"2\"]"},
        {"{_k9:true}", L"{\"_k9\":true}"},
        {"\"\\u0041\\n\\/\"", L"\"A\\n/\""},
        {"\"\\uD83D\\uDE00\"", L"\"\\uD83D\\uDE00\""},
        {"\"\\uD83D\"", L"\"\\uFFFD\""},
        {"\"\\uD834\\uDD1E\"", L"\"\\uD834\\uDD1E\""},
        {"1e5", L"100000"},
        {"[0E1, -2E-2, 1E+2, 0e0]", L"[0,-0.02,100,0]"},
        {"[\"\x7F\", \"\\u001F\"]", L"[\"\x7F\",\"\\u001F\"]"},
        {" \r\n\t[]", L"[]"},
        {"null", L"null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Variant v;
        const auto r = read(c.text, v);
        EXPECT_EQ(r.result, 0);
        EXPECT_EQ(v.toJson(), String(c.json));
    }
}

TEST(JsonVariantReader, MalformedTextsGivePositions)
{
    const struct
    {
        std::string text;
        int line;
        int column;
    } cases[] = {
        {"[1,2,]", 1, 5},      // trailing comma in an array
        {"{}{}", 1, 2},        // a second root value
        {"[01]", 1, 2},        // digits after a leading zero
        {"{\"a\" 1}", 1, 5},   // missing colon
        {"[1 2]", 1, 3},       // missing comma
        {"{1:2}", 1, 1},       // a key cannot start with a digit
        {"\"\\q\"", 1, 2},     // unknown escape
        {"[1}", 1, 2},         // wrong closer
        {"]", 1, 0},           // closer at top level
        {"\"abc", 1, 4},       // unterminated string
        {"[1,\n 2", 2, 2},     // unclosed array
        {"tru", 1, 3},         // broken keyword
        {"nul1", 1, 3},
        {"-", 1, 1},
        {"0x", 1, 2},          // no hexadecimal digits
        {"[1] /* open", 1, 11}, // unterminated comment
        {"1 / 2", 1, 3},       // a lone slash, refused with the character after it
        {"", 1, 0},            // no value at all
        {"1//c\n2", 2, 0},     // a comment separates tokens
        {"{\"a\":1\r\n,,}", 2, 1},
        {"[\"\\u12G4\"]", 1, 6},  // a letter that is no hexadecimal digit
        {"\"\\u00e\"", 1, 6},
        {"1.5e+", 1, 5},       // an exponent sign without digits
        {"[1E-]", 1, 4},
        {"[2e]", 1, 3},
        {"\"a\x01b\"", 1, 2},   // raw control characters in strings and keys
        {"[\"a\nb\"]", 1, 3},
        {"{\"k\tx\": 1}", 1, 3},
        {std::string("1\0", 2), 1, 1},     // a NUL inside the text
        {std::string("{}\0 ", 3), 1, 2},
        {"1,\"a\":2", 1, 1},  // a comma after the root value
        {"1,2", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Variant v;
        const auto r = read(c.text, v);
        EXPECT_EQ(r.result, 1);
        EXPECT_EQ(r.line, c.line);
        EXPECT_EQ(r.column, c.column);
    }
}

TEST(JsonVariantReader, DepthLimit)
{
    Variant v;
    const std::string deepest = std::string(64, '[') + std::string(64, ']');
    EXPECT_EQ(read(deepest, v).result, 0);

    const auto r = read(std::string(65, '[') + std::string(65, ']'), v);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.column, 64);

    // Far deeper input stops at the limit too, without recursion anywhere.
    std::string mixed;
    for (int i = 0; i < 100000; ++i)
        mixed += i % 2 ? "{\"k\":" : "[";
    EXPECT_EQ(read(mixed, v).result, 1);
}

TEST(JsonVariantReader, ReadersOfRootKinds)
{
    bool ok = true;
    Variant partial = Variant::fromJson(String(L"[1, 2"), &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(partial.asList().size(), 2u); // kept as far as it was built

    EXPECT_EQ(Variant::parseJsonObject(String(L"{\"a\": 1}"), &ok).size(), 1u);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(Variant::parseJsonObject(String(L"[1]"), &ok).empty());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(Variant::parseJsonObject(String(L"{\"a\": }"), &ok).empty());
    EXPECT_FALSE(ok);

    EXPECT_EQ(Variant::parseJsonArray(std::string("[\"\xC3\xA9\"]"), &ok)[0].toString(), String(L"\u00E9"));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(Variant::parseJsonArray(String(L"{}"), &ok).empty());
    EXPECT_FALSE(ok);
}

TEST(JsonVariantReader, DoubleBuilderVersusTyped)
{
    const struct
    {
        const char* text;
        const wchar_t* json;
    } cases[] = {
        {"7", L"7"},
        {"-2", L"-2"},
        {"0x1F", L"31"},
        {"-0x10", L"-16"},
        {"2.5", L"2.5"},
        {"[1, \"a\", null]", L"[1,\"a\",null]"},
        {"{n: {m: 3}}", L"{\"n\":{\"m\":3}}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Variant v(std::int32_t(99));
        const auto r = Variant::parseJsonValue(c.text, v);
        EXPECT_EQ(r.result, 0);
        EXPECT_EQ(v.toJson(), String(c.json));
    }
    Variant exponent;
    EXPECT_EQ(Variant::parseJsonValue("[2E3]", exponent).result, 0);
    EXPECT_EQ(exponent.toJson(), String(L"[2000]"));

    Variant seven;
    Variant::parseJsonValue("7", seven);
    EXPECT_EQ(seven.type(), Type::Double);
    Variant typed;
    read("7", typed);
    EXPECT_EQ(typed.type(), Type::UInt64);

    Variant list;
    Variant::parseJsonValue("[1]", list);
    EXPECT_EQ(list.asList()[0].type(), Type::Double);

    Variant two;
    const auto r = Variant::parseJsonValue("1 2", two);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.column, 2);
    EXPECT_EQ(two.type(), Type::Double);
    EXPECT_EQ(two.toDouble(), 1.0);
}

// What toJson writes must read back as an equal Variant, every double bit for bit.
TEST(JsonVariantReader, WrittenTextsReadBackUnchanged)
{
    const double doubles[] = {1.2345678901234568e-05, 1e-20, 1e22, 1e300, -0.0, 5e-324, 0.1, 2.5,
                              std::numeric_limits<double>::max(), 123456789012345683968.0, -1e-78};
    VariantList list;
    for (const double d : doubles)
        list.emplace_back(d);
    list.emplace_back(0.1f);
    list.emplace_back(std::numeric_limits<std::int64_t>::min());
    list.emplace_back(std::numeric_limits<std::uint64_t>::max());
    list.emplace_back(String(std::wstring(L"nul\0inside\x01\x7F \u00E9\U0001F600\"\\", 17)));
    VariantMap map;
    map[String(std::wstring(L"key\0nul", 7))] = Variant(true);
    map[String(L"list")] = Variant(list);
    const Variant original(map);

    bool ok = false;
    const String json = original.toJson(&ok);
    ASSERT_TRUE(ok);
    const Variant back = Variant::fromJson(json, &ok);
    ASSERT_TRUE(ok) << json;
    EXPECT_EQ(back, original) << json;
    const VariantList& read = back.asMap().at(String(L"list")).asList();
    for (std::size_t i = 0; i < std::size(doubles); ++i) {
        SCOPED_TRACE(i);
        const double d = read[i].toDouble();
        EXPECT_EQ(std::memcmp(&d, &doubles[i], sizeof d), 0) << read[i].toJson();
    }
    EXPECT_EQ(float(read[std::size(doubles)].toDouble()), 0.1f);

    const struct
    {
        double value;
        const wchar_t* json;
    } texts[] = {{1.2345678901234568e-05, L"1.2345678901234568e-05"}, {1e-20, L"1e-20"}, {1e22, L"1e+22"},
                 {-0.0, L"-0.0"}, {3.0, L"3"}};
    for (const auto& t : texts)
        EXPECT_EQ(Variant(t.value).toJson(), String(t.json));
    EXPECT_TRUE(Variant(std::numeric_limits<double>::quiet_NaN()).toJson(&ok).empty());
    EXPECT_FALSE(ok);
}

TEST(JsonFindExtent, EndOfLeadingValue)
{
    const auto extent = [](const std::string& s) {
        return orvo::JsonFindExtent(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    };
    EXPECT_EQ(extent("{\"a\":[1,2]} trailing"), 11u);
    EXPECT_EQ(extent("[\"" + std::string(500, 'x') + "\"]xyz"), 504u); // long texts are fine
    EXPECT_EQ(extent("[1,"), 0u);
    EXPECT_EQ(extent("[1,]"), 0u);
    EXPECT_EQ(extent("12"), 0u);
    EXPECT_EQ(extent(""), 0u);
}

TEST(JsonPullReader, WalksAndSkips)
{
    const std::string text = "[1, {\"a\": [2, 3]}, 4]";
    orvo::JsonPullReader r(text.data(), text.data() + text.size());
    EXPECT_EQ(r.current(), JsonEvent::None);
    ASSERT_TRUE(r.next());
    EXPECT_TRUE(r.skipValue());
    EXPECT_EQ(r.current(), JsonEvent::None);
    EXPECT_FALSE(r.next());

    const std::string exponents = "[1e5, {\"k\": -2E-3}]";
    orvo::JsonPullReader e(exponents.data(), exponents.data() + exponents.size());
    ASSERT_TRUE(e.next());
    ASSERT_TRUE(e.expect(JsonEvent::BeginArray));
    EXPECT_EQ(e.text(), "1e5");
    EXPECT_TRUE(e.skipValue());
    EXPECT_TRUE(e.skipValue());
    EXPECT_TRUE(e.expect(JsonEvent::EndArray));

    orvo::JsonPullReader w(text.data(), text.data() + text.size());
    w.next();
    EXPECT_TRUE(w.expect(JsonEvent::BeginArray));
    EXPECT_EQ(w.current(), JsonEvent::Value);
    EXPECT_EQ(w.text(), "1");
    EXPECT_EQ(w.valueKind(), orvo::JsonValueKind::Number);
    EXPECT_TRUE(w.accept(JsonEvent::Value));
    EXPECT_TRUE(w.expect(JsonEvent::BeginObject));
    EXPECT_TRUE(w.accept(JsonEvent::Key));
    EXPECT_EQ(w.lastKey(), "a");
    EXPECT_TRUE(w.skipValue());
    EXPECT_TRUE(w.expect(JsonEvent::EndObject));
    EXPECT_EQ(w.text(), "4");
}

TEST(JsonPullReader, ErrorsRaiseOrAreStored)
{
    const std::string text = "{\n \"a\": 1}";
    orvo::JsonPullReader r(text.data(), text.data() + text.size());
    r.next();
    try {
        r.expect(JsonEvent::BeginArray);
        ADD_FAILURE() << "no exception";
    } catch (const orvo::JsonParserException& e) {
        EXPECT_STREQ(e.what(), "expect: unexpected symbol");
        EXPECT_EQ(e.result(), 0);
        EXPECT_EQ(e.line(), 0);
        EXPECT_EQ(e.column(), 1);
    }

    // A text that breaks off ends a skip instead of looping.
    const std::string cut = "[1, [2, ";
    orvo::JsonPullReader q(cut.data(), cut.data() + cut.size());
    q.setRaiseOnError(false);
    q.next();
    EXPECT_FALSE(q.skipValue());
    EXPECT_EQ(q.lastError(), "expect: unexpected symbol");

    const std::string bad = "[1 x]";
    orvo::JsonPullReader b(bad.data(), bad.data() + bad.size());
    b.setRaiseOnError(false);
    EXPECT_TRUE(b.next());
    EXPECT_TRUE(b.next()); // the value 1 is reported before the refused x
    EXPECT_FALSE(b.next());
    EXPECT_TRUE(b.failed());
    EXPECT_FALSE(b.next());
}

} // namespace
