#include "orvocom/orvocom_kivfile.h"

#include "orvocom/orvocom_accesscontrol.h"
#include "orvocom/orvocom_axes.h"
#include "orvocom/orvocom_category.h"
#include "orvocom/orvocom_comtype.h"
#include "orvocom/orvocom_datastream.h"
#include "orvocom/orvocom_ecuregister.h"
#include "orvocom/orvocom_eculogbuffer.h"
#include "orvocom/orvocom_ecustring.h"
#include "orvocom/orvocom_enumeration.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_logmap.h"
#include "orvocom/orvocom_map.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_parametertable.h"
#include "orvocom/orvocom_profile.h"
#include "orvocom/orvocom_region.h"
#include "orvocom/orvocom_security.h"
#include "orvocom/orvocom_securitychar.h"
#include "orvocom/orvocom_table.h"
#include "orvocom/orvocom_userscalar.h"

#include "orvo/orvo_archive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using orvocom::EcuDataRef;
using orvocom::Kiv;
using orvocom::KivArchive;

std::unique_ptr<Kiv> kivFileSample()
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

std::vector<std::uint8_t> kivFileSave(Kiv& kiv, std::int32_t version)
{
    KivArchive ar;
    ar.startMemoryWrite(version);
    kiv.serialize(ar);
    return ar.content();
}

std::unique_ptr<Kiv> kivFileLoad(const std::vector<std::uint8_t>& bytes)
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
    auto source = kivFileSample();
    for (std::int32_t v = 16; v <= KivArchive::NewestVersion; ++v) {
        SCOPED_TRACE(v);
        const std::vector<std::uint8_t> bytes = kivFileSave(*source, v);
        auto back = kivFileLoad(bytes);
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
        const std::vector<std::uint8_t> again = kivFileSave(*back, v);
        EXPECT_EQ(kivFileSave(*kivFileLoad(again), v), again);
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
    auto kiv = kivFileLoad(f.b);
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
    std::vector<std::uint8_t> again = kivFileSave(*kiv, 16);
    ASSERT_EQ(again.size() + 2, f.b.size());
}

