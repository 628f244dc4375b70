#include "orvocom/orvocom_kivitemmatcher.h"

#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom_test_definition.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using orvocom::EcuDataRef;
using orvocom::Kiv;
using orvocom::KivItem;

template <class T>
T* add(Kiv& kiv, const wchar_t* name, EcuDataRef ref = EcuDataRef{0x1000, 1, 0})
{
    return static_cast<T*>(kiv.addItem(std::make_unique<T>(nullptr, name, ref)));
}

orvocom::test::GridMap* addMap(Kiv& kiv, const wchar_t* name, std::initializer_list<std::int32_t> shape)
{
    auto* map = add<orvocom::test::GridMap>(kiv, name, EcuDataRef{0x2000, 2, 0});
    map->setShape(shape);
    return map;
}

TEST(KivItemMatcher, NamesIgnoreCaseAndFollowOldNamesBothWays)
{
    orvo::RefCountedGuardedPtr<Kiv> a(new Kiv), b(new Kiv);
    auto* rpm = add<orvocom::Parameter>(*a, L"Engine Speed");
    auto* renamed = add<orvocom::Parameter>(*a, L"Boost");
    auto* other = add<orvocom::Parameter>(*a, L"Engine");
    auto* rpmB = add<orvocom::Parameter>(*b, L"ENGINE SPEED", EcuDataRef{0x3000, 2, 0});
    auto* boostB = add<orvocom::Parameter>(*b, L"Manifold Pressure", EcuDataRef{0x1000, 1, 1});
    boostB->addOldName(L"boost");
    const orvocom::KivNameMatcher byName;
    EXPECT_TRUE(byName.matches(*rpm, *rpmB));
    EXPECT_TRUE(byName.matches(*renamed, *boostB)) << "the candidate's old name";
    EXPECT_TRUE(byName.matches(*boostB, *renamed)) << "the object's own old name";
    EXPECT_FALSE(byName.matches(*other, *rpmB)) << "a prefix is not the name";

    EXPECT_TRUE(orvocom::KivIndexMatcher().matches(*rpm, *rpmB));
    EXPECT_FALSE(orvocom::KivIndexMatcher().matches(*renamed, *rpmB));
    EXPECT_FALSE(orvocom::KivDataRefMatcher().matches(*rpm, *rpmB));
    EXPECT_TRUE(orvocom::KivDataRefMatcher().matches(*rpm, *other));
    EXPECT_FALSE(orvocom::KivDataRefMatcher().matches(*rpm, *boostB)) << "the extension differs";

    EXPECT_EQ(orvocom::findMatchingChannel(*renamed, *b, byName), boostB);
    EXPECT_EQ(orvocom::findMatchingObject(*rpmB, *a, byName), rpm);
}

TEST(KivItemMatcher, BinaryCompatibilityNeedsTypeAndShape)
{
    orvo::RefCountedGuardedPtr<Kiv> a(new Kiv), b(new Kiv);
    auto* map = addMap(*a, L"fuel", {16, 16});
    auto* narrower = addMap(*b, L"fuel", {16, 12});
    auto* same = addMap(*b, L"Fuel", {16, 16});
    auto* byte = add<orvocom::Option>(*a, L"limit", EcuDataRef{0x10, 1, 0});
    auto* word = add<orvocom::Option>(*b, L"limit", EcuDataRef{0x10, 2, 0});
    auto* otherByte = add<orvocom::Option>(*b, L"LIMIT", EcuDataRef{0x20, 1, 0});
    const orvocom::KivNameMatcher byName;
    const orvocom::BinaryCompatibleKivItemMatcher compatible(byName);
    EXPECT_TRUE(byName.matches(*map, *narrower));
    EXPECT_FALSE(compatible.matches(*map, *narrower));
    EXPECT_TRUE(compatible.matches(*map, *same));
    EXPECT_FALSE(compatible.matches(*byte, *word));
    EXPECT_TRUE(compatible.matches(*byte, *otherByte));

    // Several candidates match: the lowest index wins, whichever rule pairs them.
    EXPECT_EQ(orvocom::findMatchingObject(*map, *b, byName), narrower);
    EXPECT_EQ(orvocom::findMatchingObject(*map, *b, compatible), same);
    EXPECT_EQ(orvocom::findMatchingObject(*byte, *b, compatible), otherByte);
}

TEST(KivItemMatcher, NameAndProfileKeepsEachSideInItsSelection)
{
    orvo::RefCountedGuardedPtr<Kiv> a(new Kiv), b(new Kiv);
    auto* inA = add<orvocom::Option>(*a, L"x");
    inA->setProfiles({2});
    auto* outsideA = add<orvocom::Option>(*a, L"y");
    auto* otherA = add<orvocom::Option>(*a, L"X");
    auto* inB = add<orvocom::Option>(*b, L"X");
    inB->setProfiles({5});
    auto* freeB = add<orvocom::Option>(*b, L"y");
    const orvocom::KivNameAndProfileMatcher matcher({a.get(), {2}}, {b.get(), {-1, 5}});
    struct Case
    {
        const char* name;
        const KivItem* first;
        const KivItem* second;
        bool expected;
    } cases[] = {
        {"both inside", inA, inB, true},
        {"either order", inB, inA, true},
        {"a outside its profiles", outsideA, freeB, false},
        {"both from one definition", inA, otherA, false},
        {"same definition, other side", inB, inB, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(matcher.matches(*c.first, *c.second), c.expected);
    }
    const orvocom::KivNameAndProfileMatcher any({a.get(), {-2}}, {b.get(), {}});
    EXPECT_TRUE(any.matches(*outsideA, *freeB));
}

} // namespace
