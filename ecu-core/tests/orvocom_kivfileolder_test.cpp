// The older definition file versions, V2.00 to V3.13: fixtures assembled by hand from the record
// layouts, read field by field, and written back by the writers of the versions that have one.

#include "orvocom/orvocom_kivfile.h"

#include "orvocom/orvocom_category.h"
#include "orvocom/orvocom_datastream.h"
#include "orvocom/orvocom_ecuregister.h"
#include "orvocom/orvocom_eculogbuffer.h"
#include "orvocom/orvocom_ecustring.h"
#include "orvocom/orvocom_enumeration.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_map.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_region.h"
#include "orvocom/orvocom_security.h"
#include "orvocom/orvocom_securitychar.h"
#include "orvocom/orvocom_table.h"
#include "orvocom/orvocom_userscalar.h"

#include "orvo/orvo_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace {

using orvocom::EcuDataRef;
using orvocom::Kiv;
using orvocom::KivArchive;

struct Bytes
{
    std::vector<std::uint8_t> b;
    Bytes& u8(std::uint32_t v)
    {
        b.push_back(std::uint8_t(v));
        return *this;
    }
    Bytes& i16(std::int32_t v) { return u8(std::uint32_t(v) & 0xFF).u8((std::uint32_t(v) >> 8) & 0xFF); }
    Bytes& i32(std::int64_t v) { return i16(std::int32_t(v & 0xFFFF)).i16(std::int32_t((v >> 16) & 0xFFFF)); }
    Bytes& f32(float v) { return i32(std::bit_cast<std::uint32_t>(v)); }
    Bytes& f64(double v)
    {
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
        return i32(std::int64_t(bits & 0xFFFFFFFFu)).i32(std::int64_t(bits >> 32));
    }
    Bytes& zeros(std::size_t n)
    {
        b.insert(b.end(), n, 0);
        return *this;
    }
    // Cut or padded with zero bytes to n.
    Bytes& fixed(const std::string& s, std::size_t n)
    {
        b.insert(b.end(), s.begin(), s.begin() + std::ptrdiff_t(std::min(s.size(), n)));
        return zeros(n > s.size() ? n - s.size() : 0);
    }
    Bytes& header(std::int32_t v)
    {
        char text[32];
        if (v == 0)
            std::snprintf(text, sizeof text, "ORVO INI File V2.00");
        else
            std::snprintf(text, sizeof text, "ORVO INI File V3.%02d", int(v - 1));
        std::string h(text);
        h.resize(64, ' ');
        b.insert(b.end(), h.begin(), h.end());
        return *this;
    }
    // The five 16-bit words of a communication code.
    Bytes& code(std::uint16_t address, bool twoBytes) { return i16(address >> 8).i16(address & 0xFF).i16(twoBytes ? 1 : 0).i16(1).i16(1); }
};

struct Scaled
{
    std::string name;
    std::string units;
    std::uint16_t address = 0;
    bool twoBytes = false;
    float multiplier = 1;
    bool tableFollows = false;
    double minimum = 0;
    double maximum = 255;
    std::int32_t userScalarInPrefix = -1;
};

// The scaled-object part: the 78-byte prefix before V3.09, the 124-byte padded record from it.
void scaled(Bytes& f, std::int32_t v, const Scaled& s)
{
    const std::size_t start = f.b.size();
    f.fixed(s.name, 20).fixed(s.units, 6).code(s.address, s.twoBytes).f32(s.multiplier).f32(0);
    f.u8(0).u8(0).u8(0).u8(0).i16(0).i32(0).i32(0).u8(s.tableFollows ? 1 : 0).f64(s.minimum).f64(s.maximum);
    if (v >= 10) {
        f.i16(s.userScalarInPrefix).u8(0).i16(-1).fixed("", 12).u8(0);
        f.zeros(124 - (f.b.size() - start));
    } else if (v >= 8) {
        f.i16(-1).u8(0);
    } else {
        f.zeros(3);
    }
}

// A conversion table of one interior point.
void conversionTable(Bytes& f)
{
    f.i16(1).i32(0).i32(255).i32(128).f32(0).f32(100).f32(40);
}

