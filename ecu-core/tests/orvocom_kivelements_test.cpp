#include "orvocom/orvocom_kivelements.h"

#include "orvocom/orvocom_invalidprotocolexception.h"
#include "orvocom/orvocom_kivarchive.h"

#include "orvo/orvo_archive.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace {

using orvocom::KivArchive;

struct Record
{
    std::int32_t i32 = 0;
    std::int16_t i16 = 0;
    std::int32_t wide16 = 0;
    std::vector<std::uint32_t> words;
    orvocom::StringPairs pairs;
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t, 3> fixed{};
    orvo::String text;
    double single = 0;

    void serialize(KivArchive& ar)
    {
        orvocom::serializeInt32(ar, i32);
        orvocom::serializeInt16(ar, i16);
        orvocom::serializeInt16(ar, wide16);
        orvocom::serializeUInt32Vector(ar, words);
        orvocom::serializeStringPairs(ar, pairs);
        orvocom::serializeByteVector(ar, bytes);
        orvocom::serializeFixedBytes(ar, fixed);
        ar.moveText(text);
        ar.serializeFloat(single);
    }
};

Record sample()
{
    Record r;
    r.i32 = -123456;
    r.i16 = -2;
    r.wide16 = 0x1234;
    r.words = {1, 0xFFFFFFFFu, 7};
    r.pairs = {{L"key", L"value"}, {L"\u00e9t\u00e9", L""}};
    r.bytes = {0, 0x80, 0xFF};
    r.fixed = {9, 8, 7};
    r.text = L"Fuel \u00b0C";
    r.single = 0.1;
    return r;
}

std::vector<std::uint8_t> write(Record r, std::int32_t version)
{
    KivArchive ar;
    ar.startMemoryWrite(version);
    r.serialize(ar);
    return ar.content();
}

TEST(KivElements, RoundTripInBothTextModes)
{
    for (const std::int32_t version : {KivArchive::NewestVersion, 20}) {
        SCOPED_TRACE(version);
        const std::vector<std::uint8_t> bytes = write(sample(), version);
        KivArchive ar;
        ar.startMemoryRead(bytes, version);
        Record r;
        r.words = {42};
        r.pairs = {{L"stale", L"x"}};
        r.serialize(ar);
        const Record s = sample();
        EXPECT_EQ(r.i32, s.i32);
        EXPECT_EQ(r.i16, s.i16);
        EXPECT_EQ(r.wide16, s.wide16);
        EXPECT_EQ(r.words, s.words);
        EXPECT_EQ(r.pairs, s.pairs);
        EXPECT_EQ(r.bytes, s.bytes);
        EXPECT_EQ(r.fixed, s.fixed);
        EXPECT_EQ(r.single, double(0.1f));
        EXPECT_NEAR(r.single, 0.100000001490116, 1e-15);
        EXPECT_EQ(ar.remaining(), 0u);
        EXPECT_EQ(r.text, s.text);
    }
}

TEST(KivElements, LayoutIsLittleEndianWithCounts)
{
    KivArchive ar;
    ar.startMemoryWrite();
    std::int32_t v = 0x01020304;
    orvocom::serializeInt32(ar, v);
    std::vector<std::uint32_t> empty;
    orvocom::serializeUInt32Vector(ar, empty);
    orvocom::StringPairs none;
    orvocom::serializeStringPairs(ar, none);
    EXPECT_EQ(ar.content(), (std::vector<std::uint8_t>{4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(KivElements, SixteenBitValueSignExtendsIntoA32BitField)
{
    const std::uint8_t bytes[] = {0xFF, 0xFF};
    KivArchive ar;
    ar.startMemoryRead(bytes);
    std::int32_t field = 0;
    orvocom::serializeInt16(ar, field);
    EXPECT_EQ(field, -1);
}

TEST(KivElements, TruncatedOrForgedDataGivesTheArchiveReadError)
{
    const std::vector<std::uint8_t> whole = write(sample(), KivArchive::NewestVersion);
    // Every cut of a valid record fails cleanly, and the counted destinations stay empty.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        KivArchive ar;
        ar.startMemoryRead(std::span(whole.data(), cut));
        Record r;
        EXPECT_THROW(r.serialize(ar), orvo::ArchiveReadFailException);
        EXPECT_LE(ar.position(), cut);
    }
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::function<void(KivArchive&)> read;
    };
    const Case cases[] = {
        {"huge vector count", {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4},
         [](KivArchive& ar) {
             std::vector<std::uint32_t> v{5};
             EXPECT_THROW(orvocom::serializeUInt32Vector(ar, v), orvo::ArchiveReadFailException);
             EXPECT_TRUE(v.empty());
         }},
        {"huge byte count", {0x00, 0x00, 0x00, 0x40, 1},
         [](KivArchive& ar) {
             std::vector<std::uint8_t> v;
             EXPECT_THROW(orvocom::serializeByteVector(ar, v), orvo::ArchiveReadFailException);
         }},
        {"map count beyond data", {2, 0, 0, 0, 1, 0, 0, 0, 'k', 1, 0, 0, 0, 'v'},
         [](KivArchive& ar) {
             orvocom::StringPairs p{{L"old", L"x"}};
             EXPECT_THROW(orvocom::serializeStringPairs(ar, p), orvo::ArchiveReadFailException);
             EXPECT_TRUE(p.empty());
         }},
        {"text longer than data", {10, 0, 0, 0, 'a'},
         [](KivArchive& ar) {
             orvo::String t;
             EXPECT_THROW(ar.readText(t), orvo::ArchiveReadFailException);
         }},
        {"corrupt text length", {0xFF, 0xFF, 0xFF, 0xFF},
         [](KivArchive& ar) {
             orvo::String t;
             EXPECT_THROW(ar.readText(t), orvo::ArchiveException);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KivArchive ar;
        ar.startMemoryRead(c.bytes);
        c.read(ar);
    }
}

TEST(KivElements, ExceptionTexts)
{
    EXPECT_EQ(orvocom::KivArchiveVersionNotSupportedException(L"ORVO INI File V3.14").message(),
              orvo::String(L"KIV file version not supported (ORVO INI File V3.14)"));
    EXPECT_EQ(orvocom::KivArchiveCorvaneNotSupportedException().message(),
              orvo::String(L"Corvane based *.ORVO definition files are no longer supported.  If you do not have a KIV "
                           L"file, contact your supplier."));
    EXPECT_EQ(orvocom::InvalidProtocolException().message(), orvo::String(L"Invalid OrvoComms Protocol"));
    EXPECT_EQ(orvocom::kivVersionName(14), orvo::String(L"ORVO INI File V3.13"));
    EXPECT_EQ(orvocom::kivVersionName(16), orvo::String(L"ORVO INI File V3.15"));
    EXPECT_EQ(orvocom::kivVersionName(15), orvo::String());
}

} // namespace
