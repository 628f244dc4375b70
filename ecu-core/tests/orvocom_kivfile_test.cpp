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
#include "orvocom/orvocom_profile.h"
#include "orvocom/orvocom_region.h"
#include "orvocom/orvocom_security.h"
#include "orvocom/orvocom_securitychar.h"
#include "orvocom/orvocom_table.h"
#include "orvocom/orvocom_userscalar.h"

#include "orvo/orvo_archive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using orvocom::EcuDataRef;
using orvocom::Kiv;
using orvocom::KivArchive;

std::unique_ptr<Kiv> sample()
{
    auto kiv = std::make_unique<Kiv>();
    kiv->setEcuName(L"SPRINT");
    kiv->setEcuVersion(L"1.4");
    kiv->setEndianMode(1);
    kiv->getRegister(0)->setDataRef(EcuDataRef{0xF000, 1, 0});
    kiv->getRegister(5)->setDataRef(EcuDataRef{0xF010, 2, 0});
    kiv->getLogBuffer()->setDataRef(EcuDataRef{0x8000, 1, 0});
    kiv->getLogBuffer()->setLength(512);
    kiv->getFixedString(orvocom::AuthorId)->setDataRef(EcuDataRef{0x100, 1, 0});
    kiv->getFixedString(orvocom::AuthorId)->setLength(16);
    kiv->getFixedString(orvocom::CalibrationNameId)->setLength(20);
    kiv->security().securable = true;
    kiv->getSecurityChar(2)->setDataRef(EcuDataRef{0x200, 1, 0});
    orvocom::Region* region = kiv->createRegion();
    region->KivItem::setName(L"calibration");
    orvocom::Parameter* rpm = kiv->createParameter();
    rpm->KivItem::setName(L"rpm");
    rpm->setDataRef(EcuDataRef{0x1000, 2, 0});
    rpm->setMultiplier(orvocom::Var::fromDouble(0.25));
    kiv->addItem(std::make_unique<orvocom::Option>(kiv.get(), L"mode", EcuDataRef{0x1100, 1, 0}));
    kiv->addItem(std::make_unique<orvocom::Table>(kiv.get(), L"curve", EcuDataRef{0x1200, 2, 0}));
    kiv->addItem(std::make_unique<orvocom::Map>(kiv.get(), L"fuel", EcuDataRef{0x1300, 1, 0}));
    auto text = std::make_unique<orvocom::EcuString>(kiv.get());
    text->KivItem::setName(L"label");
    text->setDataRef(EcuDataRef{0x1400, 1, 0});
    text->setLength(8);
    kiv->addItem(std::move(text));
    auto stream = std::make_unique<orvocom::DataStream>(kiv.get());
    stream->KivItem::setName(L"stream");
    stream->setEntryCount(4);
    kiv->setDataStream(std::move(stream));
    kiv->addItem(std::make_unique<orvocom::Profile>(kiv.get(), L"base"));
    auto* gears = static_cast<orvocom::Enumeration*>(kiv->addItem(std::make_unique<orvocom::Enumeration>(kiv.get(), L"gears")));
    gears->addItem(L"neutral", orvocom::Var::fromInt32(0));
    gears->addItem(L"first", orvocom::Var::fromInt32(1));
    auto* cat = static_cast<orvocom::Category*>(kiv->addItem(std::make_unique<orvocom::Category>(kiv.get())));
    cat->KivItem::setName(L"engine");
    kiv->headerFields = {1, 2, 3, 4};
    kiv->headerText = L"generated";
    kiv->logSize = {4096, 0};
    kiv->metaEntries().push_back({L"PIN_CONFIG", L"J1"});
    Kiv::ConnectionRecord c;
    c.name = L"bench";
    c.number = 2;
    c.texts = {L"baud=115200"};
    c.protocol = orvocom::ProtocolSelection::fromIndex(1);
    kiv->connections().push_back(c);
    kiv->setDescriptionsPath(L"descriptions.xml");
    return kiv;
}

