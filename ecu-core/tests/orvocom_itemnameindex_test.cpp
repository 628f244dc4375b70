// The name index: buckets by the published xxHash32, the later of two equal names, case rules
// and old names.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "orvocom/orvocom_ecuitemcollection.h"
#include "orvocom/orvocom_itemnameindex.h"
#include "orvocom/orvocom_parameter.h"

namespace {

using orvocom::ItemNameIndex;
using orvocom::LookupOptions;
using orvocom::NameHashTable;

TEST(ItemNameIndex, BucketsAreTheLowTenBitsOfThePublishedXxHash32)
{
    // XXH32 with seed 0: "" 0x02CC5D05, "a" 0x550D7456, "abc" 0x32D153FF.
    EXPECT_EQ(NameHashTable::bucketOf(""), 0x02CC5D05u & 0x3FF);
    EXPECT_EQ(NameHashTable::bucketOf("a"), 0x550D7456u & 0x3FF);
    EXPECT_EQ(NameHashTable::bucketOf("abc"), 0x32D153FFu & 0x3FF);

    NameHashTable table;
    orvocom::Parameter first(nullptr, L"x"), second(nullptr, L"y");
    table.insert("abc", &first);
    table.insert("abc", &second); // replaces, does not add
    table.insert("ABC", &first);
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(table.lookup("abc"), &second);
    EXPECT_EQ(table.lookup("ABC"), &first);
    EXPECT_EQ(table.lookup(""), nullptr);
    EXPECT_EQ(table.lookup("abd"), nullptr);
}

TEST(ItemNameIndex, CaseRulesOldNamesAndTheLaterOfEqualNames)
{
    std::vector<std::unique_ptr<orvocom::Parameter>> items;
    auto add = [&items](const wchar_t* name, std::int32_t index) {
        items.push_back(std::make_unique<orvocom::Parameter>(nullptr, name));
        items.back()->setIndex(index);
        return items.back().get();
    };
    orvocom::Parameter* limit = add(L"rpm_limit", 0);
    orvocom::Parameter* boost = add(L"Boost", 1);
    orvocom::Parameter* later = add(L"BOOST", 2);
    orvocom::Parameter* renamed = add(L"Engine Speed", 3);
    renamed->addOldName(L"RPM");
    orvocom::Parameter* unindexed = add(L"scratch", -1);

    ItemNameIndex index;
    for (const auto& item : items)
        index.registerItem(item.get());
    EXPECT_EQ(index.indexedObjects().size(), 4u); // the unindexed item is found but not listed

    const LookupOptions folded{false, true}, exact{true, true}, noOld{false, false};
    struct Case
    {
        const wchar_t* name;
        LookupOptions options;
        const orvocom::MetaObject* expected;
    } cases[] = {
        {L"RPM_Limit", folded, limit},  {L"RPM_Limit", exact, nullptr}, {L"rpm_limit", exact, limit},
        {L"boost", folded, later},      {L"Boost", exact, boost},       {L"BOOST", exact, later},
        {L"rpm", folded, renamed},      {L"RPM", exact, renamed},       {L"rpm", exact, nullptr},
        {L"RPM", noOld, nullptr},       {L"scratch", folded, unindexed}, {L"", folded, nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(orvo::ToUtf8(k.name));
        EXPECT_EQ(index.findByName(k.name, k.options), k.expected);
    }
    index.clear();
    EXPECT_EQ(index.findByName(L"Boost", folded), nullptr);
}

} // namespace
