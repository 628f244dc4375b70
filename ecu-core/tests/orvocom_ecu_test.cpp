#include "orvocom/orvocom_ecu.h"

#include <gtest/gtest.h>

#include "orvo/orvo_commandhistory.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_datalistenertable.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_region.h"

namespace {

using namespace orvocom;
using Bytes = std::vector<std::uint8_t>;

struct EcuFixture : ::testing::Test
{
    EcuFixture()
    {
        Region* region = kiv->createRegion();
        region->setStart(EcuDataRef{0x0100, 1, 0});
        region->setLength(0x100);
        region->setStored(true);
        calibration = Calibration::create(kiv.get());
        ecu->setCalibration(calibration.get());
        ecu->setCommandHistory(&history);
    }

    Bytes read(const EcuDataRef& range, Bytes* states = nullptr)
    {
        Bytes bytes(range.size), st(range.size);
        EXPECT_TRUE(ecu->readBytes(range, bytes.data(), st.data()));
        if (states)
            *states = st;
        return bytes;
    }

    orvo::RefCountedGuardedPtr<Kiv> kiv{new Kiv};
    orvo::RefCountedGuardedPtr<Calibration> calibration;
    orvo::RefCountedGuardedPtr<Ecu> ecu{new Ecu};
    orvo::CommandHistory history;
};

TEST(CurrentEcu, SerialNumberIsTheBigEndianNumberOfTheFirstFourBytes)
{
    const struct
    {
        Bytes bytes;
        const char* text;
    } cases[] = {
        {{0x00, 0x00, 0x30, 0x39}, "12345"},
        {{0x00, 0x00, 0x30, 0x39, 0xFF}, "12345"},
        {{0xFF, 0xFF, 0xFF, 0xFF}, "4294967295"},
        {{0x01}, "1"},
        {{}, "0"},
    };
    orvo::RefCountedGuardedPtr<Ecu> ecu(new Ecu);
    int notices = 0;
    ecu->serialNumberRead.connect([&] { ++notices; });
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        ecu->setSerialBytes(c.bytes);
        EXPECT_EQ(orvo::String(c.text), ecu->getSerialNumber());
    }
    EXPECT_EQ(5, notices);
}

TEST(CurrentEcu, WithoutCalibrationIsNullSafeAndSettingsThrow)
{
    orvo::RefCountedGuardedPtr<Ecu> ecu(new Ecu);
    std::uint8_t byte = 0;
    EXPECT_FALSE(ecu->readBytes(EcuDataRef{0x100, 1, 0}, &byte, nullptr));
    EXPECT_FALSE(ecu->writeBytes(EcuDataRef{0x100, 1, 0}, &byte, 0, true)) << "no definition";
    EXPECT_TRUE(ecu->writeBytes(EcuDataRef{0x100, 0, 0}, &byte, 0, true)) << "an empty range is done";
    EXPECT_EQ(orvo::String("Current ECU"), ecu->getName());
    EXPECT_THROW(ecu->setValueForKey("k", orvo::Variant()), orvo::Exception);
    EXPECT_THROW(ecu->valueForKey("k", orvo::Variant()), orvo::Exception);
    EXPECT_THROW(ecu->clearValueForKey("k"), orvo::Exception);
    EXPECT_THROW(ecu->createDefaultCalibration(), NullKivException);
    EXPECT_EQ(0u, ecu->secure());
    EXPECT_EQ(0u, ecu->readStatusRange());
    EXPECT_FALSE(ecu->hasPassword());
    EXPECT_EQ(-1, ecu->getPortKind());
    EXPECT_THROW(ecu->identify(), orvo::InternalException);
    try {
        ecu->setCurrentBaudRate(115200);
        ADD_FAILURE() << "a rate set without an engine";
    } catch (const orvo::InternalException& e) {
        EXPECT_EQ(orvo::String("Comms protocol layer not created"), e.message());
    }
}

TEST_F(EcuFixture, OfflineWriteChangesTheWorkingCopyRecordsUndoAndSendsNothing)
{
    calibration->setName("named");
    EXPECT_EQ(orvo::String("Current ECU"), ecu->getName());
    const EcuDataRef range{0x0110, 2, 0};
    Bytes oldStates;
    const Bytes before = read(range, &oldStates);

    const std::uint8_t first[] = {0x12, 0x34};
    const std::uint8_t second[] = {0x56, 0x78};
    ASSERT_TRUE(ecu->writeBytes(range, first, 5, true));
    ASSERT_TRUE(ecu->writeBytes(range, second, 9, true));
    EXPECT_EQ((Bytes{0x56, 0x78}), read(range));
    EXPECT_TRUE(ecu->isWriteCacheEmpty()) << "nothing goes to an ECU that is not connected";

    Bytes states;
    history.undo();
    EXPECT_EQ((Bytes{0x12, 0x34}), read(range, &states));
    EXPECT_EQ((Bytes{5, 5}), states);
    history.undo();
    EXPECT_EQ(before, read(range, &states));
    EXPECT_EQ(oldStates, states);
    history.redo();
    history.redo();
    EXPECT_EQ((Bytes{0x56, 0x78}), read(range, &states));
    EXPECT_EQ((Bytes{9, 9}), states);
}