std::vector<std::uint8_t> save(Kiv& kiv, std::int32_t version)
{
    KivArchive ar;
    ar.startMemoryWrite(version);
    kiv.serialize(ar);
    return ar.content();
}

std::unique_ptr<Kiv> load(const std::vector<std::uint8_t>& bytes)
{
    // Memory content carries a zero verification field; package data carries the code.
    KivArchive ar;
    ar.startMemoryWrite();
    ar.writeBytes(bytes.data(), bytes.size());
    static const std::uint8_t key[] = {'k'};
    const std::vector<std::uint8_t> package = ar.toPackageData(key);
    KivArchive in;
    in.fromPackageData(key, package);
    auto kiv = std::make_unique<Kiv>();
    kiv->serialize(in);
    EXPECT_EQ(in.remaining(), 0u);
    return kiv;
}

TEST(KivFile, EveryCurrentVersionRoundTrips)
{
    auto source = sample();
    for (std::int32_t v = 16; v <= KivArchive::NewestVersion; ++v) {
        SCOPED_TRACE(v);
        const std::vector<std::uint8_t> bytes = save(*source, v);
        auto back = load(bytes);
        EXPECT_EQ(back->ecuName(), L"SPRINT  ");
        EXPECT_EQ(back->ecuVersion(), L"1.4  ");
        EXPECT_EQ(back->endianMode(), 1);
        EXPECT_EQ(back->getLogBuffer()->length(), 512);
        EXPECT_EQ(back->getRegister(0)->dataRef().address, 0xF000u);
        EXPECT_EQ(back->getRegister(5)->dataRef().address, v >= 27 ? 0xF010u : 0xFFFFFFFFu);
        EXPECT_EQ(back->getFixedString(orvocom::AuthorId)->dataRef().address, 0x100u);
        EXPECT_EQ(back->getFixedString(orvocom::AuthorId)->length(), v >= 27 ? 16 : 0);
        EXPECT_EQ(back->getFixedString(orvocom::CalibrationNameId)->length(), 20);
        EXPECT_EQ(back->getSecurityChar(2)->dataRef().address, 0x200u);
        EXPECT_EQ(back->regions().count(), 1);
        ASSERT_NE(back->getParameter(0), nullptr);
        EXPECT_EQ(back->getParameter(0)->getName(), L"rpm");
        EXPECT_EQ(back->getParameter(0)->getKiv(), back.get());
        EXPECT_DOUBLE_EQ(back->getParameter(0)->getMultiplier().toDouble(), 0.25);
        EXPECT_EQ(back->findOption(L"mode")->getIndex(), 0);
        EXPECT_NE(back->findTable(L"curve"), nullptr);
        EXPECT_NE(back->findMap(L"fuel"), nullptr);
        ASSERT_NE(back->findString(L"label"), nullptr);
        EXPECT_EQ(back->findString(L"label")->length(), 8);
        ASSERT_NE(back->getDataStream(), nullptr);
        EXPECT_EQ(back->getDataStream()->entryCount(), 4);
        EXPECT_NE(back->findProfile(L"base"), nullptr);
        ASSERT_EQ(back->table(orvocom::EnumerationId)->count(), 1);
        const auto* gears = back->getEnumeration(0);
        EXPECT_EQ(gears->getName(), v >= 19 ? L"gears" : L"");
        ASSERT_EQ(gears->getItemCount(), 2);
        EXPECT_EQ(gears->getItem(1).text, L"first");
        EXPECT_EQ(gears->getItem(1).value.toInt(), 1);
        EXPECT_EQ(back->findCategory(L"engine") != nullptr, v >= 23);
        EXPECT_EQ(back->headerText, L"generated");
        EXPECT_EQ(back->logSize[0], v >= 19 ? 4096 : 0);
        // The identity entry is completed after every read; the others come from V3.23.
        EXPECT_EQ(back->findMetaEntry(L"PIN_CONFIG") != nullptr, v >= 24);
        EXPECT_EQ(back->metaEntries().size(), v >= 24 ? 2u : 1u);
        EXPECT_NE(back->findMetaEntry(L"IDENTITY"), nullptr);
        ASSERT_EQ(back->connections().size(), v >= 24 ? 1u : 0u);
        if (v >= 24) {
            EXPECT_EQ(back->connections()[0].number, 2);
            EXPECT_EQ(back->connections()[0].texts, std::vector<orvo::String>{L"baud=115200"});
            EXPECT_EQ(back->connections()[0].protocol.index(), v >= 25 ? 1 : 0);
        }
        EXPECT_EQ(back->descriptionsPath(), v >= 25 ? L"descriptions.xml" : L"");
        // Reading completes the stored limits of the scaled objects; after that what a version
        // holds comes back byte for byte.
        const std::vector<std::uint8_t> again = save(*back, v);
        EXPECT_EQ(save(*load(again), v), again);
    }
}

