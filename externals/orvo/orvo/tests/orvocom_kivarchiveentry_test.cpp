#include "orvo/orvo_exception.h"
#include "orvo/orvocom_kivarchiveentry.h"

#include <gtest/gtest.h>

namespace {

TEST(KivArchiveEntry, NewRecordAndFlagLookup)
{
    const orvocom::KivArchiveEntry fresh;
    EXPECT_EQ(fresh.dataLength, 0);
    EXPECT_EQ(fresh.hashId, 0);
    EXPECT_EQ(fresh.secondShort, 1);
    EXPECT_EQ(fresh.seventhShort, 1);
    EXPECT_TRUE(fresh.flags.empty());
    EXPECT_EQ(fresh.flag("esk"), nullptr);

    struct Case
    {
        const char* name;
        const char* json;
        int want; // -1 none, else the Boolean
    };
    const Case cases[] = {
        {"boolean", R"({"esk": true})", 1},
        {"false", R"({"esk": false})", 0},
        {"number is not a flag", R"({"esk": 1})", -1},
        {"first member wins", R"({"esk": "yes", "esk": true})", -1},
        {"other key", R"({"x": true})", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        orvo::JsonValue doc;
        doc.parseObject(c.json);
        ASSERT_FALSE(doc.asObject().empty());
        orvocom::KivArchiveEntry e;
        e.flags = doc.asObject();
        const bool* f = e.flag("esk");
        if (c.want < 0) {
            EXPECT_EQ(f, nullptr);
        } else {
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(*f, c.want == 1);
        }
    }
}

// Each flag answers with its own value: asking for a second one leaves the first answer alone.
TEST(KivArchiveEntry, EachFlagKeepsItsOwnValue)
{
    orvo::JsonValue doc;
    doc.parseObject(R"({"esk": true, "zip": false})");
    orvocom::KivArchiveEntry e;
    e.flags = doc.asObject();
    const bool* esk = e.flag("esk");
    const bool* zip = e.flag("zip");
    ASSERT_NE(esk, nullptr);
    ASSERT_NE(zip, nullptr);
    EXPECT_TRUE(*esk);
    EXPECT_FALSE(*zip);
    const orvocom::KivArchiveEntry copy = e;
    EXPECT_TRUE(*copy.flag("esk"));
    EXPECT_FALSE(*copy.flag("zip"));
}

} // namespace
