#include "orvocom/orvocom_calibrationcomparer.h"

#include "orvocom/orvocom_comparisondifferences.h"
#include "orvocom/orvocom_ecucomcode.h"
#include "orvocom_test_objects.h"
#include "orvo_modelsignalrecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace orvocom;
using namespace orvocom::test;

/// A second checksummed region; the calibration is made again so that it stores the region.
Region* addRegion(Calibrated& c, std::uint32_t start, std::uint32_t length)
{
    Region* r = c.kiv->createRegion();
    r->setName(L"trim");
    r->setStart(EcuDataRef{start, 1, 0});
    r->setChecksumLocation(EcuDataRef{start + length - 2, 2, 0});
    r->deriveLength();
    c.calibration = Calibration::create(c.kiv.get());
    c.bind();
    return r;
}

void writeComCode(Calibrated& c, const DataStream& stream, int entry, std::uint32_t address)
{
    const Var value = address ? comCodeElement(EcuComCode::fromDataRef(EcuDataRef{address, 2, 0}), 2)
                              : Var(0, Var::Comm16);
    c.calibration->writeValue(stream, value, Axes{entry}, 2, false);
}

/// Every kind the comparison rules tell apart, with values that depend on `seed`.
void populate(Calibrated& c, double seed = 0)
{
    Enumeration* modes = addEnumeration(c, L"modes", {{L"Off", 0}, {L"On", 1}});
    Option* mode = addOption(c, L"mode", 0x1000);
    mode->setEnumerationIndex(modes->getIndex());
    setReal(*mode, 1);
    setReal(*addOption(c, L"idle", 0x1002, 2, Scaling{10}), 800 + seed);
    setReal(*addOption(c, L"gain", 0x1004, 1, Scaling{0.5, 0, true}), 12.5);
    Table* warm = addTable(c, L"warmup", 0x1010, 4);
    Map* fuel = addMap(c, L"fuel", 0x1100, 3, 3);
    for (int i = 0; i < 4; ++i)
        setReal(*warm, 10 * i, Axes{i});
    for (int i = 0; i < 9; ++i)
        setReal(*fuel, i, Axes{i / 3, i % 3});
    addChannel(c, L"rpm", 0x0100);
    DataStream* stream = addDataStream(c, 0x1200, 2);
    writeComCode(c, *stream, 0, 0x0100);
    c.bind();
}

struct Pair : TwoVersions<CalibrationComparer>
{
    explicit Pair(const wchar_t* versionB = L"1.0") : TwoVersions(L"1.0", versionB) {}
    bool byName(bool userScalarsOff = false) { return comparer.compareByName(*a.calibration, *b.calibration, results, userScalarsOff); }
    std::vector<std::wstring> differing() const
    {
        std::vector<std::wstring> names;
        for (const auto& [x, y] : results.objects) {
            EXPECT_EQ(x->getDisplayName(nullptr), y->getDisplayName(nullptr));
            names.push_back(x->getDisplayName(nullptr).ToStdWstring());
        }
        return names;
    }

    Calibrated& a = first;
    Calibrated& b = second;
    CalibrationComparer& comparer = processor;
    ComparisonResult results;
};

