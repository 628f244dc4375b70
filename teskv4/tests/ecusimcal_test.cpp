#include "teskv4/ecusimcal.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_ecuidentity.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_region.h"

namespace {

using orvocom::EcuDataRef;
using Bytes = std::vector<std::uint8_t>;

orvo::RefCountedGuardedPtr<orvocom::Kiv> twoRegions(const char* name = "TESTECU1")
{
    orvo::RefCountedGuardedPtr<orvocom::Kiv> kiv(new orvocom::Kiv);
    kiv->setIdentity(orvocom::EcuIdentity(name, "1.02"));
    kiv->setEcuName(name);
    kiv->setEcuVersion("V1.02");
    for (std::uint32_t start : {0x1000u, 0x3000u})
    {
        orvocom::Region* r = kiv->createRegion();
        r->setStart(EcuDataRef{start, 1, 0});
        r->setChecksumLocation(EcuDataRef{start + 0x0FE, 2, 0});
        r->deriveLength();
        r->setKind(0);
    }
    return kiv;
}

Bytes read(EcuSimCal& cal, std::uint32_t address, std::uint32_t size)
{
    Bytes b(size);
    cal.readBytes(EcuDataRef{address, size, 0}, b.data(), nullptr);
    return b;
}

TEST(EcuSimCal, ABurstOfWritesIsAnnouncedInOneFlush)
{
    auto kiv = twoRegions();
    EcuSimCal cal;
    cal.bindDefinition(kiv.get());
    std::vector<orvocom::ICalibration::Changes> inRegions;
    std::vector<orvocom::ICalibration::Changes> outside;
    cal.regionChanges.connect([&](const orvocom::ICalibration::Changes& c) { inRegions.push_back(c); });
    cal.otherChanges.connect([&](const orvocom::ICalibration::Changes& c) { outside.push_back(c); });

    const std::uint8_t bytes[2] = {0x12, 0x34};
    std::thread writer([&] {
        cal.writeBytes(EcuDataRef{0x1010, 2, 0}, bytes, orvocom::KeepState, true);
        // The same bytes again: stored as they were, still reported.
        cal.writeBytes(EcuDataRef{0x1010, 2, 0}, bytes, orvocom::KeepState, true);
        cal.writeBytes(EcuDataRef{0x0020, 2, 0}, bytes, orvocom::KeepState, true);
    });
    writer.join();
    EXPECT_TRUE(cal.hasChanged());
    // What the GUI thread runs for the one posted notification.
    cal.flushChanges();
    cal.flushChanges();
    ASSERT_EQ(1u, inRegions.size());
    EXPECT_EQ(2u, inRegions[0].size());
    ASSERT_EQ(1u, outside.size());
    EXPECT_EQ((orvocom::ICalibration::Changes{EcuDataRef{0x0020, 2, 0}}), outside[0]);
    EXPECT_EQ((Bytes{0x12, 0x34}), read(cal, 0x1010, 2));
    EXPECT_TRUE(cal.takeChanged());
    EXPECT_FALSE(cal.hasChanged());
}

TEST(EcuSimCal, UnwrittenBytesReadAsZeroAndMasksKeepTheOtherBits)
{
    auto kiv = twoRegions();
    EcuSimCal cal;
    cal.bindDefinition(kiv.get());
    std::uint8_t state = 0;
    EXPECT_EQ(0u, cal.readRaw(EcuDataRef{0x9000, 2, 0}, &state).payload());
    EXPECT_NE(0, state & orvocom::StateUnknown);
    EXPECT_FALSE(cal.wasWritten(0x9000));

    // A write across a page boundary lands on both pages.
    const Bytes across{1, 2, 3, 4};
    cal.writeBytes(EcuDataRef{0x1FFE, 4, 0}, across.data(), orvocom::KeepState, false);
    EXPECT_EQ(across, read(cal, 0x1FFE, 4));
    EXPECT_TRUE(cal.wasWritten(0x2001));

    cal.writeRawMasked(EcuDataRef{0x1FFE, 1, 0}, orvocom::EcuRaw(0xF5, 1), orvocom::EcuRaw(0x0F, 1), 0, false);
    EXPECT_EQ(0x05, read(cal, 0x1FFE, 1)[0]);
    const Bytes high{0xA0};
    cal.writeBytes(EcuDataRef{0x1FFE, 1, 0}, high.data(), orvocom::KeepState, false);
    cal.writeRawMasked(EcuDataRef{0x1FFE, 1, 0}, orvocom::EcuRaw(0x07, 1), orvocom::EcuRaw(0x0F, 1), 0, false);
    EXPECT_EQ(0xA7, read(cal, 0x1FFE, 1)[0]);

    EXPECT_THROW(cal.getCalDataHash(), std::runtime_error);
    cal.erase();
    EXPECT_EQ((Bytes{0, 0, 0, 0}), read(cal, 0x1FFE, 4));
}

TEST(EcuSimCal, ChecksumUpdateRewritesOnlyTheStaleRegion)
{
    auto kiv = twoRegions();
    EcuSimCal cal;
    cal.bindDefinition(kiv.get());
    cal.fixChecksums();
    const Bytes second = read(cal, 0x30FE, 2);
    const Bytes data{9, 8, 7};
    cal.writeBytes(EcuDataRef{0x1000, 3, 0}, data.data(), orvocom::KeepState, false);
    cal.fixChecksums();
    std::int64_t computed = -1;
    ASSERT_TRUE(cal.computeChecksum(0, computed));
    const Bytes first = read(cal, 0x10FE, 2);
    EXPECT_EQ(std::uint64_t(computed) & 0xFFFF, (std::uint64_t(first[0]) << 8 | first[1]));
    EXPECT_EQ(second, read(cal, 0x30FE, 2));
    EXPECT_FALSE(cal.computeChecksum(7, computed));
    EXPECT_EQ(-1, computed);
}

TEST(EcuSimCal, CopiesOnlyFromACalibrationOfTheSameDefinition)
{
    auto kiv = twoRegions();
    EcuSimCal cal;
    cal.bindDefinition(kiv.get());
    const Bytes mine{0x11};
    cal.writeBytes(EcuDataRef{0x1000, 1, 0}, mine.data(), orvocom::KeepState, false);

    auto other = twoRegions("OTHERECU");
    auto foreign = orvocom::Calibration::create(other.get());
    const Bytes theirs{0x77};
    foreign->writeBytes(EcuDataRef{0x1000, 1, 0}, theirs.data(), 0, false);
    EXPECT_FALSE(cal.copyFrom(*foreign));
    EXPECT_EQ(mine, read(cal, 0x1000, 1));

    auto same = orvocom::Calibration::create(kiv.get());
    same->writeBytes(EcuDataRef{0x1000, 1, 0}, theirs.data(), 0, false);
    same->writeBytes(EcuDataRef{0x30FF, 1, 0}, theirs.data(), 0, false);
    EXPECT_TRUE(cal.copyFrom(*same));
    EXPECT_EQ(theirs, read(cal, 0x1000, 1));
    EXPECT_EQ(theirs, read(cal, 0x30FF, 1)) << "up to the end of the checksum";

    // And back into a calibration, as the simulator saves it.
    auto saved = orvocom::Calibration::create(kiv.get());
    ASSERT_TRUE(saved->copyFromCompatible(cal));
    Bytes b(1);
    saved->readBytes(EcuDataRef{0x1000, 1, 0}, b.data(), nullptr);
    EXPECT_EQ(theirs, b);
}

TEST(EcuSimCal, ObjectValuesGoThroughTheirBitField)
{
    auto kiv = twoRegions();
    orvocom::Parameter* p = kiv->createParameter();
    p->KivItem::setName(L"flags");
    p->setDataRef(EcuDataRef{0x0040, 1, 0});
    p->setMask(0xF0);
    orvocom::Parameter* none = kiv->createParameter();
    none->KivItem::setName(L"nowhere");
    EcuSimCal cal;
    cal.bindDefinition(kiv.get());
    const Bytes low{0x0C};
    cal.writeBytes(EcuDataRef{0x0040, 1, 0}, low.data(), orvocom::KeepState, false);
    // The value keeps its place in the byte (the definition's bit shift would move it).
    cal.writeObject(p, orvocom::Var(0x30, orvocom::Var::UInt8));
    EXPECT_EQ(0x3C, read(cal, 0x0040, 1)[0]);
    EXPECT_EQ(0x30, cal.readObject(p).toInt64());
    EXPECT_EQ(0, cal.readObject(none).toInt64());
    cal.writeObject(none, orvocom::Var(1, orvocom::Var::UInt8));
    EXPECT_EQ(0, cal.readObject(none).toInt64());
}

} // namespace