// One small definition in the layout of version code v (1 to 14): a region, a channel linked
// to the map "Fuel", an option with a conversion table, a table, the map, and from their first
// versions a string object, an enumeration, a data stream and the security codes.
std::vector<std::uint8_t> fixture(std::int32_t v)
{
    Bytes f;
    f.header(v).fixed("OLDECU  ", 8).fixed("2.10 ", 5);
    f.code(0x1234, true).code(0, false).code(0, false).code(0x8000, false).i16(64);
    if (v >= 2)
        f.code(0x10, false).code(0, false).code(0, false).code(0x20, false).i16(12);
    else
        f.code(0x10, false);
    if (v >= 11)
        f.u8(0);
    if (v >= 14)
        f.u8(0); // little-endian
    f.i16(1).i16(1).i16(1).i16(1).i16(1);
    if (v >= 6)
        f.i16(1);
    if (v >= 7)
        f.i16(1);
    if (v >= 10)
        f.i16(1);
    if (v >= 3)
        f.u8(1);
    if (v >= 4)
        f.u8(1);
    if (v >= 14)
        f.i16(0);
    f.i16(0x100).fixed("main", 20).code(0x4000, false).code(0, false).u8(3);
    if (v >= 9) {
        const std::size_t start = f.b.size();
        f.fixed("lambda", 20).fixed("AFR", 6).f32(14.7f).f32(0).u8(1).u8(1).u8(1);
        f.f64(1).f64(0).u8(1).i32(-1).f64(1).f64(0).u8(1).i32(-1).i32(-1);
        f.zeros(207 - (f.b.size() - start));
        conversionTable(f);
    } else if (v >= 6) {
        f.fixed("lambda", 20).fixed("AFR", 6).f32(14.7f).f32(0).u8(0).u8(1).u8(1);
        conversionTable(f);
    }
    if (v >= 10)
        f.i16(2).i16(0).i16(3).fixed("off", 3).i16(1).i16(2).fixed("on", 2);
    if (v >= 7) {
        if (v >= 10) {
            scaled(f, v, {"serial", "", 0x1400, false, 1, false, 0, 1, 6});
        } else {
            scaled(f, v, {"serial", "", 0x1400, false, 1, false, -2147483648.0, 2147483647.0});
            f.i16(6);
        }
    }
    scaled(f, v, {"rpm", "rpm", 0x1000, true, 2.0f, false, 0, 131070});
    f.i16(1);
    if (v == 6 || v == 7)
        f.i32(-1);
    if (v >= 13)
        f.u8(2);
    scaled(f, v, {"mode", "", 0x1100, false, 1, true, 40, 40});
    if (v == 6 || v == 7)
        f.i32(-1);
    conversionTable(f);
    scaled(f, v, {"curve", "ms", 0x1200, true, 4.0f, false, 0, 262140});
    f.i16(8).i16(0).f32(0).f32(500).i16(0);
    if (v == 6 || v == 7)
        f.i32(-1).i16(-1).zeros(2);
    else if (v >= 8)
        f.i16(-1);
    scaled(f, v, {"Fuel", "", 0x1300, false, 1, false, 0, 255});
    f.i32(4).i32(0).f32(0).f32(1000).i16(0);
    f.i32(3).i32(0).f32(10).f32(20).i16(0);
    f.i32(1).i32(2).i32(3).u8(5);
    if (v == 6 || v == 7)
        f.i32(-1).i32(0xFFFF).i32(0xFFFF);
    else if (v >= 8)
        f.i16(-1).i16(-1);
    if (v >= 4) {
        scaled(f, v, {"stream", "", 0x1500, true, 1, false, 0, 65535});
        f.i16(16);
    }
    if (v >= 9) {
        f.u8(1).code(0, false).code(0, false).code(0x200, false).code(0, false).code(0, false).code(0, false);
        f.u8(0);
    }
    return f.b;
}

