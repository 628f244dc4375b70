#include "orvocom/orvocom_siteconverter.h"

#include "orvocom/orvocom_calibrationconverter.h"
#include "orvocom/orvocom_ecucomcode.h"
#include "orvocom/orvocom_kivitemmatcher.h"
#include "orvocom_test_objects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace orvocom;
using namespace orvocom::test;

/// A destination and a source definition with their calibrations, and the reports of a run.
struct Conversion : TwoVersions<CalibrationConverter>
{
    Conversion() : TwoVersions(L"2.0", L"1.0") {}
    void convert(const EcuObject& to, const EcuObject& from, const ConversionOptions& options = {})
    {
        ItemConversion context(processor, *destination.calibration, *source.calibration, byName);
        context.destinationItem = &to;
        context.sourceItem = &from;
        checkItemShapes(context);
        convertItem(options, context);
    }

    Calibrated& destination = first;
    Calibrated& source = second;
    KivNameMatcher byName;
};

TEST(SiteConverter, MapsResampleOntoNewPointCounts)
{
    Conversion c;
    Map* from = addMap(c.source, L"fuel", 0x1000, 8, 8, 2);
    Map* to = addMap(c.destination, L"fuel", 0x1000, 15, 15, 2);
    Map* row = addMap(c.destination, L"row", 0x1400, 1, 15, 2);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
            setReal(*from, 20 * x + 2 * y, Axes{x, y});

    c.convert(*to, *from);
    EXPECT_TRUE(c.reported(L"Dimensions changed when converting Map \"fuel\" to Map \"fuel\""));
    // Index i of 15 points reads source position i / 2: odd indexes take the mean of two points.
    for (int x = 0; x < 15; ++x)
        for (int y = 0; y < 15; ++y)
            ASSERT_EQ(real(*to, Axes{x, y}), 10 * x + y) << x << ", " << y;

    // One point along x: step 0, so source index 0.
    c.convert(*row, *from);
    for (int y = 0; y < 15; ++y)
        EXPECT_EQ(real(*row, Axes{0, y}), y);
}

TEST(SiteConverter, AxesPairedByTheirTablesInSwappedOrder)
{
    Conversion c;
    Table* rpmB = addTable(c.source, L"rpm", 0x1800, 4);
    Table* loadB = addTable(c.source, L"load", 0x1810, 3);
    Map* from = addMap(c.source, L"spark", 0x1000, 3, 4);
    test::sourceAxis(from->xAxis(), *loadB);
    test::sourceAxis(from->yAxis(), *rpmB);
    Table* rpmA = addTable(c.destination, L"rpm", 0x1820, 4);
    Table* loadA = addTable(c.destination, L"load", 0x1800, 3);
    Map* to = addMap(c.destination, L"spark", 0x1000, 4, 3);
    test::sourceAxis(to->xAxis(), *rpmA);
    test::sourceAxis(to->yAxis(), *loadA);
    c.source.bind();
    c.destination.bind();
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 4; ++y)
            setReal(*from, 10 * x + y, Axes{x, y});

    c.convert(*to, *from);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(real(*to, Axes{x, y}), 10 * y + x) << x << ", " << y;
}

