#include "orvo/orvo_exception.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_ecustring.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_legacycomstring.h"
#include "orvocom/orvocom_region.h"
#include "orvocom/orvocom_regionchecksumsequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using orvocom::Calibration;
using orvocom::EcuDataRef;
using orvocom::Kiv;
using orvocom::Region;

Region* addRegion(Kiv& kiv, std::uint32_t start, std::uint32_t length, std::uint32_t checksumSize, std::int32_t kind,
                  std::int32_t endian = 0)
{
    Region* r = kiv.createRegion();
    r->setStart(EcuDataRef{start, 1, 0});
    r->setChecksumLocation(EcuDataRef{start + length - checksumSize, checksumSize, 0});
    r->deriveLength();
    r->setKind(kind);
    r->setEndianMode(endian);
    return r;
}

TEST(Region, SpanLengthAndChecksumLocation)
{
    orvo::RefCountedGuardedPtr<Kiv> kiv(new Kiv);
    Region* r = addRegion(*kiv, 0x8000, 0x1000, 2, 0);
    EXPECT_EQ(r->length(), 0x1000u);
    EXPECT_TRUE(r->containsAddress(0x8FFF));
    EXPECT_FALSE(r->containsAddress(0x9000));
    EXPECT_FALSE(r->containsAddress(0x7FFF));
    EXPECT_EQ(r->getRange(), (EcuDataRef{0x8000, 0x1000, 0}));
    EXPECT_TRUE(r->hasChecksum());
    r->setLength(0x2000);
    EXPECT_EQ(r->checksumLocation().address, 0x9FFEu);
    r->setKind(Region::DiscontinuousKind);
    EXPECT_FALSE(r->hasChecksum());
    EXPECT_EQ(r->getEndianMode(), 2); // the definition's
    r->setEndianMode(1);
    EXPECT_EQ(r->getEndianMode(), 1);
    EXPECT_EQ(r->getComCode(orvocom::Axes{3}).address, 0x8003u);
    Region empty;
    EXPECT_FALSE(empty.containsAddress(0xFFFFFFFF));
}

TEST(Region, RecordRoundTripAndOlderVersionWarnings)
{
    Region source(nullptr, L"cal");
    source.setStart(EcuDataRef{0x8000, 1, 0});
    source.setChecksumLocation(EcuDataRef{0x8FFC, 4, 0});
    source.setThirdRange(EcuDataRef{0x100, 2, 0});
    source.setMemoryType(5);
    source.setKind(Region::DiscontinuousKind);
    source.setEndianMode(1);
    orvocom::KivArchive out;
    out.startMemoryWrite();
    source.serialize(out);
    EXPECT_TRUE(out.warnings().empty());
    orvocom::KivArchive in;
    in.startMemoryRead(out.content());
    Region back;
    back.serialize(in);
    EXPECT_EQ(back.getName(), L"cal");
    EXPECT_EQ(back.length(), 0x1000u);
    EXPECT_EQ(back.memoryType(), 5);
    EXPECT_EQ(back.ownEndianMode(), 1);
    EXPECT_EQ(back.thirdRange(), source.thirdRange());

    orvocom::KivArchive old;
    old.startMemoryWrite(24);
    source.serialize(old);
    EXPECT_EQ(old.warnings().size(), 2u);
}

TEST(EcuString, EightAndSixteenBitTextsStayInsideTheirBytes)
{
    orvo::RefCountedGuardedPtr<Kiv> kiv(new Kiv);
    addRegion(*kiv, 0x1000, 0x100, 2, 0);
    orvo::RefCountedGuardedPtr<Calibration> cal = Calibration::create(kiv.get());
    kiv->setCalibration(cal.get());
    auto* narrow = static_cast<orvocom::EcuString*>(kiv->addItem(
        std::make_unique<orvocom::EcuString>(nullptr, L"name", EcuDataRef{0x1000, 1, 0})));
    narrow->setLength(6);
    EXPECT_EQ(narrow->getByteSize(), 6u);
    EXPECT_TRUE(narrow->writeText(L"Grüße beyond"));
    std::vector<std::uint8_t> bytes;
    cal->readByteVector(EcuDataRef{0x1000, 8, 0}, bytes);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{'G', 'r', 0xC3, 0xBC, 0xC3, 0x9F, 0, 0})); // cut at six bytes
    EXPECT_EQ(narrow->readText(), L"Grüß");
    narrow->writeText(L"ab");
    EXPECT_EQ(narrow->readText(), L"ab    ") << "padded with spaces";
    EXPECT_EQ(narrow->getText(nullptr), L"ab    ");
    EXPECT_TRUE(narrow->setTextUtf8("x"));
    EXPECT_EQ(narrow->readText(), L"x     ");
    EXPECT_EQ(narrow->numberBytes(0x12345678), std::string("\0\0\x12\x34\x56\x78", 6));

    auto* wide = static_cast<orvocom::EcuString*>(
        kiv->addItem(std::make_unique<orvocom::EcuString>(nullptr, L"wide", EcuDataRef{0x1010, 2, 0})));
    wide->setLength(3);
    EXPECT_TRUE(wide->writeText(L"Ωmega"));
    EXPECT_EQ(wide->readText(), L"Ωme");
    EXPECT_EQ(wide->getAddressRange().size, 6u);

    orvocom::EcuString three(kiv.get(), L"n", EcuDataRef{0x1020, 1, 0});
    three.setLength(3);
    EXPECT_EQ(three.numberBytes(0x12345678), std::string("\x34\x56\x78"));
    orvocom::EcuString none(kiv.get(), L"none", EcuDataRef{0x1030, 1, 0});
    EXPECT_EQ(none.readText(), L"");
    EXPECT_FALSE(none.writeText(L"x"));
    EXPECT_TRUE(none.getBytes().empty());
    kiv->setCalibration(nullptr);
}

