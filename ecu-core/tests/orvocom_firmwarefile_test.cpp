#include "orvocom/orvocom_firmwarefileinfo.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_zip.h"
#include "orvocom/orvocom_bytesequencematcher.h"
#include "orvocom/orvocom_firmwareidentityscan.h"
#include "orvocom/orvocom_pgmpackage.h"

namespace {

using namespace orvocom;

struct Scratch
{
    Scratch()
    {
        char name[] = "/tmp/orvo-firmware-XXXXXX";
        if (::mkdtemp(name))
            path = name;
    }
    ~Scratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string write(const std::string& name, const std::string& bytes) const
    {
        const std::string file = path + "/" + name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    std::string zip(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries) const
    {
        const std::string file = path + "/" + name;
        orvo::ZipWriter w;
        EXPECT_TRUE(w.open(orvo::FromUtf8(file)));
        orvo::ZipEntryInfo info;
        for (const auto& [entry, bytes] : entries)
            EXPECT_TRUE(w.addBuffer(bytes.data(), std::uint32_t(bytes.size()), orvo::FromUtf8(entry), info));
        EXPECT_TRUE(w.close());
        return file;
    }
    std::string path;
};

const std::string kIdentity = R"({"Name":"ECUALPHA","Version":"02X05","DefinitionType":"kiv"})";

TEST(PgmPackage, ReadsEntriesNumbersAndIdentity)
{
    Scratch s;
    const std::string json = R"({
      "firmware": [ 7, {"name": "Main", "file": "main.bin", "address": "0x80000", "sector_number": "65537",
                        "clear_size": 4096, "ignore": true, "program_sequence": "b101", "clear_sequence": "1Fh"},
                    {"name": "Cal", "file": "cal.bin", "address": 524288, "sector_number": "two",
                     "compression_method": true, "clear_address": "$100"} ],
      "loader": {"name": "Loader", "file": "loader.bin", "entry_point": 4096},
      "verify": [ "skip", {"name": "Sum", "verify_value": "0x1234"}, {"name": "Plain", "type": 2} ]
    })";
    const std::string path = s.zip("pkg.finx", {{"firmware.json", json},
                                                 {"main.bin", std::string(300, 'M')},
                                                 {"cal.bin", "CAL"},
                                                 {"loader.bin", "L"},
                                                 {"identity.json", kIdentity}});
    PgmPackage package(orvo::FromUtf8(path));
    ASSERT_EQ(2u, package.firmware().size());
    const PgmFileEntry& main = package.firmware()[0];
    EXPECT_EQ(orvo::String("Main"), main.name);
    EXPECT_EQ(300u, main.size);
    EXPECT_EQ(0x80000u, main.address.value());
    EXPECT_EQ(1u, main.sectorNumber.value());
    EXPECT_EQ(4096u, main.clearSize.value());
    EXPECT_TRUE(main.ignore);
    EXPECT_EQ(5u, main.programSequence.value());
    EXPECT_EQ(0x1Fu, main.clearSequence.value());
    EXPECT_FALSE(main.accessMethod.has_value());
    const PgmFileEntry& cal = package.firmware()[1];
    EXPECT_EQ(main.address, cal.address);
    EXPECT_FALSE(cal.sectorNumber.has_value());
    EXPECT_EQ(1u, cal.compressionMethod.value());
    EXPECT_EQ(0x100u, cal.clearAddress.value());
    ASSERT_EQ(1u, package.loader().size());
    EXPECT_EQ(4096u, package.loader()[0].entryPoint.value());
    ASSERT_EQ(2u, package.verify().size());
    EXPECT_EQ(0x1234u, package.verify()[0].verifyValue.value());
    EXPECT_FALSE(package.verify()[0].type.has_value());
    EXPECT_EQ(2u, package.verify()[1].type.value());
    EXPECT_EQ(orvo::String("ECUALPHA"), package.identity().getName());

    std::vector<std::uint8_t> image(main.size);
    package.extract(main, image.data(), main.size);
    EXPECT_EQ(std::vector<std::uint8_t>(300, 'M'), image);
    EXPECT_THROW(package.extract(main, image.data(), 10), orvo::Exception);
}