// A V2.00 file: its 78-byte header block, two channels, an option, a map and a table.
std::vector<std::uint8_t> v2Fixture()
{
    Bytes f;
    f.header(0).fixed("V2ECU   ", 8).fixed("0.90 ", 5).zeros(7);
    f.i16(0x2000 | 0x0123).i16(0x7F05).i16(0).i16(0x0400); // registers 0, 1 (register code), 2, log buffer
    f.i16(0x0010).zeros(6);                                  // third record of the region
    f.i16(0x0040).i16(0x0800).zeros(20);                     // built-in string 2, region start
    f.i16(0x0050);                                           // built-in string 1
    f.u8(1).u8(1).i16(2).i16(1).i16(0x200);                  // maps, tables, channels, options, region length
    f.u8(0).u8(0x02).zeros(6);                               // channels name their maps
    const auto part = [&f](const std::string& name, std::uint16_t code, const std::string& units, std::int16_t m256,
                           std::int16_t offset, std::uint8_t flags) {
        f.fixed(name, 20).i16(code).fixed(units, 5).i16(m256).i16(offset).u8(1).u8(flags).u8(0xF0);
    };
    part("rpm", 0x2000 | 0x0100, "rpm", 512, 0, 0x00);
    f.u8(1).zeros(3);
    part("temp", 0x0102, "C", 128, -40, 0x01 | 0x02 | (1 << 3));
    f.u8(0).zeros(3);
    part("mode", 0x0103, "", 256, 0, 0);
    f.zeros(4);
    part("Fuel", 0x0200, "ms", 256, 0, 0);
    f.zeros(4).u8(16).i16(500).i16(250).zeros(25).i16(0).u8(12).i16(-20).i16(10).zeros(25).i16(1);
    f.u8(3).u8(7).u8(9).u8(0x02).zeros(5);
    part("curve", 0x0300, "", 256, 0, 0);
    f.zeros(4).u8(6).i16(0).i16(100).zeros(25).i16(1).zeros(6);
    return f.b;
}

std::unique_ptr<Kiv> load(const std::vector<std::uint8_t>& bytes, std::size_t* left = nullptr)
{
    KivArchive in;
    in.startMemoryRead(bytes);
    auto kiv = std::make_unique<Kiv>();
    kiv->serialize(in);
    if (left)
        *left = in.remaining();
    return kiv;
}

std::vector<std::uint8_t> save(const Kiv& kiv, std::int32_t version, std::vector<orvo::String>* warnings = nullptr)
{
    KivArchive ar;
    ar.startMemoryWrite(version);
    const_cast<Kiv&>(kiv).serialize(ar);
    if (warnings)
        *warnings = ar.warnings();
    return ar.content();
}

// The first offset at which two byte strings differ, or -1.
std::ptrdiff_t firstDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    const auto [i, j] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return i == a.end() && j == b.end() ? -1 : i - a.begin();
}

bool writable(std::int32_t v)
{
    return v == 7 || (v >= 10 && v <= 14);
}