TEST(EcuString, ValueTextsArePaddedSwappedAndStateful)
{
    orvo::RefCountedGuardedPtr<Kiv> kiv(new Kiv);
    addRegion(*kiv, 0x1000, 0x100, 2, 0);
    orvo::RefCountedGuardedPtr<Calibration> cal = Calibration::create(kiv.get());
    kiv->setCalibration(cal.get());
    const auto bytesAt = [&](std::uint32_t address, std::uint32_t count) {
        std::vector<std::uint8_t> bytes;
        cal->readByteVector(EcuDataRef{address, count, 0}, bytes);
        return bytes;
    };
    struct Case
    {
        const char* name;
        std::uint32_t width;
        std::int32_t endian;
        std::uint16_t length;
        const wchar_t* text;
        std::vector<std::uint8_t> stored;
        const wchar_t* readBack;
    };
    const Case cases[] = {
        {"short 8-bit text", 1, 2, 6, L"AB", {'A', 'B', ' ', ' ', ' ', ' '}, L"AB    "},
        {"long 8-bit text", 1, 2, 6, L"ABCDEFGH", {'A', 'B', 'C', 'D', 'E', 'F'}, L"ABCDEF"},
        {"16-bit, most significant byte first", 2, 2, 2, L"A", {0x00, 0x41, 0x00, 0x20}, L"A "},
        {"16-bit, least significant byte first", 2, 1, 2, L"A", {0x41, 0x00, 0x20, 0x00}, L"A "},
    };
    std::uint32_t address = 0x1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orvocom::EcuString text(kiv.get(), L"t", EcuDataRef{address, c.width, 0});
        text.setLength(c.length);
        text.setEndianMode(c.endian);
        const std::vector<std::uint8_t> zeros(c.stored.size(), 0);
        cal->writeBytes(EcuDataRef{address, std::uint32_t(zeros.size()), 0}, zeros.data(), 5, false);
        EXPECT_TRUE(text.writeValueText(c.text, cal.get()));
        EXPECT_EQ(bytesAt(address, std::uint32_t(c.stored.size())), c.stored);
        std::uint8_t state = 0;
        EXPECT_EQ(text.readValueText(cal.get(), &state), c.readBack);
        EXPECT_EQ(state, 5) << "the value write keeps the byte states";
        address += 0x10;
    }

    orvocom::EcuString text(kiv.get(), L"t", EcuDataRef{0x1080, 1, 0});
    text.setLength(5);
    cal->writeBytes(EcuDataRef{0x1080, 5, 0}, reinterpret_cast<const std::uint8_t*>("AB\0CD"), 2, false);
    EXPECT_EQ(text.readValueText(cal.get()), L"AB") << "up to the first zero";
    orvocom::EcuString odd(kiv.get(), L"odd", EcuDataRef{0x1090, 4, 0});
    odd.setLength(2);
    EXPECT_FALSE(odd.writeValueText(L"x", cal.get())) << "no such character width";
    kiv->setCalibration(nullptr);
    EXPECT_FALSE(text.writeValueText(L"x")) << "no calibration";
    EXPECT_EQ(text.readValueText(), L"");
}

TEST(EcuString, OlderFilesCarryItThroughTheLegacyTextObject)
{
    orvocom::EcuString source(nullptr, L"Serial", EcuDataRef{0x40, 1, 0});
    source.setLength(12);
    source.setReadOnly(true);
    for (std::int32_t version : {35, 16, 14}) {
        SCOPED_TRACE(version);
        orvocom::legacy::ComString out;
        out.fromEcuString(source);
        out.setUserScalarIndex(3);
        orvocom::KivArchive ar;
        ar.startMemoryWrite(version);
        out.serialize(ar);
        EXPECT_EQ(out.userScalarIndex(), 3); // the field is given back after writing
        orvocom::KivArchive in;
        in.startMemoryRead(ar.content(), version);
        orvocom::legacy::ComString read;
        read.serialize(in);
        EXPECT_EQ(in.remaining(), 0u);
        orvocom::EcuString back;
        read.toEcuString(back);
        EXPECT_EQ(back.getName(), L"Serial");
        EXPECT_EQ(back.length(), 12);
        EXPECT_TRUE(back.isReadOnly());
        EXPECT_EQ(back.dataRef(), source.dataRef());
        if (version <= 14) {
            EXPECT_EQ(read.userScalarIndex(), -1);
        }
    }
}