TEST(KivFile, TheVerificationCodeReadIsKeptWithTheDefinition)
{
    auto source = kivFileSample();
    // A sealed file carries its code at bytes 64 to 95; an older version carries none.
    KivArchive ar;
    ar.startMemoryWrite();
    const std::vector<std::uint8_t> plain = kivFileSave(*source, 35);
    ar.writeBytes(plain.data(), plain.size());
    static const std::uint8_t key[] = {'v'};
    KivArchive sealed;
    sealed.fromPackageData(key, ar.toPackageData(key));
    const std::vector<std::uint8_t> file = sealed.content();
    KivArchive in;
    in.startMemoryRead(file);
    Kiv kiv;
    kiv.serialize(in);
    EXPECT_TRUE(std::equal(kiv.verificationCode.begin(), kiv.verificationCode.end(), file.begin() + 64));
    EXPECT_NE(kiv.verificationCode, decltype(kiv.verificationCode){});

    auto older = kivFileLoad(kivFileSave(*source, 16));
    EXPECT_EQ(older->verificationCode, decltype(older->verificationCode){});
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
    auto source = kivFileSample();
    const std::vector<std::uint8_t> good = kivFileSave(*source, 35);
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

// The error's details say where reading stopped: inside the file, past the 13-byte name block.
void expectPositionInside(const orvo::ArchiveException& e, std::size_t fileSize)
{
    unsigned long long at = 0, size = 0;
    ASSERT_EQ(std::swscanf(e.details().wc_str(), L"at byte %llu of %llu", &at, &size), 2);
    EXPECT_EQ(size, fileSize);
    EXPECT_GE(at, 64u + 13u);
    EXPECT_LE(at, fileSize);
}

TEST(KivFile, CutOrInflatedFilesFailWithoutHugeAllocations)
{
    auto source = kivFileSample();
    const std::vector<std::uint8_t> bytes = kivFileSave(*source, 31);
    for (std::size_t cut = 64; cut < bytes.size(); ++cut) {
        KivArchive in;
        in.startMemoryRead(std::span(bytes.data(), cut));
        Kiv kiv;
        EXPECT_THROW(kiv.serialize(in), orvo::ArchiveException) << cut;
    }
    for (std::size_t cut : {std::size_t(100), bytes.size() / 2, bytes.size() - 1}) {
        KivArchive in;
        in.startMemoryRead(std::span(bytes.data(), cut));
        Kiv kiv;
        try {
            kiv.serialize(in);
            ADD_FAILURE() << cut;
        } catch (const orvo::ArchiveException& e) {
            expectPositionInside(e, cut);
        }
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
        try {
            kiv.serialize(in);
            ADD_FAILURE();
        } catch (const orvo::ArchiveException& e) {
            expectPositionInside(e, g.b.size());
        }
    }
}

// Every kind the file stores, in turn; the singletons (built-ins, data stream, security, header)
// come from the sample. Log maps stop at the 255 the file can count.
std::unique_ptr<Kiv> generated(std::int32_t objects)
{
    auto kiv = kivFileSample();
    Kiv& k = *kiv;
    for (std::int32_t i = 0; i < objects; ++i) {
        const orvo::String name = orvo::String::Format(L"object %d", int(i));
        const EcuDataRef ref{std::uint32_t(0x10000 + 4 * i), 2, 0};
        orvocom::KivItem* item = nullptr;
        switch (i % 15) {
        case 0: {
            orvocom::Region* r = k.createRegion();
            r->KivItem::setName(name);
            r->setStart(EcuDataRef{ref.address, 1, 0});
            r->setLength(0x100);
            r->setKind(i % 4);
            item = r;
            break;
        }
        case 1: item = k.addItem(std::make_unique<orvocom::Parameter>(&k, name, ref)); break;
        case 2: item = k.addItem(std::make_unique<orvocom::Option>(&k, name, ref)); break;
        case 3: item = k.addItem(std::make_unique<orvocom::Table>(&k, name, ref)); break;
        case 4: item = k.addItem(std::make_unique<orvocom::Map>(&k, name, ref)); break;
        case 5: {
            auto* s = static_cast<orvocom::UserScalar*>(k.addItem(std::make_unique<orvocom::UserScalar>(&k, name)));
            s->setFixedScaling(orvocom::Var::fromDouble(0.5 * i), orvocom::Var::fromDouble(-i));
            s->setFormatText(L"%.1f");
            s->setActive(true);
            break;
        }
        case 6: {
            auto text = std::make_unique<orvocom::EcuString>(&k);
            text->KivItem::setName(name);
            text->setDataRef(ref);
            text->setLength(std::uint16_t(8 + i % 24));
            item = k.addItem(std::move(text));
            break;
        }
        case 7: {
            auto* e = static_cast<orvocom::Enumeration*>(k.addItem(std::make_unique<orvocom::Enumeration>(&k, name)));
            for (std::int32_t n = 0; n < 1 + i % 5; ++n)
                e->addItem(orvo::String::Format(L"state %d", int(n)), orvocom::Var::fromInt32(n * i));
            break;
        }
        case 8: {
            auto* t = static_cast<orvocom::ParameterTable*>(k.addItem(std::make_unique<orvocom::ParameterTable>(&k, name)));
            const std::int16_t channels[] = {0, std::int16_t(i % 7), -1};
            t->setChannels(std::size(channels), channels);
            break;
        }
        case 9:
            if (k.table(orvocom::LogMapId)->count() < 255) {
                auto* l = static_cast<orvocom::LogMap*>(k.addItem(std::make_unique<orvocom::LogMap>(&k, name)));
                l->setMapBaseIndex(0);
                l->setLogParamIndex(0);
                l->setRemoveTimeMs(i % 1000);
                break;
            }
            [[fallthrough]];
        case 10: {
            auto* c = static_cast<orvocom::Category*>(k.addItem(std::make_unique<orvocom::Category>(&k)));
            c->KivItem::setName(name);
            c->setDescription(L"group");
            c->setParent(k.table(orvocom::CategoryId)->count() / 2 - 1);
            break;
        }
        case 11: k.addItem(std::make_unique<orvocom::Profile>(&k, name)); break;
        case 12: k.connections().push_back({name, i, {L"port=" + name}, orvocom::ProtocolSelection::fromIndex(i % 3)}); break;
        case 13: k.metaEntries().push_back({L"KEY_" + name, L"value", name}); break;
        default: k.accessLists[std::size_t(i % 2)].push_back({1700000000000 + i, i, i % 3 == 0, "licence " + std::to_string(i)});
        }
        if (auto* object = item ? dynamic_cast<orvocom::ComType*>(item) : nullptr) {
            object->setDescription(L"generated, one line of description text");
            object->setAttribute(L"_v", name);
            object->setOldNames({name + L" old"});
        }
    }
    // Reading completes the stored limits of the scaled objects; the source starts complete.
    k.getDataStream()->getRealLimits(nullptr, nullptr, orvocom::Axes(), false);
    for (orvocom::KivObjectId id : {orvocom::ParameterId, orvocom::OptionId, orvocom::TableId, orvocom::MapId})
        for (std::int32_t i = 0; i < k.table(id)->count(); ++i)
            static_cast<orvocom::ComType*>(k.table(id)->at(i))->getRealLimits(nullptr, nullptr, orvocom::Axes(), false);
    return kiv;
}

// One object's record as the newest version writes it.
using RecordFn = std::vector<std::uint8_t> (*)(orvocom::KivItem&);

template <class T>
std::vector<std::uint8_t> record(orvocom::KivItem& item)
{
    KivArchive ar;
    ar.startMemoryWrite(KivArchive::NewestVersion);
    static_cast<T&>(item).serialize(ar);
    return ar.content();
}

// Categories and profiles have no record of their own; the file holds these fields.
std::vector<std::uint8_t> categoryRecord(orvocom::KivItem& item)
{
    auto& c = static_cast<orvocom::Category&>(item);
    KivArchive ar;
    ar.startMemoryWrite(KivArchive::NewestVersion);
    c.serializeItemPart(ar);
    orvo::String texts[] = {c.getName(), c.description(), orvo::String::Format(L"%d", int(c.parentIndex()))};
    for (orvo::String& t : texts)
        ar.moveText(t);
    return ar.content();
}

std::vector<std::uint8_t> nameRecord(orvocom::KivItem& item)
{
    KivArchive ar;
    ar.startMemoryWrite(KivArchive::NewestVersion);
    orvo::String name = item.getName();
    ar.moveText(name);
    return ar.content();
}

TEST(KivFile, LargeDefinitionRoundTrips)
{
    auto kiv = generated(20000);
    auto back = kivFileLoad(kivFileSave(*kiv, KivArchive::NewestVersion));

    struct Kind { orvocom::KivObjectId id; RecordFn record; };
    const Kind kinds[] = {
        {orvocom::UndefinedId, &record<orvocom::Region>},   // the regions
        {orvocom::ParameterId, &record<orvocom::Parameter>},
        {orvocom::OptionId, &record<orvocom::Option>},
        {orvocom::TableId, &record<orvocom::Table>},
        {orvocom::MapId, &record<orvocom::Map>},
        {orvocom::UserScalarId, &record<orvocom::UserScalar>},
        {orvocom::StringId, &record<orvocom::EcuString>},
        {orvocom::EnumerationId, &record<orvocom::Enumeration>},
        {orvocom::ParameterTableId, &record<orvocom::ParameterTable>},
        {orvocom::LogMapId, &record<orvocom::LogMap>},
        {orvocom::CategoryId, &categoryRecord},
        {orvocom::ProfileId, &nameRecord},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.id);
        auto items = [&](Kiv& k) -> const orvocom::EcuItemCollection& {
            return kind.id == orvocom::UndefinedId ? k.regions() : *k.table(kind.id);
        };
        ASSERT_GE(items(*kiv).count(), 255);
        ASSERT_EQ(items(*back).count(), items(*kiv).count());
        for (std::int32_t i = 0; i < items(*kiv).count(); ++i)
            if (kind.record(*items(*kiv).at(i)) != kind.record(*items(*back).at(i))) {
                ADD_FAILURE() << "object " << i;
                break;
            }
    }
    EXPECT_EQ(back->findParameter(L"object 19951")->getIndex(), 1331);
    EXPECT_EQ(record<orvocom::DataStream>(*back->getDataStream()), record<orvocom::DataStream>(*kiv->getDataStream()));
    EXPECT_EQ(back->security().securable, true);
    for (std::size_t i = 0; i < orvocom::Security::CharCount; ++i)
        EXPECT_EQ(back->getSecurityChar(std::int32_t(i))->dataRef().address, kiv->getSecurityChar(std::int32_t(i))->dataRef().address);
    EXPECT_EQ(back->headerFields, kiv->headerFields);
    EXPECT_EQ(back->headerText, kiv->headerText);
    EXPECT_EQ(back->logSize, kiv->logSize);
    EXPECT_EQ(back->connections(), kiv->connections());
    EXPECT_EQ(back->accessLists, kiv->accessLists);
    // Reading adds the identity entry.
    std::vector<Kiv::MetaEntry> meta = back->metaEntries();
    std::erase_if(meta, [](const Kiv::MetaEntry& e) { return !e.empty() && e[0] == L"IDENTITY"; });
    EXPECT_EQ(meta, kiv->metaEntries());
    EXPECT_EQ(back->defaultProtocol(), kiv->defaultProtocol());
    EXPECT_EQ(back->descriptionsPath(), kiv->descriptionsPath());
}

TEST(KivFile, IdentityOnlyReadingStopsAfterTheNameAndSkipsTheCode)
{
    auto source = kivFileSample();
    const std::vector<std::uint8_t> plain = kivFileSave(*source, 35);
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
    auto kiv = kivFileSample();
    for (std::int32_t v = 16; v <= KivArchive::NewestVersion; ++v) {
        KivArchive ar;
        ar.startMemoryWrite();
        const std::vector<std::uint8_t> bytes = kivFileSave(*kiv, v);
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
