#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_ecudefextension.h"
#include "orvocom/orvocom_logmap.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_userscalar.h"
#include "orvocom_test_calibrated.h"
#include "orvocom_test_definition.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using orvocom::Calibration;
using orvocom::EcuDataRef;
using orvocom::test::Calibrated;
using Changes = orvocom::ICalibration::Changes;

// Every list each signal carried, in order.
struct Recorder
{
    explicit Recorder(orvocom::ICalibration& cal)
    {
        cal.regionChanges.connect([this](const Changes& c) { region.push_back(c); });
        cal.otherChanges.connect([this](const Changes& c) { other.push_back(c); });
        cal.changes.connect([this](const Changes& c) { all.push_back(c); });
    }
    std::vector<Changes> region, other, all;
};

struct LockEnforced
{
    LockEnforced() { orvocom::setLockEnforcement(true); }
    ~LockEnforced() { orvocom::setLockEnforcement(false); }
};

TEST(Calibration, WritesNotifyOnlyWhatChangedAndStayInsideTheRegion)
{
    Calibrated c(0x1000, 0x100);
    Calibration& cal = *c.calibration;
    Recorder heard(cal);
    const std::int32_t counter = cal.changeCounter();

    const std::uint8_t abc[] = {1, 2, 3};
    EXPECT_TRUE(cal.writeBytes(EcuDataRef{0x1010, 3, 0}, abc, 5, false));
    ASSERT_EQ(heard.region.size(), 1u);
    EXPECT_EQ(heard.region[0], (Changes{{0x1010, 3, 0}}));
    EXPECT_EQ(heard.all.size(), 1u);
    EXPECT_EQ(cal.changeCounter(), counter + 1);
    const orvo::String hash = cal.getCalDataHash();

    // The same bytes and states again: no notice, the hash stays.
    EXPECT_TRUE(cal.writeBytes(EcuDataRef{0x1010, 3, 0}, abc, 5, false));
    EXPECT_EQ(heard.all.size(), 1u);
    EXPECT_EQ(cal.getCalDataHash(), hash);
    // A new state alone is a change.
    EXPECT_TRUE(cal.writeBytes(EcuDataRef{0x1010, 3, 0}, abc, 6, false));
    EXPECT_EQ(heard.all.size(), 2u);
    std::uint8_t state = 0;
    cal.readRaw(EcuDataRef{0x1010, 1, 0}, &state);
    EXPECT_EQ(state, 6);
    // 0x3F keeps the states.
    const std::uint8_t other[] = {9, 9, 9};
    cal.writeBytes(EcuDataRef{0x1010, 3, 0}, other, orvocom::KeepState, false);
    cal.readRaw(EcuDataRef{0x1010, 1, 0}, &state);
    EXPECT_EQ(state, 6);

    // Four bytes two before the region's end: two change, two are dropped.
    const std::uint8_t four[] = {0xA, 0xB, 0xC, 0xD};
    EXPECT_TRUE(cal.writeBytes(EcuDataRef{0x10FE, 4, 0}, four, 0, false));
    EXPECT_EQ(c.peek(0x10FE, 2), (std::vector<std::uint8_t>{0xA, 0xB}));
    EXPECT_EQ(cal.regionData(0).size(), 0x100u);
    // Reading across the end never reads outside the region's image.
    EXPECT_EQ(cal.readRaw(EcuDataRef{0x10FE, 4, 0}, nullptr).payload(), 0x0B0Au);
}

TEST(Calibration, LockedBytesAreSkippedWhileLocksAreEnforced)
{
    Calibrated c;
    Calibration& cal = *c.calibration;
    const std::uint8_t zeros[] = {0, 0, 0};
    const std::uint8_t states[] = {0, orvocom::StateLocked, 0};
    cal.writeBytesWithStates(EcuDataRef{0x1000, 3, 0}, zeros, states, false);
    Recorder heard(cal);
    LockEnforced locks;
    const std::uint8_t ones[] = {1, 1, 1};
    EXPECT_TRUE(cal.writeBytes(EcuDataRef{0x1000, 3, 0}, ones, 0, false));
    EXPECT_EQ(c.peek(0x1000, 3), (std::vector<std::uint8_t>{1, 0, 1}));
    ASSERT_EQ(heard.region.size(), 1u);
    EXPECT_EQ(heard.region[0], (Changes{{0x1000, 3, 0}}));
}

