#include "orvo/orvo_enumerationitemlist.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "orvo/orvo_archive.h"
#include "orvo/orvo_archivexml.h"

namespace {

TEST(EnumerationItemList, XmlArchiveRoundTripRebuildsLookup)
{
    const auto file = std::filesystem::path(::testing::TempDir()) /
                      ("orvo_enumeration_items-" + std::to_string(::getpid()) + ".xml");
    orvo::EnumerationItemList list;
    list.add({4, 0x2, orvo::String(L"two")});
    list.add({1, 0x1, orvo::String(L"one \u20AC")});
    list.setMask(0xFFFF0000FFFFull);
    {
        orvo::ArchiveXml save(orvo::String(file.wstring()), orvo::Archive::Save);
        orvo::ArchiveElementScope root(save, L"list");
        list.serialize(save);
    }
    orvo::EnumerationItemList back;
    orvo::ArchiveXml load(orvo::String(file.wstring()), orvo::Archive::Load);
    {
        orvo::ArchiveElementScope root(load, L"list");
        ASSERT_TRUE(root.isOpen());
        back.serialize(load);
    }
    EXPECT_EQ(back.mask(), list.mask());
    EXPECT_FALSE(back.matchOnValue());
    ASSERT_EQ(back.items().size(), 2u);
    EXPECT_EQ(back.items()[0].priority, 4);
    EXPECT_EQ(back.items()[1].text, orvo::String(L"one \u20AC"));
    EXPECT_EQ(back.text(0x3), orvo::String(L"one \u20AC")); // lookup by priority after loading
    std::filesystem::remove(file);
}

} // namespace