TEST(KivFileOlder, EveryOlderVersionReadsFieldByField)
{
    for (std::int32_t v = 1; v <= 14; ++v) {
        SCOPED_TRACE(v);
        const std::vector<std::uint8_t> bytes = fixture(v);
        std::size_t left = 1;
        auto kiv = load(bytes, &left);
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(kiv->ecuName(), L"OLDECU  ");
        EXPECT_EQ(kiv->ecuVersion(), L"2.10 ");
        EXPECT_EQ(kiv->getRegister(0)->dataRef().address, 0x1234u);
        EXPECT_EQ(kiv->getRegister(0)->dataRef().size, 2u);
        EXPECT_EQ(kiv->getLogBuffer()->dataRef().address, 0x8000u);
        EXPECT_EQ(kiv->getLogBuffer()->length(), 64);
        EXPECT_EQ(kiv->getFixedString(orvocom::TitleId)->dataRef().address, 0x10u);
        EXPECT_EQ(kiv->getFixedString(orvocom::CalibrationNameId)->length(), v >= 2 ? 12 : 0);
        EXPECT_EQ(kiv->endianMode(), v >= 14 ? 1 : 2);
        EXPECT_EQ(kiv->hasChannelMapLinks(), v >= 3);

        ASSERT_EQ(kiv->regions().count(), 1);
        const auto* region = static_cast<const orvocom::Region*>(kiv->regions().at(0));
        EXPECT_EQ(region->getName(), L"main");
        EXPECT_EQ(region->length(), 0x100u);
        EXPECT_EQ(region->memoryType(), 3);
        EXPECT_TRUE(region->containsAddress(0x40FF));
        EXPECT_FALSE(region->containsAddress(0x4100));

        const orvocom::Parameter* rpm = kiv->findParameter(L"rpm");
        ASSERT_NE(rpm, nullptr);
        EXPECT_DOUBLE_EQ(rpm->getMultiplier().toDouble(), 2.0);
        EXPECT_EQ(rpm->dataRef().size, 2u);
        EXPECT_EQ(rpm->ownUnits().unit, L"rpm");
        EXPECT_EQ(rpm->userScalarIndex(), -1);
        EXPECT_EQ(rpm->linkedMapNumber(), 1);
        // Stored from V3.12; derived from the map's name by the readers of V3.06 to V3.11.
        EXPECT_EQ(rpm->linkedMapKind(), v >= 13 ? 2 : v >= 7 ? 1 : 0);

        const orvocom::Option* mode = kiv->findOption(L"mode");
        ASSERT_NE(mode, nullptr);
        ASSERT_NE(mode->getFunctionTable(), nullptr);
        EXPECT_DOUBLE_EQ(mode->rawToReal(orvocom::Var::fromInt32(128), {}).toDouble(), 40.0);

        const auto* curve = kiv->findTable(L"curve");
        ASSERT_NE(curve, nullptr);
        EXPECT_EQ(curve->axis().getPointCount(), 8);
        EXPECT_DOUBLE_EQ(curve->axis().getFixedStep().toDouble(), 500.0);
        const auto* fuel = kiv->findMap(L"Fuel");
        ASSERT_NE(fuel, nullptr);
        EXPECT_EQ(fuel->xAxis().getPointCount(), 4);
        EXPECT_EQ(fuel->yAxis().getPointCount(), 3);
        EXPECT_DOUBLE_EQ(fuel->yAxis().getFixedStart().toDouble(), 10.0);
        EXPECT_EQ(fuel->mapCode(), 5);
        EXPECT_EQ(fuel->words(), (std::array<std::int32_t, 3>{1, 2, 3}));

        ASSERT_EQ(kiv->table(orvocom::UserScalarId)->count(), v >= 6 ? 1 : 0);
        if (v >= 6) {
            const auto* lambda = static_cast<const orvocom::UserScalar*>(kiv->table(orvocom::UserScalarId)->at(0));
            EXPECT_EQ(lambda->getName(), L"lambda");
            EXPECT_EQ(lambda->units().unit, L"AFR");
            EXPECT_FLOAT_EQ(float(lambda->fixedScalar().toDouble()), 14.7f);
            EXPECT_TRUE(lambda->isActive());
            EXPECT_TRUE(lambda->fractional());
            ASSERT_NE(lambda->getFunctionTable(), nullptr);
            EXPECT_EQ(lambda->getFunctionTable()->entries.size(), 1u);
        }
        ASSERT_EQ(kiv->getDataStream() != nullptr, v >= 4);
        if (v >= 4)
            EXPECT_EQ(kiv->getDataStream()->entryCount(), 16);
        ASSERT_EQ(kiv->findString(L"serial") != nullptr, v >= 7);
        if (v >= 7) {
            EXPECT_EQ(kiv->findString(L"serial")->length(), 6);
            EXPECT_EQ(kiv->findString(L"serial")->dataRef().address, 0x1400u);
        }
        ASSERT_EQ(kiv->table(orvocom::EnumerationId)->count(), v >= 10 ? 1 : 0);
        if (v >= 10)
            EXPECT_EQ(kiv->getEnumeration(0)->getItem(1).text, L"on");
        EXPECT_EQ(kiv->security().securable, v >= 9);
        EXPECT_EQ(kiv->getSecurityChar(2)->dataRef().address, v >= 9 ? 0x200u : 0xFFFFFFFFu);

        if (writable(v)) {
            const std::vector<std::uint8_t> again = save(*kiv, v);
            EXPECT_EQ(firstDifference(again, bytes), -1) << again.size() << " bytes written, " << bytes.size() << " read";
        } else {
            // Every older version loads into what the newest writes and reads back.
            const std::vector<std::uint8_t> newest = save(*kiv, 31);
            EXPECT_EQ(save(*load(newest), 31), newest);
        }
    }
}