struct Checksummed
{
    Checksummed() { kiv->setEndianMode(1); }
    Calibration& calibration()
    {
        if (!cal) {
            cal = Calibration::create(kiv.get());
            kiv->setCalibration(cal.get());
        }
        return *cal;
    }
    ~Checksummed() { kiv->setCalibration(nullptr); }
    void fill(std::uint32_t address, const std::string& bytes)
    {
        calibration().writeBytes(EcuDataRef{address, std::uint32_t(bytes.size()), 0},
                                 reinterpret_cast<const std::uint8_t*>(bytes.data()), 0);
    }

    orvo::RefCountedGuardedPtr<Kiv> kiv{new Kiv};
    orvo::RefCountedGuardedPtr<Calibration> cal;
};

TEST(RegionChecksum, SumsAndCrcOverTheRegionBytes)
{
    struct Case
    {
        const char* name;
        std::int32_t kind;
        std::uint32_t width;
        std::int32_t endian;
        std::string bytes;
        std::int64_t expected;
    } cases[] = {
        {"8-bit sum", 0, 1, 1, std::string("\x01\x02\x03", 3), 0x06},
        {"16-bit sum most significant first", 0, 2, 2, "\x12\x34\x56\x78", 0x68AC},
        {"16-bit sum least significant first", 0, 2, 1, "\x12\x34\x56\x78", 0xAC68},
        {"16-bit sum skips an odd byte", 0, 2, 2, "\x12\x34\x56", 0x1234},
        {"32-bit sum of words", 0, 4, 2, "\xFF\xFF\xFF\xFF", 0x1FFFE},
        {"crc", 1, 2, 2, "123456789", 0x29B1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Checksummed s;
        Region* r = addRegion(*s.kiv, 0x100, std::uint32_t(c.bytes.size()) + c.width, c.width, c.kind, c.endian);
        s.fill(0x100, c.bytes);
        std::int64_t value = 0;
        EXPECT_TRUE(s.calibration().computeChecksum(0, value));
        EXPECT_EQ(value, c.expected);
        EXPECT_FALSE(s.calibration().checksumsValid());
        s.calibration().fixChecksums();
        EXPECT_TRUE(s.calibration().checksumsValid());
        EXPECT_EQ(std::int64_t(r->readChecksum().payload), c.expected);
    }
}

TEST(RegionChecksum, ChainsRefusalsAndRegionsThatCannotBeSummed)
{
    Checksummed s;
    Region* a = addRegion(*s.kiv, 0x100, 4, 2, Region::DiscontinuousKind, 2);
    Region* b = addRegion(*s.kiv, 0x200, 4, 2, 0, 2);
    addRegion(*s.kiv, 0x300, 8, 4, 1, 2); // a CRC of four bytes cannot be computed
    s.fill(0x100, "\x01\x02\xEE\xEE");    // the last two are a's unused checksum bytes
    s.fill(0x200, std::string("\x00\x10", 2));
    std::int64_t value = 0;
    EXPECT_TRUE(s.calibration().computeChecksum(1, value));
    EXPECT_EQ(value, 0x0102 + 0x0010);
    EXPECT_FALSE(s.calibration().computeChecksum(0, value));
    EXPECT_EQ(value, -1);
    EXPECT_FALSE(s.calibration().computeChecksum(2, value));
    EXPECT_FALSE(s.calibration().computeChecksum(7, value));

    s.calibration().fixChecksums();
    EXPECT_EQ(b->readChecksum().payload, 0x0112u);
    EXPECT_EQ(a->readChecksum().payload, 0xEEEEu); // no checksum of its own: untouched
    s.fill(0x304, std::string("\xFF\xFF\xFF\xFF", 4));
    EXPECT_FALSE(s.calibration().checksumsValid()); // the CRC region compares with -1
    s.fill(0x304, std::string("\x00\x00\x00\x00", 4));
    EXPECT_FALSE(s.calibration().checksumsValid());

    EXPECT_THROW(orvocom::RegionChecksumSequence(*s.kiv, 0), orvo::Exception);
    b->setKind(5);
    EXPECT_THROW(orvocom::RegionChecksumSequence(*s.kiv, 1), orvo::Exception);
}

TEST(RegionChecksum, ARegionNotStoredMakesItsChainFail)
{
    Checksummed s;
    Region* a = addRegion(*s.kiv, 0x100, 4, 2, Region::DiscontinuousKind);
    addRegion(*s.kiv, 0x200, 4, 2, 0);
    a->setStored(false);
    std::int64_t value = 0;
    EXPECT_FALSE(s.calibration().computeChecksum(1, value));
    s.calibration().fixChecksums(); // skipped, nothing thrown
}

} // namespace
