#include "orvo/orvo_jsonwriter.h"

#include <gtest/gtest.h>

#include "orvo/orvo_jsonvalue.h"

namespace orvo {
namespace {

void writeSample(JsonWriter& w)
{
    w.beginObject();
    w.putText("name", "a \"b\"\t\x01");
    w.putText("skipped", "");
    w.putInteger("count", -3);
    w.putDouble("one", 1.0);
    w.beginArray("list");
    w.putDouble(0.5);
    w.putText("x-1");
    w.endArray();
    w.beginObject("inner");
    w.putText("k", String(L"\u00e9"));
    w.endObject();
    w.endObject();
}

TEST(JsonWriter, CompactIndentedAndIdentifierForms)
{
    struct Case
    {
        const char* name;
        unsigned indent;
        bool bareKeys;
        bool identifiers;
        std::string expected;
    } cases[] = {
        {"compact", 0, false, false,
         "{\"name\": \"a \\\"b\\\"\\t\\u0001\",\"count\": -3,\"one\": 1.0,\"list\": [0.5,\"x-1\"],"
         "\"inner\": {\"k\": \"\xC3\xA9\"}}"},
        {"indented bare keys", 2, true, false,
         "{\n  name: \"a \\\"b\\\"\\t\\u0001\",\n  count: -3,\n  one: 1.0,\n  list: [0.5,\"x-1\"\n  ],\n"
         "  inner: {\n    k: \"\xC3\xA9\"\n  }\n}\n"},
        {"identifier mode drops commas", 2, false, true,
         "{\n  name: \"a \\\"b\\\"\\t\\u0001\"\n  count: -3\n  one: 1.0\n  list: [0.5 x-1\n  ]\n"
         "  inner: {\n    k: \"\xC3\xA9\"\n  }\n}\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string out;
        JsonWriter w(out, c.indent, c.bareKeys, c.identifiers);
        writeSample(w);
        EXPECT_EQ(c.expected, out);
    }
}

TEST(JsonWriter, CompactOutputReadsBack)
{
    std::string out;
    JsonWriter w(out);
    writeSample(w);
    JsonValue v;
    ASSERT_EQ(0, v.parse(out).code);
    EXPECT_EQ("a \"b\"\t\x01", v.asObject().findString("name"));
    EXPECT_EQ(1.0, v.asObject().find("one")->doubleValue());

    std::string extended;
    JsonWriter ids(extended, 2, false, true);
    writeSample(ids);
    JsonValue back;
    ASSERT_EQ(0, back.parse(extended).code);
    EXPECT_EQ(v, back) << "the comma-less form reads back to the same document";
}

TEST(JsonWriter, UnbalancedCallsRaise)
{
    std::string out;
    JsonWriter w(out);
    try
    {
        w.putKey("a");
        FAIL();
    }
    catch (const std::logic_error& e)
    {
        EXPECT_STREQ("JsonWriter::putKey depth == 0", e.what());
    }
    w.beginObject();
    w.endObject();
    try
    {
        w.endObject();
        FAIL();
    }
    catch (const std::logic_error& e)
    {
        EXPECT_STREQ("JsonWriter: endArray()/endObject() called too many times", e.what());
    }
    EXPECT_EQ("{}", out);
}

TEST(JsonWriter, DoubleFormatKeepsOneDecimal)
{
    EXPECT_EQ("1.0", JsonWriter::FormatDouble(1.0));
    EXPECT_EQ("0.5", JsonWriter::FormatDouble(0.5));
    EXPECT_EQ("-2.125", JsonWriter::FormatDouble(-2.125));
    EXPECT_EQ("100.0", JsonWriter::FormatDouble(100.0));
}

} // namespace
} // namespace orvo
