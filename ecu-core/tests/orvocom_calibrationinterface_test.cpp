#include "orvo/orvo_exception.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_nullcalibration.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_stringpairlist.h"
#include "orvocom_test_calibrated.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using orvocom::EcuDataRef;
using orvocom::EcuRaw;
using orvocom::Var;

TEST(NullCalibration, AnswersNothingAndRefusesSettings)
{
    orvo::RefCountedGuardedPtr<orvocom::NullCalibration> cal(new orvocom::NullCalibration);
    std::uint8_t state = 0;
    const EcuRaw r = cal->readRaw(EcuDataRef{0x10, 2, 0}, &state);
    EXPECT_EQ(r.length(), 0);
    EXPECT_EQ(state, 7);
    std::uint8_t bytes[3] = {1, 2, 3}, states[3] = {4, 5, 6};
    EXPECT_TRUE(cal->readBytes(EcuDataRef{0, 3, 0}, bytes, states));
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(states[0], 0);
    EXPECT_TRUE(cal->checksumsValid());
    EXPECT_FALSE(cal->writeBytes(EcuDataRef{0, 3, 0}, bytes, 0, false));
    EXPECT_FALSE(cal->setNotes(L"n"));
    orvocom::ICalibration::Messages messages;
    EXPECT_EQ(cal->save(L"/tmp/x.cal", messages), 10);
    EXPECT_EQ(cal->changeCounter(), 1);
    EXPECT_THROW(cal->setValueForKey(L"k", orvo::Variant(1)), orvo::Exception);
    EXPECT_THROW(cal->valueForKey(L"k", orvo::Variant()), orvo::Exception);
    EXPECT_THROW(cal->clearValueForKey(L"k"), orvo::Exception);

    // An object reading through it gets no value, and status 7.
    const orvocom::Parameter p(nullptr, L"p", EcuDataRef{0x10, 1, 0});
    std::int32_t status = 0;
    EXPECT_EQ(p.readRaw(orvocom::Axes::empty(), &status, cal.get()).type, Var::Undefined);
    EXPECT_EQ(status, 7);

    orvo::GuardedPtr<orvocom::NullCalibration> watch(cal.get());
    cal.reset();
    EXPECT_FALSE(watch.isAlive());
}

TEST(ICalibration, MaskedWritesByteVectorsAndTheWriteHook)
{
    orvocom::test::Calibrated c;
    orvocom::Calibration& cal = *c.calibration;
    c.poke(0x1000, {0xA5});
    EXPECT_TRUE(cal.writeRawMasked(EcuDataRef{0x1000, 1, 0}, EcuRaw(0x3C, 1), EcuRaw(0x0F, 1), 2, true));
    EXPECT_EQ(c.peek(0x1000, 1), std::vector<std::uint8_t>{0xAC});
    // The value's own length bounds the write, whatever the range says.
    EXPECT_TRUE(cal.writeRawMasked(EcuDataRef{0x1001, 8, 0}, EcuRaw(0x1122, 2), EcuRaw(), 2, true));
    EXPECT_EQ(c.peek(0x1001, 3), (std::vector<std::uint8_t>{0x22, 0x11, 0}));

    EXPECT_FALSE(cal.writeByteVector(EcuDataRef{0x1000, 4, 0}, {}, 2, true));
    EXPECT_TRUE(cal.writeByteVector(EcuDataRef{0x1000, 1, 0}, {1, 2, 3}, 2, true));
    std::vector<std::uint8_t> read;
    cal.readByteVector(EcuDataRef{0x1000, 3, 0}, read);
    EXPECT_EQ(read, (std::vector<std::uint8_t>{1, 2, 3}));

    auto* p = c.add(std::make_unique<orvocom::Parameter>(nullptr, L"p", EcuDataRef{0x1010, 2, 0}));
    int calls = 0;
    cal.setValueWriteHook([&](const orvocom::MetaObject& object, const Var& value, const orvocom::Axes&) {
        ++calls;
        orvocom::ICalibration::HookResult r;
        r.handled = value.payload == 0xDEAD;
        r.result = true;
        r.value = Var(value.payload + 1, value.type);
        EXPECT_EQ(&object, p);
        return r;
    });
    EXPECT_TRUE(p->writeRaw(Var(0x0100, Var::UInt16)));
    EXPECT_EQ(c.peek(0x1010, 2), (std::vector<std::uint8_t>{0x01, 0x01}));
    EXPECT_TRUE(p->writeRaw(Var(0xDEAD, Var::UInt16))); // handled by the hook: nothing written
    EXPECT_EQ(c.peek(0x1010, 2), (std::vector<std::uint8_t>{0x01, 0x01}));
    EXPECT_EQ(calls, 2);
    cal.setValueWriteHook(nullptr);
    EXPECT_EQ(cal.readValue(*p, orvocom::Axes::empty(), nullptr).payload, 0x0101u);
}

TEST(ICalibration, AnnouncementsCountAndCopiesKeepTheirReceivers)
{
    orvocom::test::Calibrated c;
    orvocom::Calibration& cal = *c.calibration;
    std::vector<std::size_t> heard;
    cal.changes.connect([&](const orvocom::ICalibration::Changes& list) { heard.push_back(list.size()); });
    const std::int32_t before = cal.changeCounter();
    cal.announceChanges({});
    cal.announceChanges({EcuDataRef{0x1000, 1, 0}});
    EXPECT_EQ(cal.changeCounter(), before + 2);
    EXPECT_EQ(heard, (std::vector<std::size_t>{0, 1}));

    std::unique_ptr<orvocom::Calibration> copy(cal.clone());
    copy->writeBytes(EcuDataRef{0x1000, 1, 0}, std::vector<std::uint8_t>{7}.data(), 2);
    EXPECT_EQ(heard.size(), 3u);
    EXPECT_EQ(copy->changeCounter(), before + 3);
    EXPECT_EQ(cal.changeCounter(), before + 2);
}

TEST(StringPairList, SetsRemovesLooksUpAndGrows)
{
    orvocom::StringPairList list;
    list.set(L"a", L"1");
    list.set(L"b", L"2");
    list.set(L"a", L"3");
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.keyAt(0), L"a");
    EXPECT_EQ(list.valueAt(0), L"3");
    EXPECT_EQ(list.valueAt(2), L"");
    EXPECT_EQ(list.valueAt(-1), L"");
    EXPECT_EQ(list.find(L"A"), L"");
    EXPECT_EQ(list.capacity(), 32);

    for (const wchar_t* k : {L"x", L"y", L"x", L"x"})
        list.set(k, L"v");
    list.set(L"c", L"c");
    orvocom::StringPairList copy = list;
    copy.remove(L"x");
    EXPECT_EQ(copy.count(), 4);
    EXPECT_EQ(copy.keyAt(3), L"c");
    EXPECT_EQ(list.count(), 5);

    // Twice the count, rounded to the multiple of 32 above it: 33 items take 96.
    orvocom::StringPairList big;
    for (int i = 0; i < 32; ++i)
        big.set(orvo::IntToString(i), L"");
    EXPECT_EQ(big.capacity(), 32);
    big.set(L"33rd", L"");
    EXPECT_EQ(big.capacity(), 96);
    EXPECT_EQ(big.keyAt(31), L"31");
    big.clear();
    EXPECT_EQ(big.capacity(), 0);
    EXPECT_EQ(big.count(), 0);
}

} // namespace
