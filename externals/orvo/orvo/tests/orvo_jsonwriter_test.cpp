#include "orvo/orvo_jsonwriter.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>

#include "orvo/orvo_jsonvalue.h"
#include "orvo/orvo_variant.h"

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

TEST(JsonWriter, DoublesReadBackBitForBit)
{
    const struct
    {
        double value;
        const char* text;
    } cases[] = {
        {1.0, "1.0"}, {0.5, "0.5"}, {-2.125, "-2.125"}, {100.0, "100.0"}, {1e-20, "1e-20"}, {1e300, "1e+300"},
        {1.2345678901234568e-05, "1.2345678901234568e-05"}, {-0.0, "-0.0"}, {5e-324, "5e-324"},
        {123456789012345683968.0, "123456789012345683968.0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.text, JsonWriter::FormatDouble(c.value));
        std::string out;
        JsonWriter w(out);
        w.beginArray();
        w.putDouble(c.value);
        w.endArray();
        JsonValue back;
        ASSERT_EQ(0, back.parse(out).code);
        JsonValue expected;
        expected.setDouble(c.value);
        EXPECT_EQ(expected, back.asArray().at(0)); // same kind and bits
    }
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    {
        std::string out;
        JsonWriter w(out);
        w.beginObject();
        EXPECT_THROW(w.putDouble("x", bad), JsonInvalidNumber);
        EXPECT_THROW(w.putDouble(bad), JsonInvalidNumber);
        EXPECT_THROW(JsonWriter::FormatDouble(bad), JsonInvalidNumber);
        w.endObject();
        EXPECT_EQ("{}", out) << "nothing written for the refused value";
    }
}

TEST(JsonWriter, BareKeysAndTextsReadBackAsWritten)
{
    const char* const texts[] = {"true", "false", "null", "abc", "x-1.5"};
    const char* const keys[] = {"123", "1a", "a1", "true", "null", "_k"};
    for (const bool identifiers : {false, true})
    {
        SCOPED_TRACE(identifiers ? "identifier mode" : "bare-key mode");
        std::string out;
        JsonWriter w(out, 2, !identifiers, identifiers);
        w.beginObject();
        for (const char* k : keys)
            w.putText(k, k);
        w.beginArray("texts");
        for (const char* t : texts)
            w.putText(t);
        w.endArray();
        w.endObject();
        JsonValue back;
        ASSERT_EQ(0, back.parse(out).code) << out;
        const JsonObject& o = back.asObject();
        ASSERT_EQ(std::size(keys) + 1, o.size()) << out;
        for (std::size_t i = 0; i < std::size(keys); ++i)
        {
            EXPECT_EQ(keys[i], o[i].key);
            EXPECT_EQ(keys[i], o[i].value.stringValue());
        }
        const JsonArray& a = o.find("texts")->asArray();
        ASSERT_EQ(std::size(texts), a.size());
        for (std::size_t i = 0; i < std::size(texts); ++i)
        {
            EXPECT_EQ(JsonValue::String, a[i].kind()) << texts[i];
            EXPECT_EQ(texts[i], a[i].stringValue());
        }
        if (!identifiers)
        {
            bool ok = false;
            const Variant plain = Variant::fromJson(FromUtf8(out), &ok);
            EXPECT_TRUE(ok) << "the plain reader takes the bare-key form too";
            EXPECT_EQ(plain.asMap().count(String(L"123")), 1u);
        }
    }
}

} // namespace
} // namespace orvo
