#include "orvo/orvo_exception.h"
#include "orvocom/orvocom_ecuitemcollection.h"
#include "orvocom/orvocom_userscalar.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using orvocom::EcuItemCollection;
using orvocom::UserScalar;

void fill(EcuItemCollection& t, std::initializer_list<const wchar_t*> names)
{
    for (const wchar_t* n : names)
        t.add(std::make_unique<UserScalar>(nullptr, n));
}

void expectIndexesArePositions(const EcuItemCollection& t)
{
    for (std::int32_t i = 0; i < t.count(); ++i)
        EXPECT_EQ(t.at(i)->getIndex(), i);
}

TEST(EcuItemCollection, RemovingRenumbersSoLaterErasesStillFindTheirItem)
{
    EcuItemCollection t;
    fill(t, {L"a", L"b", L"c"});
    orvocom::KivItem* third = t.at(2);
    t.removeAt(0);
    EXPECT_EQ(third->getIndex(), 1);
    t.erase(third);
    ASSERT_EQ(t.count(), 1);
    EXPECT_EQ(t.at(0)->getName(), orvo::String(L"b"));
    expectIndexesArePositions(t);
}

TEST(EcuItemCollection, BadErasesAndIndexesChangeNothing)
{
    EcuItemCollection t;
    fill(t, {L"a", L"b"});
    UserScalar stranger(nullptr, L"x");
    stranger.setIndex(1);
    try {
        t.erase(&stranger);
        ADD_FAILURE() << "erased";
    } catch (const orvo::Exception& e) {
        EXPECT_EQ(e.message(), orvo::String(L"EcuItemCollection::erase: Object index was not valid."));
    }
    t.removeAt(2);
    EXPECT_THROW(t.removeAt(3), std::out_of_range);
    EXPECT_THROW(t.removeAt(-1), std::out_of_range);
    EXPECT_EQ(t.count(), 2);
    EXPECT_EQ(t.at(2), nullptr);
    expectIndexesArePositions(t);
}

TEST(EcuItemCollection, ClonesAreOwnedByTheTargetAndBoundToTheDefinition)
{
    EcuItemCollection source, target;
    fill(source, {L"a", L"b"});
    fill(target, {L"old"});
    auto* kiv = reinterpret_cast<orvocom::Kiv*>(&source);
    source.assignClones(target, kiv);
    ASSERT_EQ(target.count(), 2);
    EXPECT_NE(target.at(0), source.at(0));
    EXPECT_EQ(target.at(1)->getName(), orvo::String(L"b"));
    EXPECT_EQ(target.at(1)->getKiv(), kiv);
    EXPECT_EQ(source.at(1)->getKiv(), nullptr);
    EXPECT_TRUE(target.isDirty());
    expectIndexesArePositions(target);
}

TEST(EcuItemCollection, FindByNameFoldsCaseSearchesOldNamesAndTheLaterItemWins)
{
    EcuItemCollection t;
    fill(t, {L"Boost", L"boost", L"Rpm"});
    static_cast<UserScalar*>(t.at(2))->setOldNames({L"EngineSpeed"});
    const orvocom::LookupOptions exact{true, false};
    EXPECT_EQ(t.findByName(L"BOOST"), t.at(1)); // both fold to one name: the later one
    EXPECT_EQ(t.findByName(L"Boost", exact), t.at(0));
    EXPECT_EQ(t.findByName(L"BOOST", exact), nullptr);
    EXPECT_FALSE(t.isDirty());
    EXPECT_EQ(t.findByName(L"enginespeed"), t.at(2));
    EXPECT_EQ(t.findByName(L"enginespeed", orvocom::LookupOptions{false, false}), nullptr);
    EXPECT_EQ(t.findByName(L""), nullptr);
    t.removeAt(1);
    EXPECT_TRUE(t.isDirty());
    EXPECT_EQ(t.findByName(L"BOOST"), t.at(0));
}

} // namespace
