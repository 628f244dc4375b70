#include "orvocom/orvocom_calibrationconverter.h"

#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_security.h"
#include "orvocom_test_objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace orvocom;
using namespace orvocom::test;

struct Versions : TwoVersions<CalibrationConverter>
{
    Versions() : TwoVersions(L"1.0", L"2.0") {}
    static std::vector<std::wstring> names(const std::vector<EcuObject*>& objects)
    {
        std::vector<std::wstring> n;
        for (const EcuObject* o : objects)
            n.push_back(o->getDisplayName(nullptr).ToStdWstring());
        return n;
    }

    Calibrated& from = first;
    Calibrated& to = second;
    CalibrationConverter& converter = processor;
};

TEST(CalibrationConverter, ObjectsThatMovedGrewShrankOrChangedTypeScalingOrName)
{
    Versions v;
    Option* idleA = addOption(v.from, L"idle", 0x1000, 1, Scaling{10});
    Option* limitA = addOption(v.from, L"limit", 0x1001);
    Option* gainA = addOption(v.from, L"gain", 0x1002, 1, Scaling{0.5, 0, true});
    Table* warmA = addTable(v.from, L"warmup", 0x1010, 4);
    Map* fuelA = addMap(v.from, L"fuel", 0x1100, 8, 8);
    Map* sparkA = addMap(v.from, L"spark", 0x1200, 2, 2);
    addOption(v.from, L"removed", 0x1003);
    // The destination moved everything, widened "limit", rescaled "gain", renamed "spark".
    Option* idleB = addOption(v.to, L"IDLE", 0x1800, 1, Scaling{10});
    Option* limitB = addOption(v.to, L"limit", 0x1802, 2);
    Option* gainB = addOption(v.to, L"gain", 0x1804, 1, Scaling{0.25, 0, true});
    Table* warmB = addTable(v.to, L"warmup", 0x1810, 7);
    Map* fuelB = addMap(v.to, L"fuel", 0x1900, 4, 4, 2, Scaling{0.01, 0, true});
    Map* sparkB = addMap(v.to, L"spark main", 0x1A00, 2, 2);
    sparkB->addOldName(L"spark");
    Option* added = addOption(v.to, L"added", 0x1806);

    setReal(*idleA, 800);
    setReal(*limitA, 200);
    setReal(*gainA, 12.5);
    for (int i = 0; i < 4; ++i)
        setReal(*warmA, 30 * i, Axes{i});
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
            setReal(*fuelA, 10 * x + y, Axes{x, y});
    for (int i = 0; i < 4; ++i)
        setReal(*sparkA, 5 + i, Axes{i / 2, i % 2});
    setReal(*added, 9);
    v.from.calibration->setNotes(L"tuned at the track");
    v.from.calibration->setProperty(L"Tuner", L"Ann");

    v.converter.convert(*v.to.calibration, *v.from.calibration);

    EXPECT_EQ(real(*idleB), 800);
    EXPECT_EQ(real(*limitB), 200);
    EXPECT_EQ(limitB->readRaw(Axes::empty(), nullptr, nullptr).type, Var::UInt16);
    EXPECT_EQ(real(*gainB), 12.5);
    EXPECT_EQ(gainB->readRaw(Axes::empty(), nullptr, nullptr).payload, 50u);
    const double warm[] = {0, 15, 30, 45, 60, 75, 90};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(real(*warmB, Axes{i}), warm[i]) << i;
    // Four points over eight: source positions 0, 7/3, 14/3 and 7 along both axes.
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            EXPECT_NEAR(real(*fuelB, Axes{x, y}), (10 * x + y) * 7.0 / 3.0, 0.005) << x << ", " << y;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(real(*sparkB, Axes{i / 2, i % 2}), 5 + i);
    EXPECT_EQ(real(*added), 9) << "no counterpart: left as it was";

    EXPECT_EQ(v.to.calibration->getNotes(), L"tuned at the track");
    EXPECT_EQ(v.to.calibration->findProperty(L"Tuner"), L"Ann");
    EXPECT_TRUE(v.to.calibration->checksumsValid());
    EXPECT_TRUE(v.reported(L"Dimensions changed when converting Table \"warmup\" to Table \"warmup\""));

    // What had no counterpart is listed on both sides, never silently dropped.
    EXPECT_EQ(Versions::names(v.converter.unassignedObjects(*v.to.kiv, true)), std::vector<std::wstring>{L"added"});
    EXPECT_EQ(Versions::names(v.converter.unassignedObjects(*v.from.kiv, false)), std::vector<std::wstring>{L"removed"});
    EXPECT_TRUE(v.converter.handledDestinations.contains(added));
    EXPECT_FALSE(v.converter.isConverted(added));
    EXPECT_TRUE(std::is_sorted(v.converter.handledDestinations.objects().begin(),
                               v.converter.handledDestinations.objects().end(), std::less<EcuObject*>()));
}

