#include "orvocom/orvocom_addressrangeset.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivaddressindex.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_parameter.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using orvocom::AddressRangeSet;
using orvocom::EcuDataRef;
using Ranges = std::vector<EcuDataRef>;

TEST(AddressRangeSet, AddsMergeTouchingRangesOfOneExtension)
{
    AddressRangeSet set;
    set.add({0x110, 0x10, 0});
    set.add({0x100, 0x10, 0});
    EXPECT_EQ(set.ranges(), (Ranges{{0x100, 0x20, 0}}));
    set.add({0x100, 4, 1});
    EXPECT_EQ(set.ranges(), (Ranges{{0x100, 0x20, 0}, {0x100, 4, 1}}));
    set.add({0x108, 0x100, 0});
    EXPECT_EQ(set.ranges(), (Ranges{{0x100, 0x108, 0}, {0x100, 4, 1}}));
    set.add({0xFFFFFFFF, 4, 0}); // no address: nothing
    EXPECT_EQ(set.ranges().size(), 2u);
}

TEST(AddressRangeSet, IntersectionsCoverageAndSubtraction)
{
    AddressRangeSet set;
    set.add({0x100, 0x20, 0});
    EXPECT_FALSE(set.intersects({0x120, 4, 0}));
    EXPECT_TRUE(set.intersects({0x11F, 4, 0}));
    EXPECT_FALSE(set.intersects({0x100, 4, 1}));
    EXPECT_FALSE(set.coversFromStart({0x104, 4, 0}));
    EXPECT_TRUE(set.coversFromStart({0x100, 4, 0}));
    EXPECT_FALSE(set.coversFromStart({0x100, 0x21, 0}));

    struct Case
    {
        EcuDataRef cut;
        Ranges left;
    } cases[] = {
        {{0x108, 4, 0}, {{0x100, 8, 0}, {0x10C, 0x14, 0}}},
        {{0x0F0, 0x18, 0}, {{0x108, 0x18, 0}}},
        {{0x118, 0x100, 0}, {{0x100, 0x18, 0}}},
        {{0x000, 0x200, 0}, {}},
        {{0x108, 4, 1}, {{0x100, 0x20, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cut.address);
        AddressRangeSet s;
        s.add({0x100, 0x20, 0});
        s.subtract(c.cut);
        EXPECT_EQ(s.ranges(), c.left);
    }
}

TEST(AddressRangeSet, ObjectsAndTheirDependencies)
{
    orvo::RefCountedGuardedPtr<orvocom::Kiv> kiv(new orvocom::Kiv);
    auto* channel = kiv->createParameter();
    channel->setDataRef({0x200, 2, 0});
    auto* pointerless = kiv->createParameter(); // no address of its own
    pointerless->setDynamicNameOption(0);
    auto* option = static_cast<orvocom::Option*>(kiv->addItem(std::make_unique<orvocom::Option>(kiv.get(), L"o")));
    option->setDataRef({0x300, 1, 0});
    AddressRangeSet set;
    set.resetToObject(pointerless);
    EXPECT_EQ(set.ranges(), (Ranges{{0x300, 1, 0}}));
    set.resetToObject(channel);
    EXPECT_EQ(set.ranges(), (Ranges{{0x200, 2, 0}}));
    set.resetToObject(nullptr);
    EXPECT_TRUE(set.empty());
}

TEST(KivAddressIndex, FindsEveryObjectOverlappingARange)
{
    orvo::RefCountedGuardedPtr<orvocom::Kiv> kiv(new orvocom::Kiv);
    auto* a = kiv->createParameter();
    a->setDataRef({0x100, 4, 0});
    auto* b = kiv->createParameter();
    b->setDataRef({0x102, 4, 0});
    auto* c = kiv->createParameter();
    c->setDataRef({0x102, 4, 1});
    orvocom::KivAddressIndex index;
    index.build(*kiv);
    struct Case
    {
        EcuDataRef range;
        std::set<orvocom::EcuObject*> found;
    } cases[] = {
        {{0x100, 1, 0}, {a}},       {{0x103, 1, 0}, {a, b}}, {{0x105, 0x10, 0}, {b}},
        {{0x106, 1, 0}, {}},        {{0x0F0, 0x10, 0}, {}},  {{0x0F0, 0x11, 0}, {a}},
        {{0x100, 0x100, 1}, {c}},   {{0x100, 0, 0}, {}},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.range.address);
        std::set<orvocom::EcuObject*> found;
        index.findObjects(cs.range, found);
        EXPECT_EQ(found, cs.found);
    }
}

} // namespace
