#include "orvocom/orvocom_kivobjectiterator.h"

#include "orvocom/orvocom_ecuitemcollection.h"
#include "orvocom/orvocom_securitychar.h"
#include "orvocom/orvocom_userscalar.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace {

using orvocom::KivObjectId;
using orvocom::KivObjectIterator;

// Every built-in object exists (asked for any index, as a careless definition might answer);
// tables only where a test fills them.
class Definition : public orvocom::KivObjects
{
public:
    orvocom::MetaObject* builtInObject(KivObjectId, std::int32_t) const override { return &m_builtIn; }
    const orvocom::EcuItemCollection* itemTable(KivObjectId kind) const override
    {
        const auto it = tables.find(kind);
        return it == tables.end() ? nullptr : &it->second;
    }
    orvocom::MetaObject* profile(std::int32_t) const override { return nullptr; }
    orvocom::MetaObject* logMapTarget(std::int32_t) const override { return nullptr; }

    std::map<KivObjectId, orvocom::EcuItemCollection> tables;

private:
    mutable orvocom::SecurityChar m_builtIn;
};

std::vector<std::pair<std::int32_t, std::int32_t>> walk(const Definition& d, KivObjectIterator it = {})
{
    std::vector<std::pair<std::int32_t, std::int32_t>> seen;
    for (it.reset(&d); it != KivObjectIterator::end(); it.next()) {
        EXPECT_NE(it.current(), nullptr);
        seen.emplace_back(it.kind(), it.index());
    }
    return seen;
}

TEST(KivObjectIterator, BuiltInObjectsInKindOrder)
{
    Definition d;
    std::vector<std::pair<std::int32_t, std::int32_t>> expected;
    for (int i = 0; i < 6; ++i)
        expected.emplace_back(0, i);
    for (int k = 1; k <= 5; ++k)
        expected.emplace_back(k, 0);
    for (int i = 0; i < 6; ++i)
        expected.emplace_back(6, i);
    for (int k : {12, 20, 21})
        expected.emplace_back(k, 0);
    EXPECT_EQ(walk(d), expected);
}

TEST(KivObjectIterator, TablesAndKindSets)
{
    Definition d;
    for (KivObjectId kind : {orvocom::MapId, orvocom::UserScalarId})
        for (int i = 0; i < 2; ++i)
            d.tables[kind].add(std::make_unique<orvocom::UserScalar>());
    const auto all = walk(d);
    EXPECT_EQ(all.size(), 6u + 5 + 6 + 3 + 4);
    EXPECT_EQ(walk(d, KivObjectIterator({orvocom::MapId})),
              (std::vector<std::pair<std::int32_t, std::int32_t>>{{10, 0}, {10, 1}}));
    EXPECT_TRUE(walk(d, KivObjectIterator({orvocom::VirtualObjectId})).empty());

    KivObjectIterator it;
    it.reset(nullptr);
    EXPECT_FALSE(it != KivObjectIterator::end());
    EXPECT_EQ(it.current(), nullptr);
    it.next();
    EXPECT_EQ(it.kind(), orvocom::UndefinedId);
}

} // namespace
