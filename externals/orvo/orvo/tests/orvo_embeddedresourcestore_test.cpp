#include "orvo/orvo_embeddedresourcestore.h"

#include <string>

#include <gtest/gtest.h>

#include "orvo/platform/resources.h"

namespace {

std::string text(const orvo::EmbeddedResource* r)
{
    return r ? std::string(reinterpret_cast<const char*>(r->data), r->size) : std::string("<none>");
}

// The test program links tests/data/embed/{100,150,200}/dot.png, help.xml and empty.svg.
TEST(EmbeddedResourceStore, ProgramTableFindsTheNearestScale)
{
    orvo::EmbeddedResourceStore store;
    store.registerAll();
    struct Case
    {
        const char* name;
        int scale;
        const char* expected;
    } cases[] = {
        {"below all", 50, "dot at 100"},  {"exact", 100, "dot at 100"}, {"between", 125, "dot at 150"},
        {"exact top", 200, "dot at 200"}, {"above all", 300, "dot at 200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, text(store.find("png", "dot.png", c.scale)));
    }
    const auto* all = store.find("png", "dot.png");
    ASSERT_NE(nullptr, all);
    ASSERT_EQ(3u, all->size());
    EXPECT_EQ(100, (*all)[0].scale);
    EXPECT_EQ(200, (*all)[2].scale);

    EXPECT_EQ("<help>\n  <topic id=\"a\"/>\n</help>\n", text(store.find("string", "help.xml", 0)));
    const auto* empty = store.find("svg", "empty.svg", 100);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0u, empty->size);

    EXPECT_EQ(nullptr, store.find("png", "help.xml"));
    EXPECT_EQ(nullptr, store.find("gif", "dot.png", 100));
    EXPECT_EQ(nullptr, store.find("png", "missing.png", 100));
}

TEST(EmbeddedResourceStore, MissingResourcesAreSkippedAndSameScaleReplaces)
{
    static const std::uint8_t first[] = {'1'};
    static const std::uint8_t second[] = {'2'};
    orvo::platform::registerRawResource("IDR_STORE_TEST_1", first, 1);
    orvo::platform::registerRawResource("IDR_STORE_TEST_2", second, 1);
    const orvo::EmbeddedResourceRow rows[] = {
        {"png", "a.png", 200, "IDR_STORE_TEST_1"},
        {"png", "b.png", 100, "IDR_NOT_LINKED"},
        {"png", "a.png", 200, "IDR_STORE_TEST_2"},
    };
    orvo::EmbeddedResourceStore store;
    store.registerRows(rows, 3);
    EXPECT_EQ(nullptr, store.find("png", "b.png"));
    ASSERT_NE(nullptr, store.find("png", "a.png"));
    EXPECT_EQ(1u, store.find("png", "a.png")->size());
    EXPECT_EQ("2", text(store.find("png", "a.png", 100)));
}

} // namespace