TEST(Calibration, BatchesHoldNoticesUntilTheOutermostCloses)
{
    Calibrated c;
    Calibration& cal = *c.calibration;
    Recorder heard(cal);
    const std::int32_t counter = cal.changeCounter();
    const std::uint8_t b[] = {1};
    cal.openChangeBatch();
    cal.openChangeBatch();
    cal.writeBytes(EcuDataRef{0x1004, 1, 0}, b, 0, false);
    cal.closeChangeBatch();
    cal.writeBytes(EcuDataRef{0x1000, 1, 0}, b, 0, false);
    cal.writeBytes(EcuDataRef{0x5000, 1, 0}, b, 0, false); // outside every region
    EXPECT_TRUE(heard.all.empty());
    cal.closeChangeBatch();
    ASSERT_EQ(heard.region.size(), 1u);
    EXPECT_EQ(heard.region[0], (Changes{{0x1004, 1, 0}, {0x1000, 1, 0}}));
    ASSERT_EQ(heard.other.size(), 1u);
    EXPECT_EQ(heard.other[0], (Changes{{0x5000, 1, 0}}));
    EXPECT_EQ(heard.all.size(), 2u);
    EXPECT_EQ(cal.changeCounter(), counter + 1);
    cal.closeChangeBatch(); // one too many closes nothing

    // States filled are announced at once, also inside a batch.
    cal.openChangeBatch();
    cal.fillStates(0);
    EXPECT_EQ(heard.region.size(), 2u);
    cal.closeChangeBatch();

    // A receiver that writes is told in the next flush.
    bool wrote = false;
    cal.regionChanges.connect([&](const Changes&) {
        if (!wrote) {
            wrote = true;
            cal.writeBytes(EcuDataRef{0x1008, 1, 0}, b, 0, false);
        }
    });
    cal.writeBytes(EcuDataRef{0x1009, 1, 0}, b, 0, false);
    ASSERT_EQ(heard.region.size(), 4u);
    EXPECT_EQ(heard.region[3], (Changes{{0x1008, 1, 0}}));
}

TEST(Calibration, BytesOutsideTheRegionsLiveInTheSparseStore)
{
    Calibrated c;
    Calibration& cal = *c.calibration;
    std::uint8_t state = 0;
    EXPECT_EQ(cal.readRaw(EcuDataRef{0x7000, 2, 0}, &state).payload(), 0u);
    EXPECT_EQ(state, orvocom::StateUnknown);

    std::uint8_t states[2] = {0x40 | 0x05, 0x40 | 0x05};
    const std::uint8_t marked[2] = {0, 0};
    cal.writeBytesWithStates(EcuDataRef{0x7000, 2, 0}, marked, states, false);
    const std::uint8_t bytes[2] = {0x12, 0x34};
    EXPECT_TRUE(cal.writeBytes(EcuDataRef{0x7000, 2, 0}, bytes, orvocom::KeepState, false));
    std::uint8_t back[2] = {};
    EXPECT_TRUE(cal.readBytes(EcuDataRef{0x7000, 2, 0}, back, states));
    EXPECT_EQ(back[1], 0x34);
    EXPECT_EQ(states[0], 0x05); // known now, the marks kept
    cal.readRaw(EcuDataRef{0x7000, 2, 0}, &state);
    EXPECT_EQ(state, 0);
    // Across a page boundary and in another address space.
    const std::uint8_t spanning[3] = {7, 8, 9};
    cal.writeBytes(EcuDataRef{0x7FFF, 3, 1}, spanning, 0, false);
    EXPECT_EQ(cal.readRaw(EcuDataRef{0x7FFF, 3, 1}, nullptr).payload(), 0x090807u);
    EXPECT_EQ(cal.readRaw(EcuDataRef{0x7FFF, 3, 0}, nullptr).payload(), 0u);

    // A region that calibrations do not store refuses writes unless its memory may be written.
    auto* flash = c.kiv->createRegion();
    flash->setStart(EcuDataRef{0x9000, 1, 0});
    flash->setChecksumLocation(EcuDataRef{0x90FE, 2, 0});
    flash->deriveLength();
    flash->setStored(false);
    orvo::RefCountedGuardedPtr<Calibration> second = Calibration::create(c.kiv.get());
    EXPECT_TRUE(second->regionData(1).empty());
    EXPECT_FALSE(second->writeBytes(EcuDataRef{0x9000, 2, 0}, bytes, 0, false));
    EXPECT_FALSE(second->readBytes(EcuDataRef{0x9000, 2, 0}, back, nullptr));
    flash->setMemoryType(8);
    EXPECT_TRUE(second->writeBytes(EcuDataRef{0x9000, 2, 0}, bytes, 0, false));
    EXPECT_EQ(second->readRaw(EcuDataRef{0x9000, 2, 0}, nullptr).payload(), 0x3412u);
}