TEST(CalibrationConverter, SecurityIsResetWhenOnlyTheDestinationHasIt)
{
    Versions v;
    v.to.kiv->security().securable = true;
    for (std::int32_t i = 0; i < 6; ++i)
        v.to.kiv->getSecurityChar(i)->setDataRef(EcuDataRef{0x1F00u + std::uint32_t(i), 1, 0});
    v.to.bind();
    Option* lockB = addOption(v.to, L"OrvoEcu lock", 0x1800);
    Option* lockA = addOption(v.from, L"ORVOECU lock", 0x1000);
    setReal(*lockA, 9);
    setReal(*lockB, 5);

    v.converter.convert(*v.to.calibration, *v.from.calibration);
    EXPECT_TRUE(v.reported(L"Set security to 0xFF"));
    EXPECT_EQ(v.to.peek(0x1F00, 6), std::vector<std::uint8_t>(6, 0xFF));
    EXPECT_EQ(real(*lockB), 5) << "the security options are left alone";
    EXPECT_TRUE(v.converter.isConverted(lockB));

    // Both securable: nothing is reset.
    Versions w;
    w.to.kiv->security().securable = true;
    w.from.kiv->security().securable = true;
    w.converter.convert(*w.to.calibration, *w.from.calibration);
    EXPECT_FALSE(w.reported(L"Set security to 0xFF"));
}

TEST(CalibrationConverter, MatchingIdentitiesAndTheBinaryCompatibleModeCopyRaw)
{
    struct Case
    {
        const char* name;
        const wchar_t* version;
        bool binary;
        double gain;
        double map;
    } cases[] = {
        {"scaled", L"2.0", false, 12.5, 3},
        {"one identity", L"1.0", false, 6.25, 3},
        {"binary compatible", L"2.0", true, 6.25, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Versions v;
        v.to.kiv->setEcuVersion(c.version);
        Option* gainA = addOption(v.from, L"gain", 0x1000, 1, Scaling{0.5, 0, true});
        Option* gainB = addOption(v.to, L"gain", 0x1000, 1, Scaling{0.25, 0, true});
        Map* mapA = addMap(v.from, L"m", 0x1100, 4, 4);
        Map* mapB = addMap(v.to, L"m", 0x1100, 4, 3);
        setReal(*gainA, 12.5);
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y)
                setReal(*mapA, 3, Axes{x, y});
        v.converter.setFirstOption(c.binary);
        v.converter.convert(*v.to.calibration, *v.from.calibration);
        EXPECT_EQ(real(*gainB), c.gain);
        EXPECT_EQ(real(*mapB, Axes{3, 2}), c.map);
        EXPECT_EQ(v.converter.isConverted(mapB), !c.binary);
    }
}

TEST(CalibrationConverter, FlaggedPairsAreSkippedAndAliasesReported)
{
    Versions v;
    Option* a = addOption(v.to, L"a", 0x1800);
    Option* b = addOption(v.to, L"b", 0x1800);
    Option* skip = addOption(v.to, L"skip", 0x1801);
    skip->setIgnoreInConversion(true);
    setReal(*addOption(v.from, L"a", 0x1000), 1);
    setReal(*addOption(v.from, L"b", 0x1001), 2);
    setReal(*addOption(v.from, L"skip", 0x1002), 3);

    v.converter.convert(*v.to.calibration, *v.from.calibration);
    EXPECT_EQ(real(*b), 2);
    EXPECT_TRUE(v.reported(L"Alias conflict: Option \"b\" is aliased with Option \"a\", which had different conversion results."));
    EXPECT_EQ(real(*skip), 0);
    EXPECT_TRUE(v.converter.skippedDestinations.contains(skip));
    EXPECT_TRUE(v.converter.handledDestinations.contains(skip));
    EXPECT_EQ(v.converter.skippedSources.size(), 1u);
    EXPECT_TRUE(v.converter.isConverted(a));

    // Without the leave-out option the flag means nothing and aliases are not checked.
    Versions w;
    Option* skip2 = addOption(w.to, L"skip", 0x1801);
    skip2->setIgnoreInConversion(true);
    setReal(*addOption(w.from, L"skip", 0x1002), 3);
    w.converter.setLeaveOutFlagged(false);
    w.converter.convert(*w.to.calibration, *w.from.calibration);
    EXPECT_EQ(real(*skip2), 3);
}