TEST(PgmPackage, MalformedPackagesGiveTheirErrors)
{
    Scratch s;
    struct Case
    {
        const char* name;
        std::string path;
        const char* text; // nullptr: a narrowing error
    };
    const std::vector<Case> cases = {
        {"not a zip", s.write("a.finx", "PK nonsense"), "Failed to open PGM file"},
        {"no description", s.zip("b.finx", {{"main.bin", "x"}}), "Failed to find firmware.json in PGM file"},
        {"broken json", s.zip("c.finx", {{"firmware.json", "{\"firmware\": [ }"}}),
         "Failed to parse firmware.json in PGM file"},
        {"image missing", s.zip("d.finx", {{"firmware.json", R"({"firmware":[{"file":"gone.bin"}]})"}}),
         "Failed to find file gone.bin in PGM file"},
        {"fractional sector", s.zip("e.finx", {{"firmware.json", R"({"firmware":[{"file":"x","sector_number":2.5}]})"}, {"x", "1"}}),
         nullptr},
        {"sector too large", s.zip("f.finx", {{"firmware.json", R"({"firmware":[{"file":"x","sector_number":65537}]})"}, {"x", "1"}}),
         nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        try
        {
            PgmPackage package(orvo::FromUtf8(c.path));
            ADD_FAILURE() << "opened";
        }
        catch (const orvo::narrow_cast_error&)
        {
            EXPECT_EQ(nullptr, c.text);
        }
        catch (const orvo::Exception& e)
        {
            ASSERT_NE(nullptr, c.text);
            EXPECT_NE(std::string::npos, orvo::ToUtf8(e.message()).find(c.text)) << orvo::ToUtf8(e.message());
        }
    }
}

TEST(PgmPackage, FirstDescriptionWinsAndEmptyImagesNeverExtract)
{
    Scratch s;
    const std::string path = s.zip("g.finx", {{"firmware.json", R"({"firmware":[{"file":"empty.bin"}],"loader":[1]})"},
                                              {"firmware.json", R"({"firmware":[]})"},
                                              {"empty.bin", ""}});
    PgmPackage package(orvo::FromUtf8(path));
    ASSERT_EQ(1u, package.firmware().size());
    EXPECT_TRUE(package.loader().empty());
    EXPECT_TRUE(package.verify().empty());
    EXPECT_EQ(0u, package.identity().size());
    std::uint8_t byte = 0;
    EXPECT_THROW(package.extract(package.firmware()[0], &byte, 0), orvo::Exception);
}

TEST(PgmPackage, IntegerTextsTellTheirBase)
{
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"b101", 5}, {"0b11", 3}, {"$1F", 31}, {"0x1f", 31}, {"1Fh", 31}, {"-12", -12},
        {"42", 42},  {"two", {}}, {"0xZZ", {}}, {"", {}},    {"b2", {}},  {"12h3", {}},
    };
    for (const auto& [text, value] : cases)
    {
        SCOPED_TRACE(text);
        EXPECT_EQ(value, PgmPackage::parseIntegerText(text));
    }
}

TEST(FirmwareIdentity, FinFilesFindJsonThenOffsetsThenTexts)
{
    Scratch s;
    const auto fitsNamed = [](const char* name) {
        return [name](const EcuIdentity& id) { return id.getName() == orvo::String(name); };
    };
    {
        SCOPED_TRACE("json anywhere, no definition installed");
        const std::string path = s.write("a.fin", std::string(100, '\xFF') + "junk {\"x\":1," + kIdentity.substr(1) + "tail");
        EcuIdentity identity;
        EXPECT_FALSE(readFirmwareIdentity(orvo::FromUtf8(path), identity));
        EXPECT_EQ(orvo::String("ECUALPHA"), identity.getName());
    }
    {
        SCOPED_TRACE("installed identity at offset 0x200");
        std::string bytes(0x400, '\0');
        bytes.replace(0x200, 13, "ECUBRAVO01A02");
        bytes.replace(0x300, 13, "OTHERECU09X09");
        EcuIdentity identity;
        EXPECT_TRUE(readFirmwareIdentity(orvo::FromUtf8(s.write("b.FIN", bytes)), identity, fitsNamed("ECUBRAVO")));
        EXPECT_EQ(orvo::String("01A02"), identity.getVersionEntry());
    }
    {
        SCOPED_TRACE("two installed texts: the usual offset beats the closer name");
        std::string bytes(0x4100, '\0');
        bytes.replace(0x4000, 13, "ECUCHARL01A02");
        bytes.replace(0x1000, 13, "ECUDELTA01A02");
        const auto both = [](const EcuIdentity& id) {
            return id.getName() == orvo::String("ECUCHARL") || id.getName() == orvo::String("ECUDELTA");
        };
        std::string name, version;
        ASSERT_TRUE(readLegacyIdentity(orvo::FromUtf8(s.path + "/ECUDELTA.fin"),
                                       std::vector<std::uint8_t>(bytes.begin(), bytes.end()), name, version, both));
        EXPECT_EQ("ECUCHARL", name);
    }
    {
        SCOPED_TRACE("definition files are no firmware");
        EcuIdentity identity;
        EXPECT_FALSE(readFirmwareIdentity(orvo::FromUtf8(s.write("c.fin", "ORVO INI File ECUECHO01A02")), identity));
        FirmwareFileInfo info;
        firmwareFileInfo(orvo::FromUtf8(s.path + "/c.fin"), info);
        EXPECT_EQ(FirmwareFileInfo::Unknown, info.kind);
        EXPECT_FALSE(info.recognised);
    }
    EXPECT_THROW(isDefinitionOrDataFile(orvo::FromUtf8(s.path + "/absent.fin")), orvo::Exception);
}

