#include "orvocom/orvocom_datastream.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivobjectiterator.h"
#include "orvocom/orvocom_logmap.h"
#include "orvocom/orvocom_map.h"
#include "orvocom/orvocom_region.h"
#include "orvocom/orvocom_userscalar.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using orvocom::KivObjectId;
using orvocom::KivObjectIterator;
using Position = std::pair<std::int32_t, std::int32_t>;

std::vector<Position> walk(const orvocom::Kiv& d, KivObjectIterator it = {})
{
    std::vector<Position> seen;
    for (it.reset(&d); it != KivObjectIterator::end(); it.next()) {
        EXPECT_NE(it.current(), nullptr);
        seen.emplace_back(it.kind(), it.index());
    }
    return seen;
}

TEST(KivObjectIterator, BuiltInObjectsInKindOrder)
{
    orvo::RefCountedGuardedPtr<orvocom::Kiv> d(new orvocom::Kiv);
    std::vector<Position> expected;
    for (int i = 0; i < 6; ++i)
        expected.emplace_back(0, i);
    for (int k = 1; k <= 5; ++k)
        expected.emplace_back(k, 0);
    for (int i = 0; i < 6; ++i)
        expected.emplace_back(6, i);
    for (int k : {20, 21})
        expected.emplace_back(k, 0);
    EXPECT_EQ(walk(*d), expected);

    // The data stream appears only while the definition has one.
    d->setDataStream(std::make_unique<orvocom::DataStream>());
    expected.insert(expected.begin() + 17, Position{12, 0});
    EXPECT_EQ(walk(*d), expected);
}

TEST(KivObjectIterator, TablesLogMapTargetsAndKindSets)
{
    orvo::RefCountedGuardedPtr<orvocom::Kiv> d(new orvocom::Kiv);
    for (int i = 0; i < 2; ++i) {
        d->addItem(std::make_unique<orvocom::Map>());
        d->addItem(std::make_unique<orvocom::UserScalar>());
    }
    d->addItem(std::make_unique<orvocom::LogMap>());
    d->createRegion(); // regions are not walked
    const auto all = walk(*d);
    EXPECT_EQ(all.size(), 6u + 5 + 6 + 2 + 2 + 2 + 2);
    EXPECT_EQ(walk(*d, KivObjectIterator({orvocom::MapId, orvocom::LogMapTargetId})),
              (std::vector<Position>{{10, 0}, {10, 1}, {19, 0}}));
    EXPECT_TRUE(walk(*d, KivObjectIterator({orvocom::VirtualObjectId})).empty());

    KivObjectIterator it;
    it.reset(nullptr);
    EXPECT_FALSE(it != KivObjectIterator::end());
    EXPECT_EQ(it.current(), nullptr);
    it.next();
    EXPECT_EQ(it.kind(), orvocom::UndefinedId);
}

} // namespace