TEST(CalibrationComparer, ACalibrationComparedWithItselfOrItsCopyListsNothing)
{
    Calibrated c{0x1000, 0x2000};
    populate(c);
    c.calibration->fixChecksums();
    std::unique_ptr<Calibration> copy(c.calibration->clone());
    struct Case
    {
        const char* name;
        ICalibration* other;
        bool byIndex;
    } cases[] = {
        {"itself by name", c.calibration.get(), false},
        {"itself by index", c.calibration.get(), true},
        {"its copy by name", copy.get(), false},
        {"its copy by index", copy.get(), true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        CalibrationComparer comparer;
        std::vector<orvo::String> messages;
        comparer.message.connect([&](const orvo::String& text) { messages.push_back(text); });
        ComparisonResult results;
        const bool regionsCompared = k.byIndex ? comparer.compareByIndex(*c.calibration, *k.other, results)
                                               : comparer.compareByName(*c.calibration, *k.other, results, true);
        EXPECT_TRUE(regionsCompared);
        EXPECT_TRUE(results.objects.empty());
        EXPECT_TRUE(results.regions.empty());
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(comparer.convertedDestinations.size(), 6u) << "five objects and the data stream";
    }
}

TEST(CalibrationComparer, ListsExactlyTheDifferingObjectsAndRegions)
{
    struct Case
    {
        const char* name;
        std::function<void(Pair&)> change;
        std::vector<std::wstring> objects;
        std::size_t regions;
    } cases[] = {
        {"nothing", [](Pair&) {}, {}, 0},
        {"one option", [](Pair& p) { setReal(*p.b.kiv->findOption(L"idle"), 810); }, {L"idle"}, 1},
        {"a map cell and the other region",
         [](Pair& p) {
             setReal(*p.b.kiv->findMap(L"fuel"), 99, Axes{2, 1});
             setReal(*p.b.kiv->findOption(L"trim"), 3);
         },
         {L"trim", L"fuel"}, 2},
        {"a shape", [](Pair& p) { p.b.kiv->findTable(L"warmup")->setPointCount(5); p.b.bind(); },
         {L"warmup"}, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Pair p;
        for (Calibrated* c : {&p.a, &p.b}) {
            addRegion(*c, 0x4000, 0x100);
            populate(*c);
            addOption(*c, L"trim", 0x4000);
        }
        Option* extra = addOption(p.a, L"only in A", 0x1006);
        k.change(p);
        p.a.calibration->fixChecksums();
        p.b.calibration->fixChecksums();

        EXPECT_TRUE(p.byName());
        EXPECT_EQ(p.differing(), k.objects);
        ASSERT_EQ(p.results.regions.size(), k.regions);
        if (k.regions) {
            EXPECT_EQ(p.results.regions.front().first, p.a.kiv->getRegion(0));
            EXPECT_EQ(p.results.regions.back().second, p.b.kiv->getRegion(int(k.regions) - 1));
        }
        EXPECT_TRUE(p.comparer.handledDestinations.contains(extra));
        EXPECT_FALSE(p.comparer.isConverted(extra));
    }
}

TEST(CalibrationComparer, TheRegionCheckNeedsOneDefinitionVersionWithAsManyRegions)
{
    struct Case
    {
        const char* name;
        const wchar_t* versionB;
        bool extraRegion;
        bool compared;
    } cases[] = {
        {"same", L"1.0", false, true},
        {"another version", L"2.0", false, false},
        {"another region count", L"1.0", true, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Pair p(k.versionB);
        if (k.extraRegion)
            addRegion(p.b, 0x4000, 0x100);
        setReal(*addOption(p.a, L"x", 0x1000), 1);
        setReal(*addOption(p.b, L"x", 0x1000), 2);
        p.a.calibration->fixChecksums();
        p.b.calibration->fixChecksums();
        EXPECT_EQ(p.byName(), k.compared);
        EXPECT_EQ(p.results.regions.size(), k.compared ? 1u : 0u);
        EXPECT_EQ(p.differing(), std::vector<std::wstring>{L"x"});
    }
}

TEST(CalibrationComparer, RulesChosenByTheKindsOfTheTwoObjects)
{
    const auto stream = [](std::uint32_t channelA, std::uint32_t pointA, std::uint32_t channelB, std::uint32_t pointB) {
        return [=](Pair& p) {
            addChannel(p.a, L"rpm", channelA);
            addChannel(p.b, L"rpm", channelB);
            writeComCode(p.a, *addDataStream(p.a, 0x1200, 1), 0, pointA);
            writeComCode(p.b, *addDataStream(p.b, 0x1200, 1), 0, pointB);
        };
    };
    const auto enumerated = [](const wchar_t* textA, const wchar_t* textB) {
        return [=](Pair& p) {
            for (auto [c, text] : {std::pair{&p.a, textA}, std::pair{&p.b, textB}}) {
                Option* o = addOption(*c, L"mode", 0x1000);
                if (text) {
                    o->setEnumerationIndex(addEnumeration(*c, L"modes", {{text, 0}, {L"On", 1}})->getIndex());
                    c->bind();
                }
            }
        };
    };
    const auto stepped = [](bool throughFirst) {
        return [=](Pair& p) {
            setReal(*addOption(p.a, L"lambda", 0x1000, 2, Scaling{0.01, 0, true}), 1.0);
            setReal(*addOption(p.b, L"lambda", 0x1000, 2, Scaling{0.001, 0, true}), 1.004);
            p.comparer.setFirstOption(throughFirst);
        };
    };
    struct Case
    {
        const char* name;
        std::function<void(Pair&)> build;
        bool differs;
        const wchar_t* message;
    } cases[] = {
        {"channels of one name at other addresses", stream(0x0200, 0x0200, 0x0100, 0x0100), false, nullptr},
        {"zero channel addresses", stream(0x0200, 0, 0x0100, 0), false, nullptr},
        {"a channel against none", stream(0x0200, 0x0200, 0x0100, 0x0300), true, nullptr},
        {"the same address without channels", stream(0x0200, 0x0300, 0x0100, 0x0300), false, nullptr},
        {"enumeration texts alike", enumerated(L"Off", L"Off"), false, nullptr},
        {"enumeration texts by letter case", enumerated(L"Off", L"OFF"), true, nullptr},
        {"an enumeration against a plain value", enumerated(L"Off", nullptr), false,
         L"Comparing non-enumeration Option, \"mode\" with an enumeration Option \"mode\", assuming the original has "
         L"the same raw value as the enumeration"},
        {"a plain value against an enumeration", enumerated(nullptr, L"Off"), true, nullptr},
        {"through the first scaling", stepped(true), false, nullptr},
        {"real values as they are", stepped(false), true, nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Pair p(L"2.0");
        k.build(p);
        EXPECT_FALSE(p.byName());
        EXPECT_EQ(p.results.objects.size(), k.differs ? 1u : 0u);
        if (k.message)
            EXPECT_NE(std::find(p.messages.begin(), p.messages.end(), k.message), p.messages.end());
        else
            EXPECT_TRUE(p.messages.empty()) << p.messages.front();
    }
}

TEST(CalibrationComparer, ByIndexComparesRawValuesAndByProfilesKeepsToTheSelections)
{
    Pair p(L"2.0");
    Option* xa = addOption(p.a, L"x", 0x1000, 1, Scaling{0.5, 0, true});
    Option* ya = addOption(p.a, L"y", 0x1001);
    Option* xb = addOption(p.b, L"x", 0x1000);
    Option* yb = addOption(p.b, L"y", 0x1001);
    setReal(*xa, 5); // raw 10
    setReal(*xb, 10);
    setReal(*ya, 1);
    setReal(*yb, 2);
    xa->setProfiles({2});
    xb->setProfiles({2});
    ya->setProfiles({3});
    yb->setProfiles({3});

    EXPECT_FALSE(p.comparer.compareByIndex(*p.a.calibration, *p.b.calibration, p.results));
    EXPECT_EQ(p.differing(), std::vector<std::wstring>{L"y"});

    Pair q(L"2.0");
    q.comparer.compareByProfiles(*p.a.calibration, *p.b.calibration, q.results, {p.a.kiv.get(), {2}},
                                 {p.b.kiv.get(), {2}}, false);
    EXPECT_EQ(q.differing(), std::vector<std::wstring>{L"x"});
    EXPECT_TRUE(q.results.regions.empty());
    EXPECT_TRUE(q.comparer.handledDestinations.contains(xa));
    EXPECT_FALSE(q.comparer.handledDestinations.contains(ya)) << "outside the profiles";
    EXPECT_TRUE(q.comparer.handledSources.contains(xb));
    EXPECT_FALSE(q.comparer.handledSources.contains(yb));
}

TEST(ComparisonDifferences, AssigningReplacesEveryRowAndSharesTheResult)
{
    Pair p;
    setReal(*addOption(p.a, L"x", 0x1000), 1);
    addOption(p.b, L"x", 0x1000);
    setReal(*addOption(p.a, L"y", 0x1001), 1);
    addOption(p.b, L"y", 0x1001);
    p.a.calibration->fixChecksums();
    p.b.calibration->fixChecksums();
    ASSERT_TRUE(p.byName());

    ComparisonDifferences first;
    orvo::test::ModelSignalRecorder events(first);
    first.setResult(p.results);
    EXPECT_EQ(events.take(), (std::vector<std::string>{"rowsInserted -1:0-2", "changed"}));
    ASSERT_EQ(first.rowCount(), 3);
    EXPECT_EQ(first.text(orvo::ModelIndex(0, 0)), L"x");
    EXPECT_EQ(first.text(orvo::ModelIndex(1, 1)), L"y");
    EXPECT_EQ(first.text(orvo::ModelIndex(2, 0)), L"cal");
    EXPECT_EQ(first.text(orvo::ModelIndex(3, 0)), L"");

    ComparisonDifferences second;
    ComparisonResult one;
    one.objects.push_back(p.results.objects.front());
    second.setResult(one);
    first = second;
    EXPECT_EQ(events.take(), (std::vector<std::string>{"rowsRemoved -1:0-2", "rowsInserted -1:0-0", "changed"}));
    EXPECT_EQ(first.result(), second.result());
    EXPECT_EQ(first.rowCount(), 1);

    first = ComparisonDifferences();
    EXPECT_EQ(events.take(), (std::vector<std::string>{"rowsRemoved -1:0-0", "changed"}));
    EXPECT_EQ(first.rowCount(), 0);
}

} // namespace
