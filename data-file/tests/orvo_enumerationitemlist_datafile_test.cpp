// Enumeration item lists stored in data files, and their lookup rules.

#include "orvo/orvo_enumerationitemlist.h"

#include <gtest/gtest.h>
#include <stdexcept>

#include "corvane5/corvane5_item.h"
#include "orvo/orvo_filesystem.h"
#include "corvane5/corvane5_session.h"

namespace {

using orvo::EnumerationItem;
using orvo::EnumerationItemList;
using orvo::String;

EnumerationItemList makeList(std::initializer_list<EnumerationItem> items, bool match, std::uint64_t mask)
{
    EnumerationItemList l;
    for (const auto& i : items)
        l.add(i);
    l.setMatchOnValue(match);
    l.setMask(mask);
    l.rebuildLookup();
    return l;
}

TEST(EnumerationItemList, LookupRules)
{
    const auto masked = makeList({{1, 0x0F, String("low")}, {2, 0x10, String("high")}}, true, 0x0F);
    EXPECT_EQ(masked.text(0x1F), String("low"));
    EXPECT_EQ(masked.text(0x0F), String("low"));
    EXPECT_EQ(masked.text(0x03), String());

    // Without match on value, value 0 matches everything: at the lowest priority it hides the rest.
    const auto zero = makeList({{5, 0x01, String("bit")}, {0, 0, String("any")}}, false, 0);
    EXPECT_EQ(zero.text(0x01), String("any"));

    const auto prio = makeList({{9, 0x01, String("late")}, {3, 0x03, String("early")}}, false, 0);
    EXPECT_EQ(prio.text(0x07), String("early"));
    EXPECT_EQ(prio.text(0x01), String("late"));
}

TEST(EnumerationItemList, DataFileRoundTripAndWidths)
{
    Corvane5::Session session;
    CV5_Item* root = CV5_getRoot(session.handle());
    CV5_Item* listItem = Corvane5::appendItem(root, 60);

    const auto l = makeList({{2, 0x123456789ull, String("big")}, {1, 5, String("five")}}, true, 0x1FFFF);
    ASSERT_TRUE(l.writeDataFile(listItem));
    EnumerationItemList back;
    ASSERT_TRUE(back.readDataFile(listItem));
    EXPECT_EQ(back.mask(), 0x1FFFFu); // above 16 bits: kept whole
    EXPECT_TRUE(back.matchOnValue());
    ASSERT_EQ(back.items().size(), 2u);
    EXPECT_EQ(back.items()[0].value, 0x123456789ull);
    EXPECT_EQ(back.items()[1].text, String("five"));
    EXPECT_EQ(back.text(0x5), String("five"));

    // Older files: only the 16-bit mask; a zero 64-bit value falls back to the 32-bit one.
    CV5_Item* old = Corvane5::appendItem(root, 61);
    Corvane5::setValue16(old, 1048, 0xABCD);
    CV5_Item* child = Corvane5::appendItem(old, 110);
    Corvane5::setValue64(child, 13500, 0);
    Corvane5::setValue32(child, 10016, 5);
    EnumerationItemList legacy;
    ASSERT_TRUE(legacy.readDataFile(old));
    EXPECT_EQ(legacy.mask(), 0xABCDu);
    EXPECT_EQ(legacy.items()[0].value, 5u);

    // No children: the read stops, false.
    EnumerationItemList none;
    EXPECT_FALSE(none.readDataFile(Corvane5::appendItem(root, 62)));
}

TEST(EnumerationItemList, TooManyItemsForADataFile)
{
    Corvane5::Session session;
    CV5_Item* item = Corvane5::appendItem(CV5_getRoot(session.handle()), 60);
    EnumerationItemList l;
    for (int i = 0; i < 65536; ++i)
        l.add({0, std::uint64_t(i), String()});
    EXPECT_THROW(l.writeDataFile(item), std::overflow_error);
}

TEST(EnumerationItemList, LocalDrive)
{
    EXPECT_TRUE(orvo::isLocalDrive(String(::testing::TempDir().c_str())));
    EXPECT_TRUE(orvo::isLocalDrive(String("/no/such/folder/below/root")));
    if (orvo::GetDriveType(String("/dev/shm")) != 3) {
        EXPECT_EQ(orvo::GetDriveType(String("/dev/shm")), 6u); // tmpfs is a RAM disk
    }
    EXPECT_TRUE(orvo::isLocalDrive(String("relative/path")));
}

} // namespace