TEST(CalibrationConverter, AssigningByHandAfterARun)
{
    Versions v;
    Table* table = addTable(v.to, L"new table", 0x1800, 5, 1, Scaling{0.5, 0, true});
    Option* target = addOption(v.to, L"target", 0x1810);
    Option* source = addOption(v.from, L"origin", 0x1000);
    setReal(*source, 17);
    v.converter.convert(*v.to.calibration, *v.from.calibration);
    ASSERT_TRUE(v.to.calibration->checksumsValid());

    using A = CalibrationConverter::Assignment;
    struct Case
    {
        const char* name;
        A assignment;
        bool assigned;
        const wchar_t* warning;
    } cases[] = {
        {"nothing chosen", A{nullptr, true, true, source, {}}, false, L""},
        {"no source chosen", A{target, true, false, nullptr, {}}, false, L"No source object selected"},
        {"a row without object", A{target, true, true, nullptr, {}}, false, L"Invalid source object selected"},
        {"not a value", A{table, false, false, nullptr, L"lots"}, false, L"Unsuitable value provided"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = v.converter.assign(*v.to.calibration, *v.from.calibration, c.assignment);
        EXPECT_EQ(result.assigned, c.assigned);
        EXPECT_EQ(result.warning, c.warning);
    }

    EXPECT_TRUE(v.converter.assign(*v.to.calibration, *v.from.calibration, A{table, false, false, nullptr, L"2.5"}).assigned);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(real(*table, Axes{i}), 2.5) << i;
    EXPECT_TRUE(v.converter.assign(*v.to.calibration, *v.from.calibration, A{target, true, true, source, {}}).assigned);
    EXPECT_EQ(real(*target), 17);
    EXPECT_TRUE(v.converter.isConverted(table));
    EXPECT_TRUE(v.converter.convertedSources.contains(source));
    EXPECT_TRUE(v.converter.unassignedObjects(*v.to.kiv, true).empty());
    EXPECT_FALSE(v.to.calibration->checksumsValid()) << "assigning by hand leaves the checksums";
}

TEST(CalibrationConverter, AssignmentControls)
{
    struct Case
    {
        bool valueChecked, useSource, sourceSelected, destinationSelected, valuePresent;
        bool field, button, list;
    } cases[] = {
        {true, false, false, true, true, true, true, false},
        {false, false, false, true, false, false, false, false},
        {false, true, true, true, false, false, true, true},
        {false, true, false, true, true, false, false, true},
        {true, true, true, false, true, true, false, true},
    };
    for (const auto& c : cases) {
        const auto controls = CalibrationConverter::assignmentControls(c.valueChecked, c.useSource, c.sourceSelected,
                                                                       c.destinationSelected, c.valuePresent);
        EXPECT_EQ(controls.valueField, c.field);
        EXPECT_EQ(controls.assignButton, c.button);
        EXPECT_EQ(controls.sourceList, c.list);
    }
}

TEST(CalibrationConverter, AfterAnUpgradeTheNewDefinitionStartsFromItsDefaults)
{
    Versions v;
    Option* kept = addOption(v.to, L"kept", 0x1800);
    Option* fresh = addOption(v.to, L"fresh", 0x1801);
    fresh->setDefaultValues({7});
    kept->setDefaultValues({1});
    setReal(*addOption(v.from, L"kept", 0x1000), 4);
    Kiv::setLoader([&](const EcuIdentity& id) {
        return id.getVersionEntry().Strip(wxString::both) == L"2.0" ? v.to.kiv : orvo::RefCountedGuardedPtr<Kiv>();
    });
    const auto converted = v.converter.convertForIdentity(EcuIdentity(L"SPRINT", L"2.0"), *v.from.calibration);
    ASSERT_TRUE(converted);
    EXPECT_EQ(v.to.kiv->getCalibration(), converted.get());
    EXPECT_EQ(real(*kept), 4);
    EXPECT_EQ(real(*fresh), 7);
    EXPECT_FALSE(v.converter.convertForIdentity(EcuIdentity(L"SPRINT", L"3.0"), *v.from.calibration));
    Kiv::setLoader({});
    v.to.bind();
}

} // namespace
