#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivarchive.h"

#include "orvo/orvo_archive.h"
#include "orvo/orvo_isettings.h"
#include "orvo/orvo_variant.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using orvocom::KivArchive;

std::vector<std::uint8_t> bytesOf(const std::string& s)
{
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

std::vector<std::uint8_t> header(const std::string& text)
{
    std::string h = text;
    h.resize(64, ' ');
    return bytesOf(h);
}

// A header, the code field when the version has one, and a short body.
std::vector<std::uint8_t> writtenFile(std::int32_t version, const orvo::String& body)
{
    KivArchive ar;
    ar.startMemoryWrite(version);
    ar.writeHeader();
    if (version >= KivArchive::FirstVerifiedVersion) {
        const std::uint8_t zeros[32] = {};
        ar.writeBytes(zeros, sizeof zeros);
    }
    orvo::String text = body;
    ar.moveText(text);
    static const std::uint8_t key[] = {1, 2, 3, 4, 5};
    const std::vector<std::uint8_t> package = ar.toPackageData(key);
    KivArchive back;
    back.fromPackageData(key, package);
    return back.content();
}

TEST(KivArchiveLayout, VersionNamesAndTheWalkOverThem)
{
    struct Case { std::int32_t code; const char* name; std::int32_t next; };
    const Case cases[] = {
        {0, "ORVO INI File V2.00", 1},   {1, "ORVO INI File V3.00", 2},  {13, "ORVO INI File V3.12", 14},
        {14, "ORVO INI File V3.13", 16}, {15, "", 16},                   {16, "ORVO INI File V3.15", 17},
        {24, "ORVO INI File V3.23", 25}, {35, "ORVO INI File V3.34", -1}, {36, "", -1},
        {65536, "ORVO INI File V4.00", 65537}, {-1, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(orvo::ToUtf8(orvocom::kivVersionName(c.code)), c.name);
        if (c.code >= 0)
            EXPECT_EQ(orvocom::nextKivVersion(c.code), c.next);
    }
}

TEST(KivArchiveLayout, OnlyTheFirstNineteenBytesDecideTheVersion)
{
    struct Case { std::string header; std::int32_t version; };
    const Case cases[] = {
        {"ORVO INI File V3.34", 35},
        {"ORVO INI File V3.34 and whatever follows", 35},
        {"ORVO INI File V2.00", 0},
        {"ORVO INI File V3.15", 16},
        {"ORVO INI File V3.14", -1},
        {"ORVO INI File V4.00", -1},
        {"ORVO INI File V3.35", -1},
        {"CORVANE v5", -2},
        {"ORVO INI File V3.3", -1},
        {"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        EXPECT_EQ(orvocom::findKivVersion(header(c.header)), c.version);
        EXPECT_EQ(orvocom::findKivVersion(bytesOf(c.header)), c.header.size() >= 7 ? c.version : -1);
    }
}

TEST(KivArchiveLayout, HeaderIsTheNamePaddedWithSpaces)
{
    KivArchive ar;
    ar.startMemoryWrite(23);
    ar.writeHeader();
    EXPECT_EQ(ar.content(), header("ORVO INI File V3.22"));

    KivArchive in;
    in.startMemoryRead(ar.content(), 35);
    in.readHeader();
    EXPECT_EQ(in.version(), 23);
    EXPECT_FALSE(in.utf8Text());
    EXPECT_EQ(in.position(), 64u);
}

TEST(KivArchiveLayout, FixedTextsAreCutPaddedAndReadToTheFirstZero)
{
    KivArchive ar;
    ar.startMemoryWrite(20);
    orvo::String ab = L"AB";
    ar.serializeFixedText(ab, 8);
    orvo::String longer = L"ABCDEFGHIJ";
    ar.serializeFixedText(longer, 4);
    orvo::String latin = L"\u00b0C";
    ar.serializeTextOrFixed(latin, 6);
    const std::vector<std::uint8_t> expected = {'A', 'B', 0, 0, 0, 0, 0, 0, 'A', 'B', 'C', 'D', 0xB0, 'C', 0, 0, 0, 0};
    EXPECT_EQ(ar.content(), expected);

    KivArchive in;
    in.startMemoryRead(ar.content(), 20);
    orvo::String a, b, c;
    in.serializeFixedText(a, 8);
    in.serializeFixedText(b, 4);
    in.serializeTextOrFixed(c, 6);
    EXPECT_EQ(a, L"AB");
    EXPECT_EQ(b, L"ABCD");
    EXPECT_EQ(c, L"\u00b0C");

    // From the UTF-8 versions the same field is a counted text.
    KivArchive utf;
    utf.startMemoryWrite(24);
    utf.serializeTextOrFixed(latin, 6);
    EXPECT_EQ(utf.content(), (std::vector<std::uint8_t>{3, 0, 0, 0, 0xC2, 0xB0, 'C'}));
}

TEST(KivArchiveLayout, LegacyTextsReadWideAndNarrowAndWriteNarrow)
{
    const std::vector<std::uint8_t> wide = {2, 0, 0, 0, 1, 'h', 0, 0xAC, 0x20};
    KivArchive in;
    in.startMemoryRead(wide, 10);
    orvo::String text;
    in.readText(text);
    EXPECT_EQ(text, L"h\u20ac");

    KivArchive out;
    out.startMemoryWrite(10);
    orvo::String narrow = L"h\u00e9";
    out.writeText(narrow);
    EXPECT_EQ(out.content(), (std::vector<std::uint8_t>{2, 0, 0, 0, 0, 'h', 0xE9}));
}

TEST(KivArchiveLayout, TextCountLimitIsInclusive)
{
    // A count at the limit is a short file; one above it is a corrupt one.
    const std::vector<std::uint8_t> atLimit = {0, 0, 0, 8, 'x'};
    const std::vector<std::uint8_t> above = {1, 0, 0, 8, 'x'};
    KivArchive in;
    in.startMemoryRead(atLimit, 35);
    orvo::String text;
    EXPECT_THROW(in.readText(text), orvo::ArchiveReadFailException);
    in.startMemoryRead(above, 35);
    try {
        in.readText(text);
        FAIL();
    } catch (const orvo::ArchiveReadFailException&) {
        FAIL() << "a count above the limit is corruption, not a short file";
    } catch (const orvo::ArchiveException& e) {
        EXPECT_STREQ(e.what(), "Archive appears to be corrupted");
    }
}

TEST(KivArchiveLayout, VerificationCoversEverythingButItsOwnField)
{
    const std::vector<std::uint8_t> file = writtenFile(32, L"body text");
    ASSERT_EQ(file.size(), 96u + 4 + 9);
    {
        KivArchive in;
        in.startMemoryRead(file);
        in.readHeader();
        EXPECT_EQ(in.version(), 32);
        EXPECT_EQ(in.position(), 64u);
    }
    const std::size_t flips[] = {20, 63, 96, file.size() - 1};
    for (std::size_t at : flips) {
        SCOPED_TRACE(at);
        std::vector<std::uint8_t> bad = file;
        bad[at] ^= 0x01;
        KivArchive in;
        in.startMemoryRead(bad);
        EXPECT_THROW(in.readHeader(), orvocom::KivArchiveSignatureException);
    }
    // The code field itself is not covered.
    std::vector<std::uint8_t> changedCode = file;
    changedCode[70] ^= 0xFF;
    KivArchive in;
    in.startMemoryRead(changedCode);
    EXPECT_FALSE(in.verify());

    // Older versions carry no code and are left as written.
    const std::vector<std::uint8_t> old = writtenFile(31, L"body text");
    ASSERT_EQ(old.size(), 64u + 4 + 9);
    KivArchive older;
    older.startMemoryRead(old);
    older.readHeader();
    EXPECT_EQ(older.version(), 31);
    orvo::String text;
    older.readText(text);
    EXPECT_EQ(text, L"body text");

    // Too short for the field: a read past the end.
    KivArchive tiny;
    tiny.startMemoryRead(std::span(file.data(), 80));
    EXPECT_THROW(tiny.readHeader(), orvo::ArchiveReadFailException);
}

TEST(KivArchiveLayout, IdentityOnlyReadingSkipsTheVerification)
{
    std::vector<std::uint8_t> file = writtenFile(35, L"x");
    file.back() ^= 1;
    char folder[] = "/tmp/kivarchiveXXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/v.kiv";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    {
        KivArchive quick(orvo::FromUtf8(path), KivArchive::Reading | KivArchive::IdentityOnly);
        quick.readHeader();
        EXPECT_EQ(quick.version(), 35);
        KivArchive full(orvo::FromUtf8(path), KivArchive::Reading);
        EXPECT_THROW(full.readHeader(), orvocom::KivArchiveSignatureException);
    }
    std::filesystem::remove_all(folder);
}

TEST(KivArchiveLayout, FileIsWrittenWholeAtCloseAndKeptWhenTheWriterFails)
{
    char folder[] = "/tmp/kivarchiveXXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/d.kiv";
    const orvo::String wpath = orvo::FromUtf8(path);
    {
        KivArchive ar(wpath, KivArchive::Writing, 35);
        ar.writeHeader();
        EXPECT_FALSE(std::filesystem::exists(path));
        ar.close();
    }
    EXPECT_EQ(std::filesystem::file_size(path), 64u);
    try {
        KivArchive ar(wpath, KivArchive::Writing, 35);
        ar.writeHeader();
        ar.writeHeader();
        throw std::runtime_error("writer failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(std::filesystem::file_size(path), 64u);
    {
        KivArchive ar(wpath, KivArchive::Writing, 35);
        ar.writeHeader();
        ar.writeHeader();
    }
    EXPECT_EQ(std::filesystem::file_size(path), 128u);
    KivArchive in(wpath, KivArchive::Reading);
    EXPECT_EQ(in.content().size(), 128u);
    EXPECT_EQ(in.headerText(), std::string("ORVO INI File V3.34") + std::string(45, ' '));
    in.close();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    EXPECT_THROW(KivArchive(orvo::FromUtf8(std::string(folder) + "/missing.kiv"), KivArchive::Reading),
                 orvo::ArchiveReadFailException);
    EXPECT_THROW(KivArchive(orvo::FromUtf8(std::string(folder) + "/no/such/d.kiv"), KivArchive::Writing),
                 orvo::ArchiveWriteFailException);
    std::filesystem::remove_all(folder);
}

TEST(KivArchiveLayout, AFileOfAVerifiedVersionIsSealedAndReadsBackWhole)
{
    char folder[] = "/tmp/kivarchiveXXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const orvo::String path = orvo::FromUtf8(std::string(folder) + "/sealed.kiv");
    for (const std::int32_t version : {KivArchive::FirstVerifiedVersion, KivArchive::NewestVersion}) {
        SCOPED_TRACE(version);
        {
            orvocom::Kiv kiv;
            kiv.setEcuName(orvo::String(L"Sealed"));
            KivArchive out(path, KivArchive::Writing, version);
            kiv.serialize(out);
            out.close();
        }
        KivArchive in(path, KivArchive::Reading);
        orvocom::Kiv back;
        EXPECT_NO_THROW(back.serialize(in));
        EXPECT_EQ(back.ecuName(), orvo::String(L"Sealed  ")); // names are kept padded to 8
    }
    std::filesystem::remove_all(folder);
}

TEST(KivArchiveLayout, PackageDataRoundTripsExactlyAndRefusesDamage)
{
    static const std::uint8_t key[] = {9, 8, 7};
    KivArchive ar;
    ar.startMemoryWrite(35);
    ar.writeHeader();
    const std::uint8_t zeros[32] = {};
    ar.writeBytes(zeros, 32);
    ar.writeBytes("abc", 3);
    const std::vector<std::uint8_t> package = ar.toPackageData(key);
    EXPECT_EQ(package.size() % 8, 0u);
    KivArchive in;
    in.fromPackageData(key, package);
    EXPECT_EQ(in.content().size(), 99u);
    EXPECT_TRUE(in.verify());
    in.readHeader();

    const std::vector<std::uint8_t> ragged(package.begin(), package.end() - 3);
    EXPECT_THROW(in.fromPackageData(key, ragged), orvo::ArchiveReadFailException);
    EXPECT_THROW(in.fromPackageData({}, package), orvo::ArchiveReadFailException);
}

class KeySettings : public orvo::ISettings
{
public:
    orvo::Variant value = orvo::Variant::null();
    bool setValueForKey(const orvo::String&, const orvo::Variant& v) override
    {
        value = v;
        return true;
    }
    orvo::Variant valueForKey(const orvo::String& key, const orvo::Variant&) const override
    {
        return key == L"definitions/verification_key" ? value : orvo::Variant::null();
    }
    void clearValueForKey(const orvo::String&) override { value = orvo::Variant::null(); }
};

TEST(KivArchive, VerificationKeyComesFromTheSettingsWithTheBuiltInAsDefault)
{
    const std::array<std::uint8_t, 16> builtIn = orvocom::kivVerificationKey();
    const std::vector<std::uint8_t> content(200, 0x5A);
    const auto code = orvocom::kivVerificationCode(content);
    KeySettings settings;
    EXPECT_TRUE(orvocom::loadKivVerificationKey(settings));
    EXPECT_EQ(orvocom::kivVerificationKey(), builtIn);

    settings.value = orvo::Variant(orvo::String(L"00112233445566778899aabbccddeeff"));
    EXPECT_TRUE(orvocom::loadKivVerificationKey(settings));
    EXPECT_EQ(orvocom::kivVerificationKey()[15], 0xFF);
    EXPECT_NE(orvocom::kivVerificationCode(content), code);

    for (const wchar_t* bad : {L"0011", L"zz112233445566778899aabbccddeeff"}) {
        settings.value = orvo::Variant(orvo::String(bad));
        EXPECT_FALSE(orvocom::loadKivVerificationKey(settings)) << bad;
        EXPECT_EQ(orvocom::kivVerificationKey()[15], 0xFF) << "a bad value changes nothing";
    }
    settings.value = orvo::Variant::null();
    EXPECT_TRUE(orvocom::loadKivVerificationKey(settings));
    EXPECT_EQ(orvocom::kivVerificationCode(content), code);
}

} // namespace