// Little-endian pieces for fixtures assembled by hand.
struct Bytes
{
    std::vector<std::uint8_t> b;
    Bytes& text(const std::string& s, std::size_t pad = 0)
    {
        b.insert(b.end(), s.begin(), s.end());
        b.insert(b.end(), pad > s.size() ? pad - s.size() : 0, std::uint8_t(pad ? ' ' : 0));
        return *this;
    }
    Bytes& zeros(std::size_t n)
    {
        b.insert(b.end(), n, 0);
        return *this;
    }
    Bytes& u8(std::uint8_t v)
    {
        b.push_back(v);
        return *this;
    }
    Bytes& i16(std::int32_t v)
    {
        return u8(std::uint8_t(v)).u8(std::uint8_t(v >> 8));
    }
    Bytes& i32(std::uint32_t v)
    {
        return i16(std::int32_t(v & 0xFFFF)).i16(std::int32_t(v >> 16));
    }
    // The five-word form of the versions before V3.16.
    Bytes& oldCode(std::uint16_t address, bool twoBytes)
    {
        return i16(address >> 8).i16(address & 0xFF).i16(twoBytes ? 1 : 0).i16(1).i16(1);
    }
};

TEST(KivFile, HandAssembledOldestCurrentVersionLoads)
{
    Bytes f;
    f.text("ORVO INI File V3.15", 64).text("ABCDEFGH").text("1.00 ");
    f.oldCode(0x1234, true).oldCode(0, false).oldCode(0, false).oldCode(0x8000, false);
    f.i16(300);                                                  // log buffer length
    f.oldCode(0x10, false).oldCode(0, false).oldCode(0, false).oldCode(0x20, false).i16(12);
    f.u8(0).u8(1);                                               // protocol variant, big-endian
    f.zeros(16).u8(1).u8(0).i16(0);                              // counts, links, no stream, no channel tables
    f.u8(0).u8(0);                                               // no security, no log maps
    f.zeros(16).i32(2).u8(1).i16('h').i16('i');                  // header values, wide definition text
    f.i32(0);                                                    // profiles
    auto kiv = load(f.b);
    EXPECT_EQ(kiv->ecuName(), L"ABCDEFGH");
    EXPECT_EQ(kiv->ecuVersion(), L"1.00 ");
    EXPECT_EQ(kiv->getRegister(0)->dataRef().address, 0x1234u);
    EXPECT_EQ(kiv->getRegister(0)->dataRef().size, 2u);
    EXPECT_EQ(kiv->getLogBuffer()->dataRef().address, 0x8000u);
    EXPECT_EQ(kiv->getLogBuffer()->length(), 300);
    EXPECT_EQ(kiv->getFixedString(orvocom::TitleId)->dataRef().address, 0x10u);
    EXPECT_EQ(kiv->getFixedString(orvocom::CalibrationNameId)->dataRef().address, 0x20u);
    EXPECT_EQ(kiv->getFixedString(orvocom::CalibrationNameId)->length(), 12);
    EXPECT_EQ(kiv->endianMode(), 2);
    EXPECT_TRUE(kiv->hasChannelMapLinks());
    EXPECT_EQ(kiv->headerText, L"hi");
    // Written back at its version the file differs only in the text, which is written narrow.
    std::vector<std::uint8_t> again = save(*kiv, 16);
    ASSERT_EQ(again.size() + 2, f.b.size());
}