TEST(Calibration, DigestCopiesAndComparisons)
{
    Calibrated c(0x1000, 3);
    Calibration& cal = *c.calibration;
    c.poke(0x1000, {'a', 'b', 'c'});
    EXPECT_EQ(cal.getCalDataHash(), L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    std::unique_ptr<Calibration> copy(cal.clone());
    EXPECT_NE(copy->getKiv(), cal.getKiv());
    EXPECT_EQ(copy->getKiv()->getCalibration(), copy.get());
    EXPECT_TRUE(copy->hasSameData(cal));
    copy->writeBytes(EcuDataRef{0x1000, 1, 0}, std::vector<std::uint8_t>{'x'}.data(), 0);
    EXPECT_FALSE(copy->hasSameData(cal));
    EXPECT_EQ(cal.readRaw(EcuDataRef{0x1000, 1, 0}, nullptr).payload(), std::uint64_t('a'));

    orvo::RefCountedGuardedPtr<Calibration> fresh = Calibration::create(c.kiv.get());
    EXPECT_TRUE(fresh->copyFromCompatible(*copy));
    EXPECT_EQ(fresh->readRaw(EcuDataRef{0x1000, 3, 0}, nullptr).payload(), 0x6362'78u);

    // Another definition version is not compatible.
    orvo::RefCountedGuardedPtr<orvocom::Kiv> other(new orvocom::Kiv(*c.kiv));
    other->setIdentity(orvocom::EcuIdentity(L"M1", L"9.99"));
    orvo::RefCountedGuardedPtr<Calibration> foreign = Calibration::create(other.get());
    EXPECT_FALSE(foreign->copyFromCompatible(cal));

    orvo::RefCountedGuardedPtr<Calibration> viaInterface = Calibration::createFrom(cal);
    EXPECT_TRUE(viaInterface->hasSameData(cal));
}

TEST(Calibration, PropertiesNotesSettingsAndSystemConstants)
{
    Calibrated c;
    c.kiv->metaEntries() = {{L"SYSTEM_CONSTANTS", L"Cylinders", L"6"}};
    orvo::RefCountedGuardedPtr<Calibration> cal = Calibration::create(c.kiv.get());
    Recorder heard(*cal);
    int notes = 0;
    cal->notesChanged.connect([&](orvocom::ICalibration*) { ++notes; });

    cal->setProperty(L"k", L"v");
    cal->setProperty(L"k", L"v");
    EXPECT_EQ(heard.region.size(), 1u);
    EXPECT_TRUE(heard.region[0].empty());
    cal->removeProperty(L"none");
    cal->removeProperty(L"k");
    cal->clearProperties();
    EXPECT_EQ(heard.region.size(), 2u);
    cal->setFileText(L"t");
    EXPECT_EQ(heard.region.size(), 3u);

    EXPECT_TRUE(cal->setNotes(L"n"));
    EXPECT_TRUE(cal->setNotes(L"n"));
    EXPECT_EQ(notes, 1);

    ASSERT_NE(cal->findSystemConstant(L"Cylinders"), nullptr);
    EXPECT_EQ(*cal->findSystemConstant(L"Cylinders"), L"6");
    EXPECT_TRUE(cal->setValueForKey(L"a", orvo::Variant(1)));
    EXPECT_FALSE(cal->setValueForKey(L"a", orvo::Variant(1)));
    EXPECT_EQ(cal->valueForKey(L"a", orvo::Variant()).toInt(), 1);
    EXPECT_TRUE(cal->setValueForKey(L"a", orvo::Variant()));
    EXPECT_TRUE(cal->valueForKey(L"a", orvo::Variant(7)).toInt() == 7);
    EXPECT_EQ(notes, 3);

    // Extension documents add constants of their own and reset the pin kinds.
    int pinouts = 0;
    cal->pinoutChanged.connect([&] { ++pinouts; });
    auto source = orvocom::ExtensionFileSource::fromText(
        L"x.orvoedx", R"({"system_constants": [{"id": "Cylinders", "value": "8"}]})");
    cal->setExtensionSources({source});
    EXPECT_EQ(pinouts, 1);
    EXPECT_EQ(*cal->findSystemConstant(L"Cylinders"), L"8");
    cal->setExtensionSources({orvocom::ExtensionFileSource::fromText(L"bad.orvoedx", "{")});
    EXPECT_EQ(*cal->findSystemConstant(L"Cylinders"), L"6"); // a broken document adds nothing
}

TEST(Calibration, UserScalarSetupsAndReadObservers)
{
    Calibrated c;
    auto* scalar = static_cast<orvocom::UserScalar*>(c.kiv->addItem(std::make_unique<orvocom::UserScalar>(nullptr, L"u")));
    scalar->setActive(false);
    orvo::RefCountedGuardedPtr<Calibration> cal = Calibration::create(c.kiv.get());
    ASSERT_EQ(cal->userScalarSetups().size(), 1u);
    cal->userScalarSetups()[0].unitsText = L"length:mm";
    cal->userScalarSetups()[0].fixedScalar = orvocom::Var::fromDouble(2.0);
    const std::int32_t counter = c.kiv->changeCounter();
    cal->applyUserScalars();
    EXPECT_TRUE(scalar->isActive());
    EXPECT_EQ(scalar->getUnits().unit, L"mm");
    EXPECT_GT(c.kiv->changeCounter(), counter);

    struct Observer : orvocom::CalibrationReadObserver
    {
        void calibrationRead(const EcuDataRef& range, bool inRegion) override { seen.emplace_back(range.address, inRegion); }
        std::vector<std::pair<std::uint32_t, bool>> seen;
    } observer;
    cal->addReadObserver(&observer);
    cal->addReadObserver(&observer);
    cal->readRaw(EcuDataRef{0x1000, 1, 0}, nullptr);
    cal->readRaw(EcuDataRef{0x8000, 1, 0}, nullptr);
    cal->removeReadObserver(&observer);
    cal->readRaw(EcuDataRef{0x1000, 1, 0}, nullptr);
    EXPECT_EQ(observer.seen, (std::vector<std::pair<std::uint32_t, bool>>{{0x1000, true}, {0x8000, false}}));
}

TEST(Calibration, LogMapCellsOverTheBaseMapsGrid)
{
    Calibrated c;
    auto base = std::make_unique<orvocom::test::GridMap>(nullptr, L"Fuel", EcuDataRef{0x1000, 2, 0});
    base->setShape({3, 4});
    c.kiv->addItem(std::move(base));
    auto* logMap = static_cast<orvocom::LogMap*>(c.kiv->addItem(std::make_unique<orvocom::LogMap>(nullptr, L"Lambda")));
    logMap->setMapBaseIndex(0);
    orvo::RefCountedGuardedPtr<Calibration> cal = Calibration::create(c.kiv.get());
    int told = 0;
    cal->logMapChanged.connect([&](const orvocom::LogMap*, int, int) { ++told; });

    EXPECT_TRUE(cal->setLogMapCell(logMap, 2, 3, 1.5f, 0.5f, 0));
    float value = 0, weight = 0;
    std::uint8_t state = 9;
    EXPECT_TRUE(cal->getLogMapCell(logMap, 2, 3, value, weight, &state));
    EXPECT_EQ(value, 1.5f);
    EXPECT_EQ(weight, 0.5f);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(told, 1);
    // The same value with 0x3F against a state of 0 is still told.
    EXPECT_TRUE(cal->setLogMapCell(logMap, 2, 3, 1.5f, 0.5f, orvocom::KeepState));
    EXPECT_EQ(told, 2);
    EXPECT_FALSE(cal->setLogMapCell(logMap, 3, 0, 1, 1, 0));
    EXPECT_FALSE(cal->getLogMapCell(logMap, 0, 4, value, weight, nullptr));

    EXPECT_TRUE(cal->setLogMapTarget(logMap, 1, 1, orvocom::Var(0x1234, orvocom::Var::UInt16)));
    orvocom::Var target;
    EXPECT_TRUE(cal->getLogMapTarget(logMap, 1, 1, target));
    EXPECT_EQ(target.payload, 0x1234u);
    EXPECT_EQ(target.type, orvocom::Var::Float); // the type a log map without channel has
    EXPECT_TRUE(cal->setLogMapModifier(logMap, 0, 0, 2.25f));
    EXPECT_TRUE(cal->getLogMapModifier(logMap, 0, 0, value));
    EXPECT_EQ(value, 2.25f);

    // Locked cells refuse writes while locks are enforced.
    cal->setLogMapCell(logMap, 0, 1, 0, 0, orvocom::StateLocked);
    {
        LockEnforced locks;
        EXPECT_FALSE(cal->setLogMapCell(logMap, 0, 1, 4, 4, 0));
    }
    cal->fillStates(3);
    cal->getLogMapCell(logMap, 2, 3, value, weight, &state);
    EXPECT_EQ(state, 3);

    orvocom::LogMap stranger(c.kiv.get(), L"stranger");
    stranger.setMapBaseIndex(-1); // no base map: no grid
    EXPECT_FALSE(cal->setLogMapCell(&stranger, 0, 0, 1, 1, 0));
    EXPECT_FALSE(cal->setLogMapCell(nullptr, 0, 0, 1, 1, 0));
}

} // namespace