TEST_F(EcuFixture, UndoOfAMergedEntryRestoresBytesAndStatesOfBeforeTheFirstEdit)
{
    const EcuDataRef range{0x0118, 2, 0};
    Bytes oldStates;
    const Bytes before = read(range, &oldStates);
    const std::uint8_t first[] = {0x12, 0x34}, firstStates[] = {5, 5};
    const std::uint8_t second[] = {0x56, 0x78}, secondStates[] = {9, 9};
    auto* earlier = new Ecu::WriteRawCommand(ecu.get(), range, first, firstStates, nullptr);
    ASSERT_TRUE(ecu->writeThrough(range, first, firstStates));
    Ecu::WriteRawCommand later(ecu.get(), range, second, secondStates, nullptr);
    ASSERT_TRUE(ecu->writeThrough(range, second, secondStates));
    ASSERT_TRUE(later.mergeWith(earlier));
    delete earlier;
    later.undo();
    Bytes states;
    EXPECT_EQ(before, read(range, &states));
    EXPECT_EQ(oldStates, states);
}

TEST_F(EcuFixture, RewritingTheSameBytesRecordsNoDifference)
{
    const EcuDataRef range{0x0120, 1, 0};
    Bytes states;
    const Bytes before = read(range, &states);
    ASSERT_TRUE(ecu->writeBytesWithStates(range, before.data(), states.data(), true));
    Ecu::WriteRawCommand probe(ecu.get(), range, before.data(), states.data(), nullptr);
    EXPECT_EQ((Bytes{0}), probe.dataDiff());
    EXPECT_EQ((Bytes{0}), probe.stateDiff());
}

TEST_F(EcuFixture, AdjacentWritesMergeIntoTheUnion)
{
    const std::uint8_t a[] = {1, 2};
    const std::uint8_t b[] = {3, 4};
    const Bytes before = read(EcuDataRef{0x0130, 4, 0});
    Bytes sa(2, 2), sb(2, 2);
    Ecu::WriteRawCommand later(ecu.get(), EcuDataRef{0x0132, 2, 0}, b, sb.data(), nullptr);
    Ecu::WriteRawCommand* earlier = new Ecu::WriteRawCommand(ecu.get(), EcuDataRef{0x0130, 2, 0}, a, sa.data(), nullptr);
    ASSERT_TRUE(later.mergeWith(earlier));
    delete earlier;
    EXPECT_EQ((EcuDataRef{0x0130, 4, 0}), later.range());
    Ecu::WriteRawCommand far(ecu.get(), EcuDataRef{0x0140, 1, 0}, a, sa.data(), nullptr);
    EXPECT_FALSE(far.mergeWith(&later));
    Ecu::WriteRawCommand otherSpace(ecu.get(), EcuDataRef{0x0134, 1, 1}, a, sa.data(), nullptr);
    EXPECT_FALSE(otherSpace.mergeWith(&later));
    EXPECT_EQ(4u, later.dataDiff().size());
    EXPECT_EQ(std::uint8_t(before[0] ^ 1), later.dataDiff()[0]);
    EXPECT_EQ(std::uint8_t(before[3] ^ 4), later.dataDiff()[3]);
}

TEST_F(EcuFixture, DescriptionNamesTheTimeAndUnspecifiedObject)
{
    Ecu::WriteRawCommand::setFixedTime(true);
    const std::uint8_t a[] = {1};
    const std::uint8_t s[] = {2};
    Ecu::WriteRawCommand command(ecu.get(), EcuDataRef{0x0150, 1, 0}, a, s, nullptr);
    orvo::String text;
    command.description(text);
    EXPECT_EQ(orvo::String("00:00:42.000: Modified \"Unspecified\""), text);
    Ecu::WriteRawCommand::setFixedTime(false);
    EXPECT_EQ(orvo::String("13:05:09.007"), Ecu::WriteRawCommand::timeText(((13 * 60 + 5) * 60 + 9) * 1000 + 7));
}