TEST(FirmwareIdentity, BinMarkersGiveDescriptionVersionAndCoProcessorFlag)
{
    Scratch s;
    struct Case
    {
        const char* name;
        std::string bytes;
        std::string description;
        std::string version;
        bool coPro;
    };
    const Case cases[] = {
        {"strict version", std::string("\x01\x02ORVO FW ") + "CoPro image v 02X05" + '\0' + "rest", "CoPro image v 02X05",
         "02X05", true},
        {"longer marker", "xxORVO FIRMWARE  Main build 1.2.03  ", "Main build 1.2.03", "", false},
        {"no marker leaves the header empty", "nothing here CoPro " + kIdentity, "", "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const FirmwareImageHeader h = FirmwareImageHeader::read(orvo::FromUtf8(s.write("x.bin", c.bytes)));
        EXPECT_EQ(c.description, h.description);
        EXPECT_EQ(c.version, h.version);
        EXPECT_EQ(c.coPro, h.isCoProcessor);
        EXPECT_EQ(0u, h.identity.size());
    }
    FirmwareFileInfo info;
    firmwareFileInfo(orvo::FromUtf8(s.write("y.bin", std::string("ORVO FW Helper 03A01") + '\0' + kIdentity)), info);
    EXPECT_EQ(FirmwareFileInfo::Bin, info.kind);
    EXPECT_TRUE(info.recognised);
    EXPECT_TRUE(info.hasIdentity);
    EXPECT_EQ(3, info.parsedVersion.major);
    EXPECT_NE(std::string::npos, info.name.find("(Helper 03A01"));
}

TEST(FirmwareIdentity, StrictVersions)
{
    FirmwareVersion v;
    EXPECT_TRUE(FirmwareVersion::tryParse("02X05", v));
    EXPECT_EQ(2, v.major);
    EXPECT_EQ('X', v.letter);
    EXPECT_EQ(5, v.minor);
    EXPECT_TRUE(FirmwareVersion::parse("02A04") < FirmwareVersion::parse("02Z05"));
    EXPECT_TRUE(FirmwareVersion::parse("02A05") == FirmwareVersion::parse("02Z05"));
    for (const char* bad : {"2X05", "0.X05", "02X0a", "02X055", ""})
    {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(FirmwareVersion::tryParse(bad, v));
        EXPECT_EQ(0, v.major);
        EXPECT_THROW(FirmwareVersion::parse(bad), OrvoVersionParseException);
    }
}

TEST(FirmwareIdentityScan, MatcherAnswersOnTheMarkersLastByteOnly)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        int trueAt; // -1: never
    };
    const Case cases[] = {
        {"marker between other bytes", "xORVO FWy", 7},
        {"a broken start is not retried", "OORVO FW", -1},
        {"marker after a broken start", "ORVxORVO FW", 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ByteSequenceMatcher m("ORVO FW");
        for (std::size_t i = 0; i < c.bytes.size(); ++i)
            EXPECT_EQ(int(i) == c.trueAt, m.feed(std::uint8_t(c.bytes[i]))) << i;
    }
}

TEST(FirmwareIdentityScan, JsonExtentEndsAtTheClosingByte)
{
    const std::string object = R"({"Name":"ECUALPHA","List":[1,{"a":[]},"}"]})";
    struct Case
    {
        const char* name;
        std::string bytes;
        std::size_t extent;
    };
    const Case cases[] = {
        {"object with an array, then text", object + " trailing {", object.size()},
        {"ends inside the object", object.substr(0, object.size() - 1), 0},
        {"syntax error", "{\"a\":]}", 0},
        {"a digit opens nothing", "7{}", 1},
        {"no bytes", "", 0},
        {"64 levels", std::string(64, '[') + std::string(64, ']'), 128},
        {"65 levels", std::string(65, '[') + std::string(65, ']'), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto* begin = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
        const auto [first, last] = scanJsonObjectExtent(begin, begin + c.bytes.size());
        EXPECT_EQ(begin, first);
        EXPECT_EQ(c.extent, std::size_t(last - first));
    }
}

TEST(FirmwareIdentityScan, PackageProbeCopiesTheIdentityAndAsksTheFits)
{
    Scratch s;
    const EcuIdentity before = EcuIdentity::fromNameAndVersion(orvo::String("ECUOTHER"), orvo::String("01A01"));
    EcuIdentity identity = before;
    EXPECT_FALSE(probeFirmwarePackage(orvo::FromUtf8(s.write("plain.finx", "not a package")), &identity));
    EXPECT_EQ(before.getName(), identity.getName());

    const orvo::String package = orvo::FromUtf8(s.zip("p.finx", {{"firmware.json", R"({"firmware":[]})"},
                                                                {"identity.json", kIdentity}}));
    const auto fitsAlpha = [](const EcuIdentity& id) { return id.getName() == orvo::String("ECUALPHA"); };
    EXPECT_TRUE(probeFirmwarePackage(package, &identity, fitsAlpha));
    EXPECT_EQ(orvo::String("ECUALPHA"), identity.getName());
    EXPECT_FALSE(probeFirmwarePackage(package, nullptr, DefinitionFits()));
    EXPECT_FALSE(probeFirmwarePackage(package, nullptr, [](const EcuIdentity&) -> bool { throw std::runtime_error("store"); }));
}

} // namespace