TEST(KivFileOlder, V2FilesReadTheirOwnLayout)
{
    const std::vector<std::uint8_t> bytes = v2Fixture();
    std::size_t left = 1;
    auto kiv = load(bytes, &left);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(kiv->ecuName(), L"V2ECU   ");
    EXPECT_EQ(kiv->ecuVersion(), L"0.90 ");
    EXPECT_EQ(kiv->getRegister(0)->dataRef().address, 0x123u);
    EXPECT_EQ(kiv->getRegister(0)->dataRef().size, 2u);
    EXPECT_EQ(kiv->getRegister(1)->dataRef().address, 0xFFFFFFFFu); // a register code
    EXPECT_EQ(kiv->getLogBuffer()->dataRef().address, 0x400u);
    EXPECT_EQ(kiv->getLogBuffer()->length(), 8);
    EXPECT_EQ(kiv->getFixedString(orvocom::TitleId)->dataRef().address, 0x50u);
    EXPECT_EQ(kiv->getFixedString(orvocom::CalibrationNameId)->dataRef().address, 0x40u);
    EXPECT_EQ(kiv->getFixedString(orvocom::CalibrationNameId)->length(), 8);
    EXPECT_TRUE(kiv->hasChannelMapLinks());
    ASSERT_EQ(kiv->regions().count(), 1);
    const auto* region = static_cast<const orvocom::Region*>(kiv->regions().at(0));
    EXPECT_EQ(region->getName(), L"Region 1");
    EXPECT_EQ(region->length(), 0x200u);
    EXPECT_TRUE(region->containsAddress(0x800));
    EXPECT_FALSE(region->containsAddress(0xA00));

    const auto* rpm = kiv->findParameter(L"rpm");
    ASSERT_NE(rpm, nullptr);
    EXPECT_DOUBLE_EQ(rpm->getMultiplier().toDouble(), 2.0);
    EXPECT_EQ(rpm->dataRef().address, 0x100u);
    EXPECT_EQ(rpm->dataRef().size, 2u);
    EXPECT_TRUE(rpm->isReadOnly());
    EXPECT_EQ(rpm->linkedMapNumber(), 1);
    EXPECT_FALSE(rpm->hasMask());
    const auto* temp = kiv->findParameter(L"temp");
    ASSERT_NE(temp, nullptr);
    EXPECT_DOUBLE_EQ(temp->getMultiplier().toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(temp->getOffset().toDouble(), -40.0);
    EXPECT_TRUE(temp->hasMask());
    EXPECT_EQ(temp->bitMask(), 0xF0u);
    EXPECT_TRUE(temp->isSigned());
    EXPECT_EQ(temp->getDisplayFormat(), 1);
    EXPECT_EQ(temp->ownUnits().unit, L"C");
    EXPECT_NE(kiv->findOption(L"mode"), nullptr);

    const auto* fuel = kiv->findMap(L"Fuel");
    ASSERT_NE(fuel, nullptr);
    EXPECT_EQ(fuel->xAxis().getPointCount(), 16);
    EXPECT_DOUBLE_EQ(fuel->xAxis().getFixedStart().toDouble(), 500.0);
    EXPECT_DOUBLE_EQ(fuel->xAxis().getFixedStep().toDouble(), 250.0);
    EXPECT_EQ(fuel->xAxis().sourceFlags(), 0);
    EXPECT_EQ(fuel->yAxis().getPointCount(), 12);
    EXPECT_DOUBLE_EQ(fuel->yAxis().getFixedStart().toDouble(), -20.0);
    EXPECT_EQ(fuel->yAxis().sourceIndex(), 1);
    EXPECT_EQ(fuel->yAxis().sourceFlags(), 2);
    EXPECT_EQ(fuel->mapCode(), 3);
    EXPECT_EQ(fuel->words(), (std::array<std::int32_t, 3>{7, 9, 0}));
    const auto* curve = kiv->findTable(L"curve");
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->axis().getPointCount(), 6);
    EXPECT_EQ(curve->axis().sourceIndex(), 1);

    // What it holds moves to a version with a writer and back.
    const std::vector<std::uint8_t> newer = save(*kiv, 31);
    EXPECT_EQ(save(*load(newer), 31), newer);
}

TEST(KivFileOlder, CutFilesFailAtEveryLength)
{
    for (std::int32_t v = 0; v <= 14; ++v) {
        SCOPED_TRACE(v);
        const std::vector<std::uint8_t> bytes = v == 0 ? v2Fixture() : fixture(v);
        for (std::size_t cut = 64; cut < bytes.size(); ++cut) {
            KivArchive in;
            in.startMemoryRead(std::span(bytes.data(), cut));
            Kiv kiv;
            EXPECT_THROW(kiv.serialize(in), orvo::ArchiveException) << cut;
        }
    }
}