TEST(SiteConverter, TheAttributesAndTheToothControlChooseTheConverter)
{
    // The source holds raw 10, 20, ... 60 (real 5, 10, ... 30); the destination steps by 0.25.
    struct Case
    {
        const char* name;
        const wchar_t* destinationName;
        std::vector<const wchar_t*> destinationAttributes;
        std::vector<const wchar_t*> sourceAttributes;
        std::vector<double> expected;
    } cases[] = {
        {"interpolated through both scalings", L"idle", {}, {}, {5, 17.5, 30}},
        {"tooth control keeps indexes", L"TOOTH control", {}, {}, {5, 10, 15}},
        {"lerp beats the name", L"Tooth Control", {L"convert_lerp"}, {}, {5, 17.5, 30}},
        {"raw on the source copies raw numbers", L"idle", {}, {L"convert_raw"}, {2.5, 5, 7.5}},
        {"raw on the destination too", L"idle", {L"convert_raw"}, {}, {2.5, 5, 7.5}},
        {"lerp beats raw", L"idle", {L"convert_raw"}, {L"convert_lerp"}, {5, 17.5, 30}},
        {"static beats raw", L"idle", {L"convert_static"}, {L"convert_raw"}, {5, 10, 15}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Conversion c;
        Table* from = addTable(c.source, L"t", 0x1000, 6, 1, Scaling{0.5});
        Table* to = addTable(c.destination, k.destinationName, 0x1000, 3, 1, Scaling{0.25, 0, true});
        for (const wchar_t* a : k.destinationAttributes)
            to->setAttribute(a, L"");
        for (const wchar_t* a : k.sourceAttributes)
            from->setAttribute(a, L"");
        for (int i = 0; i < 6; ++i)
            setReal(*from, 5.0 * (i + 1), Axes{i});
        c.convert(*to, *from);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(real(*to, Axes{i}), k.expected[std::size_t(i)]) << i;
    }
}

TEST(SiteConverter, EnumerationsByValueAndByText)
{
    Conversion c;
    Enumeration* mode = addEnumeration(c.destination, L"mode", {{L"Off", 0}, {L"Low", 1}, {L"High", 3}});
    Option* to = addOption(c.destination, L"mode", 0x1000);
    to->setEnumerationIndex(mode->getIndex());
    Enumeration* old = addEnumeration(c.source, L"old", {{L"High", 7}, {L"Gone", 8}});
    Option* named = addOption(c.source, L"named", 0x1000);
    named->setEnumerationIndex(old->getIndex());
    Option* plain = addOption(c.source, L"plain", 0x1001, 1, Scaling{1.0, 0, true, 10.0});
    c.destination.bind();
    c.source.bind();

    struct Case
    {
        const char* name;
        Option* from;
        double sourceValue;
        double expected;
        const wchar_t* message;
    } cases[] = {
        {"a value among the values", plain, 3.0, 3, L"Converting non-enumeration item Option \"plain\" to enumeration item Option \"mode\""},
        {"a value that is none", plain, 3.3, 0, L"No matching enumeration value \"3.3\" when converting non-Enumeration Option \"plain\" to Option \"mode\" at offset []. Setting value to default enumeration item"},
        {"a text among the names", named, 7, 3, nullptr},
        {"a text that is none", named, 8, 0, L"No matching enumeration name \"Gone\" when converting Option \"named\" to Option \"mode\" at offset []. Setting value to default enumeration item"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        c.messages.clear();
        setReal(*to, 1);
        setReal(*k.from, k.sourceValue);
        c.convert(*to, *k.from);
        EXPECT_EQ(real(*to), k.expected);
        if (k.message)
            EXPECT_TRUE(c.reported(k.message)) << (c.messages.empty() ? std::wstring(L"no message") : c.messages.back());
        else
            EXPECT_TRUE(c.messages.empty());
    }
}

TEST(SiteConverter, ChannelAddressesFollowTheChannelsByName)
{
    Conversion c;
    addChannel(c.source, L"rpm", 0x0100);
    addChannel(c.source, L"orphan", 0x0102);
    addChannel(c.destination, L"tps", 0x0300);
    addChannel(c.destination, L"RPM", 0x0200);
    DataStream* from = addDataStream(c.source, 0x1000, 4);
    DataStream* to = addDataStream(c.destination, 0x1000, 4);
    auto code = [](std::uint32_t address) { return EcuComCode::fromDataRef(EcuDataRef{address, 2, 0}); };
    const std::vector<Var> entries = {comCodeElement(code(0x0100), 2), comCodeElement(code(0x0123), 2),
                                      comCodeElement(code(0x0102), 2), Var(0, Var::Comm16)};
    for (int i = 0; i < 4; ++i)
        c.source.calibration->writeValue(*from, entries[std::size_t(i)], Axes{i}, 2, false);

    c.convert(*to, *from);
    auto entry = [&](int i) { return comCodeFromElement(to->readRaw(Axes{i}, nullptr, nullptr), 2); };
    EXPECT_EQ(entry(0).address(), 0x0200u) << "the channel of the same name";
    EXPECT_EQ(entry(1).address(), 0x0123u) << "no channel there: kept";
    EXPECT_EQ(entry(2).address(), 0x0102u) << "no counterpart: kept";
    EXPECT_EQ(to->readRaw(Axes{3}, nullptr, nullptr).payload, 0u);
    EXPECT_TRUE(c.reported(L"Cannot find channel with address 0x0123 from Data Stream \"Data Stream\" to convert to "
                           L"Data Stream \"Data Stream\". Setting to raw value"));
    EXPECT_TRUE(c.reported(L"Cannot find match for channel \"orphan\" in destination when converting comcode Data "
                           L"Stream \"Data Stream\" to Data Stream \"Data Stream\". Setting to raw value"));

    // Definitions of one identity copy the codes as they stand.
    c.destination.kiv->setEcuVersion(L"1.0");
    c.convert(*to, *from);
    EXPECT_EQ(entry(0).address(), 0x0100u);
}

TEST(SiteConverter, SitesBeyondTheSourceAndShapeReports)
{
    Conversion c;
    Table* from = addTable(c.source, L"t", 0x1000, 2, 1);
    Table* to = addTable(c.destination, L"t", 0x1000, 3, 1);
    to->setAttribute(L"convert_raw", L"");
    setReal(*from, 7, Axes{0});
    setReal(*from, 8, Axes{1});
    setReal(*to, 9, Axes{2});
    c.convert(*to, *from);
    EXPECT_EQ(real(*to, Axes{0}), 7);
    EXPECT_EQ(real(*to, Axes{1}), 8);
    EXPECT_EQ(real(*to, Axes{2}), 0);
    EXPECT_TRUE(c.reported(L"No matching site in Table \"t\" at offset [2] when converting to Table \"t\" at offset [2]. "
                           L"Setting value to 0"));

    Map* map = addMap(c.source, L"t", 0x1100, 2, 2);
    c.messages.clear();
    c.convert(*to, *map);
    EXPECT_TRUE(c.reported(L"Axis count changed when converting Map \"t\" to Table \"t\""));

    // A typed value fills every element.
    fillItem(*c.destination.calibration, *to, Var(42, Var::UInt8));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(real(*to, Axes{i}), 42);
}

TEST(SiteConverter, ExpressionsApplyToEveryValue)
{
    Conversion c;
    Option* from = addOption(c.source, L"o", 0x1000);
    Option* to = addOption(c.destination, L"o", 0x1000);
    setReal(*from, 20);
    c.convert(*to, *from, ConversionOptions{false, L"x * 2 + 1"});
    EXPECT_EQ(real(*to), 41);
    c.convert(*to, *from, ConversionOptions{false, L"x *"});
    EXPECT_EQ(real(*to), 0) << "a malformed expression gives 0";
}

TEST(SitePositionIterator, LastAxisInnermostAndEmptyShapes)
{
    SitePositionIterator it;
    std::vector<std::string> seen;
    for (it.start(std::vector<std::int32_t>{2, 3}); !it.done(); it.next())
        seen.push_back(it.position().toText().utf8_string());
    EXPECT_EQ(seen, (std::vector<std::string>{"[0, 0]", "[0, 1]", "[0, 2]", "[1, 0]", "[1, 1]", "[1, 2]"}));
    seen.clear();
    for (it.start(std::vector<std::int32_t>{}); !it.done(); it.next())
        seen.push_back(it.position().toText().utf8_string());
    EXPECT_EQ(seen, (std::vector<std::string>{"[]"}));
    it.start(std::vector<std::int32_t>{3, 0});
    EXPECT_TRUE(it.done());
}

} // namespace