TEST_F(EcuFixture, BindingTheBoundCalibrationEmitsNothing)
{
    int notices = 0;
    // Disconnected before the count goes: the fixture's teardown changes the calibration.
    const auto changed = ecu->calibrationChanged.connect([&] { ++notices; });
    const auto aboutToChange = ecu->calibrationAboutToChange.connect([&] { ++notices; });
    ecu->setCalibration(calibration.get());
    ecu->setCalibration(ecu.get());
    EXPECT_EQ(0, notices);
    ecu->calibrationChanged.disconnect(changed);
    ecu->calibrationAboutToChange.disconnect(aboutToChange);
    EXPECT_FALSE(ecu->setKiv(kiv.get(), true)) << "already in use";
    EXPECT_EQ(calibration.get(), ecu->boundCalibration().get());
    EXPECT_EQ(0u, ecu->secure()) << "no secstat object";
    EXPECT_FALSE(ecu->hasPassword()) << "no security characters";
}

TEST_F(EcuFixture, ChangeBatchesOpenOneUndoMacro)
{
    ecu->openChangeBatch();
    EXPECT_EQ(1, ecu->changeDepth());
    EXPECT_TRUE(history.isMacroOpen());
    ecu->closeChangeBatch();
    EXPECT_EQ(0, ecu->changeDepth());
    EXPECT_FALSE(history.isMacroOpen());
}

} // namespace

namespace {

using namespace orvocom;

TEST(CurrentEcu, WatchedOptionsAndChannelCacheFollowTheDefinition)
{
    orvo::RefCountedGuardedPtr<Kiv> kiv(new Kiv);
    Region* region = kiv->createRegion();
    region->setStart(EcuDataRef{0x0100, 1, 0});
    region->setLength(0x100);
    region->setStored(true);
    Option* naming = kiv->createOption();
    naming->setDataRef({0x0110, 1, 0});
    naming->setNamesItems(true);
    Option* plain = kiv->createOption();
    plain->setDataRef({0x0111, 1, 0});
    Parameter* inside = kiv->createParameter();
    inside->setDataRef({0x0120, 1, 0});
    Parameter* elsewhere = kiv->createParameter();
    elsewhere->setDataRef({0x0300, 1, 0});
    orvo::RefCountedGuardedPtr<Calibration> calibration = Calibration::create(kiv.get());

    orvo::RefCountedGuardedPtr<Ecu> ecu(new Ecu);
    int watchedChanges = 0;
    ecu->watchedOptionsChanged.connect([&] { ++watchedChanges; });
    ecu->setCalibration(calibration.get());
    EXPECT_EQ((std::vector<Option*>{naming}), ecu->watchedOptions());
    watchedChanges = 0;

    const std::uint8_t one = 1;
    ASSERT_TRUE(ecu->writeBytes({0x0111, 1, 0}, &one, 7, false));
    EXPECT_EQ(0, watchedChanges) << "an option that names nothing";
    ASSERT_TRUE(ecu->writeBytes({0x0110, 1, 0}, &one, 7, false));
    EXPECT_EQ(1, watchedChanges);

    EXPECT_EQ((std::vector<Parameter*>{inside}), ecu->channelsOverlapping({0x011F, 2, 0}));
    EXPECT_TRUE(ecu->channelsOverlapping({0x0121, 4, 0}).empty());
    EXPECT_TRUE(ecu->channelsOverlapping({0x0120, 1, 1}).empty()) << "another address space";
    EXPECT_EQ((std::vector<Parameter*>{inside, elsewhere}), ecu->channelsOverlapping({0x0100, 0x300, 0}));

    // Live values reach the channels only while switched on.
    orvo::GuardedObject listener;
    DataListener l;
    l.receiver = &listener;
    l.function = [](orvo::GuardedObject&, const DataListenerSample&) {};
    l.range = {0x0120, 1, 0};
    ecu->comms().dataListeners().add(l);
    const std::uint8_t live[] = {42};
    ecu->comms().dataListeners().deliver({0x0120, 1, 0}, live, 0);
    EXPECT_FALSE(inside->hasHighestSeen());
    ecu->setLiveValuesEnabled(true);
    ecu->comms().dataListeners().deliver({0x0120, 1, 0}, live, 0);
    EXPECT_TRUE(inside->hasHighestSeen());
    EXPECT_FALSE(elsewhere->hasHighestSeen());

    ecu->setKiv(nullptr, true);
    EXPECT_TRUE(ecu->watchedOptions().empty());
    EXPECT_TRUE(ecu->channelsOverlapping({0x0100, 0x300, 0}).empty());
}

} // namespace
