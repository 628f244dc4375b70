// Enumerations, channels, data streams and log maps: the rules their users rely on.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "orvo/orvocom_var.h"
#include "orvocom/orvocom_category.h"
#include "orvocom/orvocom_datastream.h"
#include "orvocom/orvocom_enumeration.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_logmap.h"
#include "orvocom/orvocom_metaobjectlistener.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_parametertable.h"

namespace {

using orvocom::Axes;
using orvocom::Enumeration;
using orvocom::Var;

Var i32(std::int32_t v) { return Var::fromInt32(v); }
Var dbl(double v) { return Var::fromDouble(v); }

TEST(Enumeration, TextsValuesRangesAndSteps)
{
    Enumeration modes;
    modes.addItem(L"Off", i32(0));
    modes.addItem(L"On", i32(1));
    EXPECT_EQ(modes.rawToText(i32(2), Axes::empty(), -1), orvo::String(L"-"));
    bool ok = true;
    EXPECT_EQ(modes.textToRaw(L"on", Axes::empty(), &ok).toInt(), 0); // texts match exactly
    EXPECT_FALSE(ok);
    EXPECT_EQ(modes.textToRaw(L"On", Axes::empty(), &ok).toInt(), 1);
    EXPECT_TRUE(ok);
    EXPECT_EQ(modes.stepRaw(i32(1), 1, Axes::empty()).toInt(), 1); // the last item stays
    EXPECT_EQ(modes.stepRaw(i32(9), 1, Axes::empty()).toInt(), 0); // unknown value: item 0

    Enumeration range;
    range.addItem(L"low", dbl(0), dbl(100));
    EXPECT_EQ(range.indexOfValue(dbl(0)), 0);
    EXPECT_EQ(range.indexOfValue(dbl(99.5)), 0);
    EXPECT_LT(range.indexOfValue(dbl(100)), 0); // the upper end is outside the range
    EXPECT_EQ(range.getRealMaximum().toDouble(), 100.0);

    // The maximum of items is the larger single value, a range counting only when alone.
    Enumeration rangeThenSingle, singleThenRange;
    rangeThenSingle.addItem(L"r", dbl(5), dbl(10));
    rangeThenSingle.addItem(L"s", dbl(7));
    singleThenRange.addItem(L"s", dbl(7));
    singleThenRange.addItem(L"r", dbl(5), dbl(10));
    EXPECT_EQ(rangeThenSingle.getRealMaximum().toDouble(), 7.0);
    EXPECT_EQ(singleThenRange.getRealMaximum().toDouble(), 7.0);

    Enumeration loop;
    for (const wchar_t* t : {L"Off", L"Closed loop", L"On"})
        loop.addItem(t, i32(loop.getItemCount()));
    orvo::String sample;
    loop.getSampleText(sample);
    EXPECT_EQ(sample, orvo::String(L"Closed loop"));
    sample = L"a text longer than every item";
    loop.getSampleText(sample);
    EXPECT_EQ(sample, orvo::String(L"-"));

    Enumeration empty;
    EXPECT_EQ(empty.rawToText(i32(0), Axes::empty(), -1), empty.invalidText());
    EXPECT_EQ(empty.getRawType(), 0x84u);
    Var lo = i32(5), hi = i32(5);
    empty.getRawLimits(&lo, &hi, Axes::empty());
    EXPECT_TRUE(lo.isUndefined());
    EXPECT_TRUE(hi.isUndefined());
}

TEST(Enumeration, AnUnnamedOneIsNamedByItsPosition)
{
    orvo::RefCountedGuardedPtr<orvocom::Kiv> kiv(new orvocom::Kiv);
    for (int i = 0; i < 3; ++i)
        kiv->addItem(std::make_unique<Enumeration>(nullptr, orvo::String::Format(L"e%d", i)));
    auto* unnamed = static_cast<Enumeration*>(kiv->addItem(std::make_unique<Enumeration>()));
    EXPECT_EQ(unnamed->getDisplayName(), orvo::String(L"Enumeration 4"));
}

TEST(Channel, LinkedMapDependencySeenRangeAndMapRenumbering)
{
    orvocom::Parameter channel(nullptr, L"rpm", orvocom::EcuDataRef{0x1000, 2, 0}); // kept as raw uint16
    EXPECT_EQ(channel.getDependency(3), nullptr); // no linked map
    EXPECT_THROW(channel.getDependency(4), std::out_of_range);

    channel.extendSeenRange(dbl(900));
    channel.extendSeenRange(dbl(4000));
    EXPECT_EQ(channel.lowestSeen().toDouble(), 900.0);
    EXPECT_EQ(channel.highestSeen().toDouble(), 4000.0);
    channel.resetSeenRange();
    EXPECT_FALSE(channel.hasLowestSeen());
    channel.extendSeenRange(dbl(2500)); // the first value after a reset is both ends
    EXPECT_EQ(channel.lowestSeen().toDouble(), 2500.0);
    EXPECT_EQ(channel.highestSeen().toDouble(), 2500.0);

    channel.setLinkedMapNumber(5); // 1-based: map index 4
    channel.onMapMoved(4, 7);
    EXPECT_EQ(channel.linkedMapNumber(), 8);
    channel.setLinkedMapNumber(3);
    channel.onMapMoved(4, 7);
    EXPECT_EQ(channel.linkedMapNumber(), 3);
}

TEST(DataStream, OneAxisOfItsEntries)
{
    orvocom::DataStream stream;
    EXPECT_EQ(stream.getName(), orvo::String(L"Data Stream"));
    stream.setEntryCount(40);
    EXPECT_EQ(stream.getAxisCount(), 1);
    ASSERT_NE(stream.getAxis(0), nullptr);
    EXPECT_EQ(stream.getAxis(0)->getElementCount(), 40);
    EXPECT_EQ(stream.getAxis(1), nullptr);
    stream.setName(L"Live");
    EXPECT_EQ(stream.getName(), orvo::String(L"Live"));
}

TEST(LogMap, DefaultsLimitsAndRenumberedParameters)
{
    orvocom::LogMap logMap;
    EXPECT_EQ(logMap.mapBaseIndex(), 0);
    EXPECT_EQ(logMap.logParamIndex(), -1);
    EXPECT_EQ(logMap.filterType(), orvocom::LogMapFilterType::Proportional);
    EXPECT_EQ(logMap.removeTimeMs(), 200);
    EXPECT_EQ(logMap.weightTimeMs(), 400);
    EXPECT_EQ(logMap.siteAccuracyPercent(), 75);
    EXPECT_EQ(logMap.weight100Percent(), 25);
    EXPECT_EQ(logMap.filterLimit(), 10);
    EXPECT_EQ(logMap.maxAbsoluteChange(), 10.0);
    EXPECT_EQ(logMap.maxPercentChange(), 50.0);
    EXPECT_EQ(logMap.maxAbsoluteChangeNegative(), 10.0);
    EXPECT_EQ(logMap.maxPercentChangeNegative(), 50.0);
    EXPECT_EQ(logMap.uuid().length(), 36u);

    logMap.setSiteAccuracyPercent(150);
    EXPECT_EQ(logMap.siteAccuracyPercent(), 100);
    logMap.setRemoveTimeMs(-5);
    EXPECT_EQ(logMap.removeTimeMs(), 0);
}

TEST(ChannelTable, DependenciesFollowTheListAndAnEmptyEntryReadsNothing)
{
    orvo::RefCountedGuardedPtr<orvocom::Kiv> kiv(new orvocom::Kiv);
    std::vector<orvocom::KivItem*> channels;
    for (int i = 0; i < 8; ++i)
        channels.push_back(kiv->addItem(std::make_unique<orvocom::Parameter>(
            nullptr, orvo::String::Format(L"c%d", i), orvocom::EcuDataRef{0x1000u + i, 1, 0})));
    auto* list = static_cast<orvocom::ParameterTable*>(
        kiv->addItem(std::make_unique<orvocom::ParameterTable>(nullptr, L"list")));
    const std::int16_t indices[] = {3, -1, 7};
    list->setChannels(3, indices);
    list->setKiv(kiv.get());
    ASSERT_EQ(list->getDependencyCount(), 5);
    EXPECT_EQ(list->getDependency(2), channels[3]);
    EXPECT_EQ(list->getDependency(3), nullptr);
    EXPECT_EQ(list->getDependency(4), channels[7]);
    EXPECT_TRUE(list->readRaw(Axes{1}, nullptr).isUndefined());
}

TEST(Category, ParentsWithinTheDefinitionAndTwoDependencies)
{
    orvo::RefCountedGuardedPtr<orvocom::Kiv> kiv(new orvocom::Kiv);
    auto* engine = static_cast<orvocom::Category*>(kiv->addItem(std::make_unique<orvocom::Category>(nullptr, L"engine")));
    auto* fuel = static_cast<orvocom::Category*>(kiv->addItem(std::make_unique<orvocom::Category>(nullptr, L"fuel")));
    fuel->setParent(-5);
    EXPECT_EQ(fuel->parentIndex(), -1);
    fuel->setParent(2); // the category count
    EXPECT_EQ(fuel->parentIndex(), -1);
    fuel->setParent(engine->getIndex());
    EXPECT_EQ(fuel->getParent(), engine);
    EXPECT_EQ(fuel->getDependency(1), engine);
    EXPECT_THROW(fuel->getDependency(2), std::out_of_range);
}

TEST(MetaObjectListener, LinksAreMutualAndADestroyedListenerLeavesNoneBehind)
{
    using Ptr = orvo::RefCountedGuardedPtr<orvocom::MetaObjectListener>;
    Ptr a(new orvocom::MetaObjectListener), b(new orvocom::MetaObjectListener), c(new orvocom::MetaObjectListener);
    a->link(b.get());
    a->link(c.get());
    c->link(a.get());
    using List = std::vector<orvocom::MetaObjectListener*>;
    EXPECT_EQ(a->linked(), (List{b.get(), c.get()}));
    EXPECT_EQ(b->linkedBy(), (List{a.get()}));
    EXPECT_EQ(a->linkedBy(), (List{c.get()}));

    a->unlink(b.get());
    EXPECT_EQ(a->linked(), (List{c.get()}));
    EXPECT_TRUE(b->linkedBy().empty());

    c = nullptr; // destroyed: gone from every list it was in
    EXPECT_TRUE(a->linked().empty());
    EXPECT_TRUE(a->linkedBy().empty());
}

} // namespace