TEST(KivFileOlder, OlderWritersLeaveOutWhatTheVersionCannotHoldWithWarnings)
{
    Kiv kiv;
    kiv.setEcuName(L"NEWER");
    kiv.getRegister(5)->setDataRef(EcuDataRef{0xF010, 2, 0});
    kiv.getFixedString(orvocom::FeatureStatId)->setDataRef(EcuDataRef{0x300, 1, 0});
    kiv.getFixedString(orvocom::FeatureStatId)->setLength(4);
    kiv.logSize = {4096, 0};
    kiv.userUnitsText = L"<units/>";
    auto* cat = static_cast<orvocom::Category*>(kiv.addItem(std::make_unique<orvocom::Category>(&kiv)));
    cat->KivItem::setName(L"engine");
    kiv.addItem(std::make_unique<orvocom::Enumeration>(&kiv, L"gears"));
    kiv.security().securable = true;
    orvocom::Parameter* rpm = kiv.createParameter();
    rpm->KivItem::setName(L"an rpm channel with a long name");
    rpm->setDataRef(EcuDataRef{0x1000, 2, 0});
    rpm->setMultiplier(orvocom::Var::fromDouble(1.5));
    rpm->setDenominator(orvocom::Var::fromInt32(3));
    rpm->setHidden(true);

    const std::vector<orvo::String> common = {
        L"ProdID cannot be saved in kiv files before version 3.26",
        L"FeatureStat cannot be saved in kiv files before version 3.26",
        L"Logging size cannot be saved in kiv files before version 3.18",
        L"Categories cannot be saved in kiv files before version 3.22",
        L"User defined units can't be stored in KIV file versions prior to 3.33",
        L"\"an rpm channel with a long name\" truncated to \"an rpm channel with \"",
        L"an rpm channel with a long name: Hidden flag cannot be stored in Kiv file versions < 3.27",
        L"an rpm channel with a long name: Scalar denominator cannot be stored in Kiv file versions < 3.30.  Scalar will "
        L"be converted to a floating point number.",
    };
    for (std::int32_t v : {7, 10, 11, 12, 13, 14}) {
        SCOPED_TRACE(v);
        std::vector<orvo::String> warnings;
        const std::vector<std::uint8_t> bytes = save(kiv, v, &warnings);
        for (const orvo::String& w : common)
            EXPECT_NE(std::find(warnings.begin(), warnings.end(), w), warnings.end()) << w.ToStdString();
        const bool enumerationsLost = std::find(warnings.begin(), warnings.end(),
                                                orvo::String(L"Enumerations cannot be saved in kiv files before version 3.09")) !=
                                      warnings.end();
        EXPECT_EQ(enumerationsLost, v == 7);

        auto back = load(bytes);
        const orvocom::Parameter* channel = back->findParameter(L"an rpm channel with ");
        ASSERT_NE(channel, nullptr);
        EXPECT_DOUBLE_EQ(channel->getMultiplier().toDouble(), 0.5);
        EXPECT_TRUE(channel->denominator().isUndefined());
        EXPECT_FALSE(channel->isHidden());
        EXPECT_EQ(back->getRegister(5)->dataRef().address, 0xFFFFFFFFu);
        EXPECT_EQ(back->table(orvocom::CategoryId)->count(), 0);
        EXPECT_EQ(back->security().securable, v != 7);
        EXPECT_EQ(back->table(orvocom::EnumerationId)->count(), v == 7 ? 0 : 1);
        // Reading completes the stored limits; from then on a file comes back byte for byte.
        const std::vector<std::uint8_t> again = save(*back, v);
        EXPECT_EQ(firstDifference(save(*load(again), v), again), -1);
    }

    // An old-form code holds at most two bytes.
    rpm->setDataRef(EcuDataRef{0x1000, 4, 0});
    for (std::int32_t v : {7, 12}) {
        KivArchive ar;
        ar.startMemoryWrite(v);
        try {
            kiv.serialize(ar);
            ADD_FAILURE() << v;
        } catch (const orvo::ArchiveException& e) {
            EXPECT_STREQ(e.what(), "Cannot write old style com code for data references that are larger than 2 bytes");
        }
    }
    // Versions without a writer.
    for (std::int32_t v : {0, 5, 8, 9, 15}) {
        KivArchive ar;
        ar.startMemoryWrite(v);
        EXPECT_THROW(kiv.serialize(ar), orvocom::KivArchiveVersionNotSupportedException) << v;
    }
}

// Adds the older fixtures to the seed corpus of the definition-file fuzz target in $KIV_CORPUS_DIR:
// ./ecu_core_tests --gtest_also_run_disabled_tests --gtest_filter=KivFileOlder.DISABLED_WriteFuzzCorpus
TEST(KivFileOlder, DISABLED_WriteFuzzCorpus)
{
    const char* dir = std::getenv("KIV_CORPUS_DIR");
    ASSERT_NE(dir, nullptr);
    for (std::int32_t v = 0; v <= 14; ++v) {
        const std::vector<std::uint8_t> bytes = v == 0 ? v2Fixture() : fixture(v);
        std::ofstream(std::string(dir) + "/old" + std::to_string(v) + ".kiv", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
}

} // namespace