TEST(KivFile, BadFilesGiveTheirErrors)
{
    auto headerOnly = [](const std::string& text) { return Bytes().text(text, 64).b; };
    std::vector<std::uint8_t> control = headerOnly("ORVO INI File V3.14");
    control[30] = 0x01;
    struct Case { std::vector<std::uint8_t> bytes; std::string message; };
    const Case cases[] = {
        {{}, "Unexpected end of file or read failure"},
        {Bytes().text("ORVO INI").b, "Unexpected end of file or read failure"},
        {headerOnly("ORVO INI File V3.14"), "KIV file version not supported (ORVO INI File V3.14" + std::string(45, ' ') + ")"},
        {control, "KIV file version not supported (ORVO INI File V3.14" + std::string(45, ' ') + ")"},
        {headerOnly("ORVO INI File V4.00"), "KIV file version not supported (ORVO INI File V4.00" + std::string(45, ' ') + ")"},
        {headerOnly("CORVANE v5.0"), "Corvane based *.ORVO definition files are no longer supported.  If you do not have a "
                                     "KIV file, contact your supplier."},
        {headerOnly("ORVO INI File V3.34"), "Unexpected end of file or read failure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        KivArchive in;
        in.startMemoryRead(c.bytes);
        Kiv kiv;
        try {
            kiv.serialize(in);
            ADD_FAILURE() << "read";
        } catch (const orvo::ArchiveException& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }

    // A V3.31 or later file with a changed byte, and the same file with its code.
    auto source = sample();
    const std::vector<std::uint8_t> good = save(*source, 35);
    KivArchive sealed;
    sealed.startMemoryWrite();
    sealed.writeBytes(good.data(), good.size());
    static const std::uint8_t key[] = {'k'};
    KivArchive opened;
    opened.fromPackageData(key, sealed.toPackageData(key));
    std::vector<std::uint8_t> file = opened.content();
    file[200] ^= 0x20;
    KivArchive in;
    in.startMemoryRead(file);
    Kiv kiv;
    EXPECT_THROW(kiv.serialize(in), orvocom::KivArchiveSignatureException);

    // Writing a version no writer has puts the header down first.
    KivArchive out;
    out.startMemoryWrite(0x10000);
    EXPECT_THROW(source->serialize(out), orvocom::KivArchiveVersionNotSupportedException);
    EXPECT_EQ(out.content().size(), 64u);
}

TEST(KivFile, CutOrInflatedFilesFailWithoutHugeAllocations)
{
    auto source = sample();
    const std::vector<std::uint8_t> bytes = save(*source, 31);
    for (std::size_t cut = 64; cut < bytes.size(); ++cut) {
        KivArchive in;
        in.startMemoryRead(std::span(bytes.data(), cut));
        Kiv kiv;
        EXPECT_THROW(kiv.serialize(in), orvo::ArchiveException) << cut;
    }
    // Counts far beyond the file: the region count (the first of the eight) set to 32767 and
    // to a negative number.
    Bytes f;
    f.text("ORVO INI File V3.16", 64).text("ABCDEFGH").text("1.00 ").zeros(4 * 8).i16(0).zeros(4 * 8).i16(0);
    f.u8(0).u8(0);
    for (std::int32_t count : {0x7FFF, -2}) {
        SCOPED_TRACE(count);
        Bytes g = f;
        g.i16(count).zeros(14).u8(0).u8(0).i16(0);
        KivArchive in;
        in.startMemoryRead(g.b);
        Kiv kiv;
        EXPECT_THROW(kiv.serialize(in), orvo::ArchiveException);
    }
}

TEST(KivFile, LargeDefinitionRoundTrips)
{
    auto kiv = sample();
    for (std::int32_t i = 0; i < 20000; ++i) {
        const orvo::String name = orvo::String::Format(L"object %d", int(i));
        const EcuDataRef ref{std::uint32_t(0x10000 + 4 * i), 2, 0};
        switch (i % 4) {
        case 0: kiv->addItem(std::make_unique<orvocom::Parameter>(kiv.get(), name, ref)); break;
        case 1: kiv->addItem(std::make_unique<orvocom::Option>(kiv.get(), name, ref)); break;
        case 2: kiv->addItem(std::make_unique<orvocom::Table>(kiv.get(), name, ref)); break;
        default: kiv->addItem(std::make_unique<orvocom::Map>(kiv.get(), name, ref)); break;
        }
    }
    const std::vector<std::uint8_t> bytes = save(*kiv, 35);
    auto back = load(bytes);
    EXPECT_EQ(back->table(orvocom::MapId)->count(), 5001);
    EXPECT_EQ(back->findParameter(L"object 19996")->getIndex(), 5000);
    const std::vector<std::uint8_t> again = save(*back, 35);
    EXPECT_EQ(save(*load(again), 35), again);
}

TEST(KivFile, IdentityOnlyReadingStopsAfterTheNameAndSkipsTheCode)
{
    auto source = sample();
    const std::vector<std::uint8_t> plain = save(*source, 35);
    KivArchive ar;
    ar.startMemoryWrite();
    ar.writeBytes(plain.data(), plain.size());
    static const std::uint8_t key[] = {'k'};
    KivArchive sealed;
    sealed.fromPackageData(key, ar.toPackageData(key));
    std::vector<std::uint8_t> bytes = sealed.content();
    bytes.back() ^= 0x01;
    char folder[] = "/tmp/kivfileXXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/d.kiv";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    {
        KivArchive quick(orvo::FromUtf8(path), KivArchive::Reading | KivArchive::IdentityOnly);
        Kiv kiv;
        kiv.serialize(quick);
        EXPECT_EQ(kiv.ecuName(), L"SPRINT  ");
        EXPECT_EQ(kiv.filePath, orvo::FromUtf8(path));
        EXPECT_EQ(kiv.table(orvocom::ParameterId)->count(), 0);
        KivArchive full(orvo::FromUtf8(path), KivArchive::Reading);
        Kiv other;
        EXPECT_THROW(other.serialize(full), orvocom::KivArchiveSignatureException);
    }
    std::filesystem::remove_all(folder);
}

// Writes the seed corpus of the definition-file fuzz target into $KIV_CORPUS_DIR:
// ./ecu_core_tests --gtest_also_run_disabled_tests --gtest_filter=KivFile.DISABLED_WriteFuzzCorpus
TEST(KivFile, DISABLED_WriteFuzzCorpus)
{
    const char* dir = std::getenv("KIV_CORPUS_DIR");
    ASSERT_NE(dir, nullptr);
    auto write = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(std::string(dir) + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    auto kiv = sample();
    for (std::int32_t v = 16; v <= KivArchive::NewestVersion; ++v) {
        KivArchive ar;
        ar.startMemoryWrite();
        const std::vector<std::uint8_t> bytes = save(*kiv, v);
        ar.writeBytes(bytes.data(), bytes.size());
        static const std::uint8_t key[] = {'k'};
        KivArchive sealed;
        sealed.fromPackageData(key, ar.toPackageData(key));
        write("v" + std::to_string(v) + ".kiv", sealed.content());
    }
    int n = 0;
    for (const char* h : {"ORVO INI File V3.14", "ORVO INI File V4.00", "CORVANE v5", "ORVO INI File V3.13"})
        write("header" + std::to_string(n++) + ".kiv", Bytes().text(h, 64).b);
}

} // namespace
