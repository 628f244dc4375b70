#include "orvocom/orvocom_kivfile.h"

#include "orvo/orvo_archive.h"
#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_units_unitsmodel.h"
#include "orvocom/orvocom_category.h"
#include "orvocom/orvocom_datastream.h"
#include "orvocom/orvocom_ecuregister.h"
#include "orvocom/orvocom_eculogbuffer.h"
#include "orvocom/orvocom_ecustring.h"
#include "orvocom/orvocom_enumeration.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_kivelements.h"
#include "orvocom/orvocom_kivobjectiterator.h"
#include "orvocom/orvocom_legacycomstring.h"
#include "orvocom/orvocom_map.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_profile.h"
#include "orvocom/orvocom_region.h"
#include "orvocom/orvocom_security.h"
#include "orvocom/orvocom_securitychar.h"
#include "orvocom/orvocom_logmap.h"
#include "orvocom/orvocom_parametertable.h"
#include "orvocom/orvocom_table.h"
#include "orvocom/orvocom_userscalar.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <typeinfo>

namespace orvocom::kivfile {

namespace {

// Body sections by first version (code).
constexpr std::int32_t FirstRecordReaderVersion = 10;
constexpr std::int32_t FirstProtocolVariantVersion = 11;
constexpr std::int32_t LastDerivedMapKindVersion = 12;
constexpr std::int32_t FirstByteOrderVersion = 14;
constexpr std::int32_t FirstCurrentVersion = 16;
constexpr std::int32_t FirstLogSizeVersion = 19;
constexpr std::int32_t FirstCategoryListVersion = 23;
constexpr std::int32_t FirstConnectionsVersion = 24;
constexpr std::int32_t FirstProtocolVersion = 25;
constexpr std::int32_t FirstStringRecordVersion = 27;
constexpr std::int32_t FirstAccessListVersion = 32;
constexpr std::int32_t FirstUserUnitsVersion = 34;

// The built-in strings in file order: 1, 3, 4, 2, then 5 and 6.
constexpr KivObjectId StringOrder[] = {TitleId, AuthorId, SerialNumberId, CalibrationNameId, FeatureStatId, FeatureCtrlId};


void moveU8(KivArchive& ar, std::uint8_t& value)
{
    ar.moveBytes(&value, 1);
}

void moveCount16(KivArchive& ar, std::int32_t& count)
{
    if (!ar.isLoading() && count > 0x7FFF)
        throw orvo::ArchiveWriteFailException(
            orvo::String(orvo::translate("Too many objects of one kind for the file (%1, at most 32767)")).arg(int(count)));
    std::int16_t n = std::int16_t(count);
    serializeInt16(ar, n);
    if (ar.isLoading()) {
        // A negative count is corruption; no table can be that long.
        if (n < 0)
            throw orvo::ArchiveException(orvo::String("Archive appears to be corrupted"));
        count = n;
    }
}

void move8(KivArchive& ar, std::int32_t& low, std::int32_t& high)
{
    std::uint8_t b[8];
    for (int i = 0; i < 4; ++i) {
        b[i] = std::uint8_t(std::uint32_t(low) >> (8 * i));
        b[4 + i] = std::uint8_t(std::uint32_t(high) >> (8 * i));
    }
    ar.moveBytes(b, 8);
    low = std::int32_t(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24);
    high = std::int32_t(std::uint32_t(b[4]) | std::uint32_t(b[5]) << 8 | std::uint32_t(b[6]) << 16 | std::uint32_t(b[7]) << 24);
}

void moveObjectCode(KivArchive& ar, EcuObject& object)
{
    object.serializeDataRef(ar);
}

template <class T>
void readObjects(Kiv& kiv, KivArchive& ar, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i) {
        // Each record needs at least one byte; a count the rest of the file cannot hold fails
        // before anything is made for it.
        if (ar.remaining() == 0)
            throw orvo::ArchiveReadFailException();
        auto* object = static_cast<T*>(kiv.addItem(std::make_unique<T>(&kiv)));
        object->serialize(ar);
    }
}

template <class T>
void writeObjects(const EcuItemCollection& table, KivArchive& ar)
{
    for (std::int32_t i = 0; i < table.count(); ++i)
        static_cast<T*>(table.at(i))->serialize(ar);
}

void moveNameAndVersion(Kiv& kiv, KivArchive& ar)
{
    orvo::String name = kiv.ecuName();
    orvo::String version = kiv.ecuVersion();
    ar.serializeFixedText(name, 8);
    ar.serializeFixedText(version, 5);
    if (ar.isLoading()) {
        kiv.setEcuName(name);
        kiv.setEcuVersion(version);
    }
}

// The sections shared by both directions from the registers to the counts.
void moveBuiltIns(Kiv& kiv, KivArchive& ar)
{
    const std::int32_t v = ar.version();
    for (std::int32_t r : {0, 1, 2})
        moveObjectCode(ar, *kiv.getRegister(r));
    moveObjectCode(ar, *kiv.getLogBuffer());
    if (v >= FirstStringRecordVersion)
        moveObjectCode(ar, *kiv.getRegister(5));
    std::int16_t logLength = std::int16_t(kiv.getLogBuffer()->length());
    serializeInt16(ar, logLength);
    if (ar.isLoading())
        kiv.getLogBuffer()->setLength(std::uint16_t(logLength));
    if (v >= FirstStringRecordVersion) {
        for (KivObjectId kind : StringOrder)
            kiv.getFixedString(kind)->serialize(ar);
    } else {
        for (std::size_t i = 0; i < 4; ++i)
            moveObjectCode(ar, *kiv.getFixedString(StringOrder[i]));
        EcuString& second = *kiv.getFixedString(CalibrationNameId);
        std::int16_t length = std::int16_t(second.length());
        serializeInt16(ar, length);
        if (ar.isLoading())
            second.setLength(std::uint16_t(length));
    }
    ProtocolSelection& protocol = kiv.defaultProtocol();
    std::uint8_t variant = protocol.index() == 0 && protocol.maxWriteLength > 1 ? 1 : 0;
    std::uint8_t bigEndian = kiv.endianMode() == 2 ? 1 : 0;
    if (v >= FirstProtocolVariantVersion) {
        moveU8(ar, variant);
        if (ar.isLoading())
            kiv.setProtocolVariant(variant != 0);
    }
    // Files without the flag keep the definition's default, big-endian.
    if (v >= FirstByteOrderVersion) {
        moveU8(ar, bigEndian);
        if (ar.isLoading())
            kiv.setByteOrder(bigEndian != 0);
    }
}

void moveMeta(Kiv& kiv, KivArchive& ar)
{
    std::uint32_t count = std::uint32_t(kiv.metaEntries().size());
    ar.moveCount(count);
    if (ar.isLoading()) {
        // Every entry takes at least its own count.
        if (!ar.canRead(count, 4))
            throw orvo::ArchiveReadFailException();
        kiv.metaEntries().assign(count, {});
    }
    for (Kiv::MetaEntry& entry : kiv.metaEntries())
        serializeTextList(ar, entry);
}

void moveConnections(Kiv& kiv, KivArchive& ar)
{
    std::uint32_t count = std::uint32_t(kiv.connections().size());
    ar.moveCount(count);
    if (ar.isLoading()) {
        if (!ar.canRead(count, 4))
            throw orvo::ArchiveReadFailException();
        kiv.connections().assign(count, {});
    }
    for (Kiv::ConnectionRecord& c : kiv.connections()) {
        if (ar.version() >= FirstProtocolVersion) {
            ar.moveText(c.name);
            serializeInt32(ar, c.number);
            serializeTextList(ar, c.texts);
            c.protocol.serialize(ar);
            continue;
        }
        std::vector<orvo::String> all;
        if (!ar.isLoading()) {
            all.push_back(c.name);
            all.push_back(orvo::String::Format(L"%d", int(c.number)));
            all.insert(all.end(), c.texts.begin(), c.texts.end());
            if (!c.protocol.isInvalid())
                ar.warn(orvo::translate("Connection protocols cannot be stored in kiv files before version 3.24"));
        }
        serializeTextList(ar, all);
        if (ar.isLoading()) {
            c.name = all.size() > 0 ? all[0] : orvo::String();
            long number = 0;
            c.number = all.size() > 1 && all[1].ToLong(&number) ? std::int32_t(number) : 0;
            c.texts.assign(all.size() > 2 ? all.begin() + 2 : all.end(), all.end());
            c.protocol = ProtocolSelection::fromIndex(0);
        }
    }
}

void moveSecurity(Kiv& kiv, KivArchive& ar)
{
    std::uint8_t has = kiv.security().securable ? 1 : 0;
    moveU8(ar, has);
    if (ar.isLoading())
        kiv.security().securable = has != 0;
    if (has != 0)
        for (std::int32_t i = 0; i < 6; ++i)
            moveObjectCode(ar, *kiv.getSecurityChar(i));
}

// An address of 0 or -1 is a built-in object that was never placed.
bool placed(const EcuObject& object)
{
    const std::uint32_t a = object.dataRef().address;
    return a != 0 && a != 0xFFFFFFFFu;
}

bool hasUserUnits(const Kiv& kiv)
{
    return kiv.userUnits().quantityCount() != 0 || !kiv.userUnitsText.empty();
}

void markDynamicNameOptions(Kiv& kiv)
{
    KivObjectIterator it;
    for (it.reset(&kiv); it != KivObjectIterator::end(); it.next()) {
        const KivItem* item = it.current() ? it.current()->asKivItem() : nullptr;
        if (item && item->dynamicNameOption() >= 0)
            if (Option* option = kiv.getOption(item->dynamicNameOption()))
                option->setNamesItems(true);
    }
}

} // namespace

void warnLostDefinitionSections(const Kiv& kiv, KivArchive& ar)
{
    const std::int32_t v = ar.version();
    if (v < FirstStringRecordVersion) {
        if (placed(*kiv.getRegister(5)))
            ar.warn(orvo::translate("ProdID cannot be saved in kiv files before version 3.26"));
        for (KivObjectId kind : {FeatureStatId, FeatureCtrlId}) {
            const EcuString& s = *kiv.getFixedString(kind);
            if (placed(s) && s.length() != 0)
                ar.warn(orvo::translate("FeatureStat cannot be saved in kiv files before version 3.26"));
        }
    }
    if (v < FirstLogSizeVersion && (kiv.logSize[0] != 0 || kiv.logSize[1] != 0))
        ar.warn(orvo::translate("Logging size cannot be saved in kiv files before version 3.18"));
    if (v < FirstCategoryListVersion && kiv.table(CategoryId)->count() != 0)
        ar.warn(orvo::translate("Categories cannot be saved in kiv files before version 3.22"));
    if (v < FirstUserUnitsVersion && hasUserUnits(kiv))
        ar.warn(orvo::translate("User defined units can't be stored in KIV file versions prior to 3.33"));
}

void checkLogMapCount(const Kiv& kiv)
{
    // The file counts log maps in one byte.
    if (kiv.table(LogMapId)->count() > 0xFF)
        throw orvo::ArchiveWriteFailException(
            orvo::String(orvo::translate("Too many log maps for the file (%1, at most 255)")).arg(int(kiv.table(LogMapId)->count())));
}

void deriveLinkedMapKinds(Kiv& kiv)
{
    if (!kiv.hasChannelMapLinks())
        return;
    const EcuItemCollection& maps = *kiv.table(MapId);
    for (std::int32_t i = 0; i < kiv.table(ParameterId)->count(); ++i) {
        Parameter* channel = kiv.getParameter(i);
        const std::int32_t n = channel->linkedMapNumber();
        if (n < 1 || n > maps.count())
            continue;
        const orvo::String name = maps.at(n - 1)->getDisplayName(nullptr);
        channel->setLinkedMapKind(name == L"Fuel" || name == L"Fuel throttle" ? 1 : 2);
    }
}

namespace {

// The reader's errors name the format's fault; where it sits in the file is added here, as the
// details, keeping the error's kind and text.
[[noreturn]] void rethrowWithPosition(const orvo::ArchiveException& e, const KivArchive& ar)
{
    if (!e.details().empty())
        throw;
    const orvo::String where = orvo::String::Format(L"at byte %llu of %llu", static_cast<unsigned long long>(ar.position()),
                                                    static_cast<unsigned long long>(ar.content().size()));
    const std::type_info& kind = typeid(e);
    if (kind == typeid(orvo::ArchiveReadFailException))
        throw orvo::ArchiveReadFailException(e.message(), where);
    if (kind == typeid(orvo::ArchiveCorruptedException))
        throw orvo::ArchiveCorruptedException(e.message(), where);
    if (kind == typeid(orvo::ArchiveException))
        throw orvo::ArchiveException(e.message(), where);
    throw;
}

} // namespace

bool readCurrent(Kiv& kiv, KivArchive& ar)
{
    const std::int32_t v = ar.version();
    static_assert(sizeof kiv.verificationCode == KivArchive::VerificationSize);
    kiv.verificationCode.fill(0);
    if (v >= KivArchive::FirstVerifiedVersion)
        ar.readBytes(kiv.verificationCode.data(), kiv.verificationCode.size());
    moveNameAndVersion(kiv, ar);
    if (ar.isIdentityOnly())
        return true;
    if (v >= FirstAccessListVersion)
        for (auto& list : kiv.accessLists)
            serializeAccessList(ar, list);
    moveBuiltIns(kiv, ar);

    std::int32_t regions = 0, channels = 0, options = 0, tables = 0, maps = 0, scalars = 0, strings = 0,
                 enumerations = 0, channelTables = 0;
    for (std::int32_t* c : {&regions, &channels, &options, &tables, &maps, &scalars, &strings, &enumerations})
        moveCount16(ar, *c);
    std::uint8_t links = 0, hasStream = 0;
    moveU8(ar, links);
    moveU8(ar, hasStream);
    if (v >= FirstByteOrderVersion)
        moveCount16(ar, channelTables);
    kiv.setHasChannelMapLinks(links != 0);

    readObjects<Region>(kiv, ar, regions);
    readObjects<UserScalar>(kiv, ar, scalars);
    readObjects<Enumeration>(kiv, ar, enumerations);
    if (v >= FirstStringRecordVersion) {
        readObjects<EcuString>(kiv, ar, strings);
    } else {
        for (std::int32_t i = 0; i < strings; ++i) {
            legacy::ComString record;
            record.serialize(ar);
            auto text = std::make_unique<EcuString>(&kiv);
            record.toEcuString(*text);
            kiv.addItem(std::move(text));
        }
    }
    readObjects<Parameter>(kiv, ar, channels);
    readObjects<Option>(kiv, ar, options);
    readObjects<Table>(kiv, ar, tables);
    readObjects<Map>(kiv, ar, maps);
    if (hasStream != 0) {
        auto stream = std::make_unique<DataStream>(&kiv);
        stream->serialize(ar);
        kiv.setDataStream(std::move(stream));
    }
    moveSecurity(kiv, ar);
    std::uint8_t logMaps = 0;
    moveU8(ar, logMaps);
    readObjects<LogMap>(kiv, ar, logMaps);
    readObjects<ParameterTable>(kiv, ar, channelTables);
    if (v < FirstCurrentVersion) {
        if (v <= LastDerivedMapKindVersion)
            deriveLinkedMapKinds(kiv);
        completeAfterRead(kiv);
        return true;
    }

    move8(ar, kiv.headerFields[0], kiv.headerFields[1]);
    move8(ar, kiv.headerFields[2], kiv.headerFields[3]);
    ar.moveText(kiv.headerText);
    std::uint32_t profiles = 0;
    ar.moveCount(profiles);
    if (!ar.canRead(profiles, 4))
        throw orvo::ArchiveReadFailException();
    kiv.table(ProfileId)->clear();
    for (std::uint32_t i = 0; i < profiles; ++i) {
        orvo::String name;
        ar.moveText(name);
        kiv.addItem(std::make_unique<Profile>(&kiv, name));
    }
    if (v >= FirstLogSizeVersion)
        move8(ar, kiv.logSize[0], kiv.logSize[1]);
    if (v >= FirstCategoryListVersion) {
        std::uint32_t categories = 0;
        ar.moveCount(categories);
        if (!ar.canRead(categories, 12))
            throw orvo::ArchiveReadFailException();
        kiv.table(CategoryId)->clear();
        for (std::uint32_t i = 0; i < categories; ++i) {
            auto* c = static_cast<Category*>(kiv.addItem(std::make_unique<Category>(&kiv)));
            c->serializeItemPart(ar);
            orvo::String name, second;
            std::int32_t number = -1;
            ar.moveText(name);
            ar.moveText(second);
            serializeInt32(ar, number);
            c->KivItem::setName(name);
            c->setDescription(second);
            c->setParent(number);
        }
    }
    if (v >= FirstConnectionsVersion) {
        moveConnections(kiv, ar);
        moveMeta(kiv, ar);
    }
    if (v >= FirstProtocolVersion) {
        kiv.defaultProtocol().serialize(ar);
        orvo::String path = kiv.descriptionsPath();
        ar.moveText(path);
        kiv.setDescriptionsPath(path);
    }
    if (v >= FirstUserUnitsVersion) {
        orvo::String units;
        ar.moveText(units);
        // Units the model cannot read leave the definition without user units; the text is
        // kept and written back as it was.
        orvo::units::UnitsModel model;
        bool read = true;
        try {
            if (!units.empty())
                model.fromXmlString(units);
        } catch (const std::exception&) {
            model = orvo::units::UnitsModel();
            read = false;
        }
        if (read && model.quantityCount() == 0 && !units.empty()) {
            // Nothing parsed: only the document an empty model writes counts as no user units.
            orvo::String none;
            orvo::units::UnitsModel().toXmlString(none);
            read = units == none;
        }
        kiv.setUserUnits(model);
        if (!read)
            kiv.userUnitsText = units;
    }
    completeAfterRead(kiv);
    return true;
}

bool writeCurrent(const Kiv& constKiv, KivArchive& ar)
{
    // The shared routines move fields in both directions; writing only reads them.
    Kiv& kiv = const_cast<Kiv&>(constKiv);
    const std::int32_t v = ar.version();
    ar.setByteOrder(kiv.endianMode());
    ar.writeHeader();
    if (v >= KivArchive::FirstVerifiedVersion) {
        const std::uint8_t zeros[KivArchive::VerificationSize] = {};
        ar.writeBytes(zeros, sizeof zeros);
    }
    checkLogMapCount(kiv);
    if (v < FirstByteOrderVersion && kiv.table(ParameterTableId)->count() != 0)
        ar.warn(orvo::translate("Channel tables cannot be saved in kiv files before version 3.13"));

    warnLostDefinitionSections(kiv, ar);
    moveNameAndVersion(kiv, ar);
    if (v >= FirstAccessListVersion)
        for (auto& list : kiv.accessLists)
            serializeAccessList(ar, list);
    moveBuiltIns(kiv, ar);
    std::int32_t counts[] = {kiv.regions().count(),        kiv.table(ParameterId)->count(), kiv.table(OptionId)->count(),
                             kiv.table(TableId)->count(),  kiv.table(MapId)->count(),       kiv.table(UserScalarId)->count(),
                             kiv.table(StringId)->count(), kiv.table(EnumerationId)->count()};
    for (std::int32_t& c : counts)
        moveCount16(ar, c);
    std::uint8_t links = kiv.hasChannelMapLinks() ? 1 : 0;
    std::uint8_t hasStream = kiv.getDataStream() ? 1 : 0;
    moveU8(ar, links);
    moveU8(ar, hasStream);
    std::int32_t channelTables = kiv.table(ParameterTableId)->count();
    if (v >= FirstByteOrderVersion)
        moveCount16(ar, channelTables);

    writeObjects<Region>(kiv.regions(), ar);
    writeObjects<UserScalar>(*kiv.table(UserScalarId), ar);
    writeObjects<Enumeration>(*kiv.table(EnumerationId), ar);
    if (v >= FirstStringRecordVersion) {
        writeObjects<EcuString>(*kiv.table(StringId), ar);
    } else {
        for (std::int32_t i = 0; i < kiv.table(StringId)->count(); ++i) {
            legacy::ComString record;
            record.fromEcuString(*static_cast<EcuString*>(kiv.table(StringId)->at(i)));
            record.serialize(ar);
        }
    }
    writeObjects<Parameter>(*kiv.table(ParameterId), ar);
    writeObjects<Option>(*kiv.table(OptionId), ar);
    writeObjects<Table>(*kiv.table(TableId), ar);
    writeObjects<Map>(*kiv.table(MapId), ar);
    if (DataStream* stream = kiv.getDataStream())
        stream->serialize(ar);
    moveSecurity(kiv, ar);
    std::uint8_t logMaps = std::uint8_t(kiv.table(LogMapId)->count());
    moveU8(ar, logMaps);
    writeObjects<LogMap>(*kiv.table(LogMapId), ar);
    if (v >= FirstByteOrderVersion)
        writeObjects<ParameterTable>(*kiv.table(ParameterTableId), ar);
    if (v < FirstCurrentVersion)
        return true;

    move8(ar, kiv.headerFields[0], kiv.headerFields[1]);
    move8(ar, kiv.headerFields[2], kiv.headerFields[3]);
    ar.moveText(kiv.headerText);
    std::uint32_t profiles = std::uint32_t(kiv.table(ProfileId)->count());
    ar.moveCount(profiles);
    for (std::uint32_t i = 0; i < profiles; ++i) {
        orvo::String name = kiv.table(ProfileId)->at(std::int32_t(i))->getName();
        ar.moveText(name);
    }
    if (v >= FirstLogSizeVersion)
        move8(ar, kiv.logSize[0], kiv.logSize[1]);
    if (v >= FirstCategoryListVersion) {
        std::uint32_t categories = std::uint32_t(kiv.table(CategoryId)->count());
        ar.moveCount(categories);
        for (std::uint32_t i = 0; i < categories; ++i) {
            auto* c = static_cast<Category*>(kiv.table(CategoryId)->at(std::int32_t(i)));
            c->serializeItemPart(ar);
            orvo::String name = c->getName();
            orvo::String second = c->description();
            std::int32_t number = c->parentIndex();
            ar.moveText(name);
            ar.moveText(second);
            serializeInt32(ar, number);
        }
    }
    if (v >= FirstConnectionsVersion) {
        moveConnections(kiv, ar);
        moveMeta(kiv, ar);
    }
    if (v >= FirstProtocolVersion) {
        kiv.defaultProtocol().serialize(ar);
        orvo::String path = kiv.descriptionsPath();
        ar.moveText(path);
    }
    if (v >= FirstUserUnitsVersion) {
        // The model as edited; a text it could not read stays as it was while it is empty.
        orvo::String units;
        orvo::units::UnitsModel model(kiv.userUnits());
        if (model.quantityCount() == 0 && !kiv.userUnitsText.empty())
            units = kiv.userUnitsText;
        else
            model.toXmlString(units);
        ar.moveText(units);
    }
    return true;
}

void completeAfterRead(Kiv& kiv)
{
    kiv.rebuildUnitsDatabase();
    kiv.completeIdentity();
    kiv.reindexAll();
    kiv.rebuildUnsecurePages();
    // Whatever the record said, a user scalar that was read is in use.
    for (std::int32_t i = 0; i < kiv.table(UserScalarId)->count(); ++i)
        static_cast<UserScalar*>(kiv.table(UserScalarId)->at(i))->setActive(true);
    kiv.notifyKivChanged();
    markDynamicNameOptions(kiv);
    bool logCodes = false;
    for (std::int32_t i = 0; i < kiv.table(OptionId)->count() && !logCodes; ++i)
        logCodes = orvo::StartsWith(orvo::ToLower(kiv.getOption(i)->getDisplayName()), orvo::String(L"log code "));
    kiv.setHasLogCodeOptions(logCodes);
    kiv.clearAddressIndex();
    kiv.refreshDerivedState();
    kiv.applyVyk94Fixups();
}

bool readV3_13(Kiv& kiv, KivArchive& ar) { return readCurrent(kiv, ar); }
bool readV3_12(Kiv& kiv, KivArchive& ar) { return readCurrent(kiv, ar); }
bool readV3_11(Kiv& kiv, KivArchive& ar) { return readCurrent(kiv, ar); }
bool readV3_10(Kiv& kiv, KivArchive& ar) { return readCurrent(kiv, ar); }
bool readV3_09(Kiv& kiv, KivArchive& ar) { return readCurrent(kiv, ar); }
bool readV3_08(Kiv& kiv, KivArchive& ar) { return readFixedRecords(kiv, ar); }
bool readV3_07(Kiv& kiv, KivArchive& ar) { return readFixedRecords(kiv, ar); }
bool readV3_06(Kiv& kiv, KivArchive& ar) { return readFixedRecords(kiv, ar); }
bool readV3_05(Kiv& kiv, KivArchive& ar) { return readFixedRecords(kiv, ar); }
bool readV3_04(Kiv& kiv, KivArchive& ar) { return readFixedRecords(kiv, ar); }
bool readV3_03(Kiv& kiv, KivArchive& ar) { return readFixedRecords(kiv, ar); }
bool readV3_02(Kiv& kiv, KivArchive& ar) { return readFixedRecords(kiv, ar); }
bool readV3_01(Kiv& kiv, KivArchive& ar) { return readFixedRecords(kiv, ar); }
bool readV3_00(Kiv& kiv, KivArchive& ar) { return readFixedRecords(kiv, ar); }
bool readV2_00(Kiv& kiv, KivArchive& ar) { return readFixedRecords(kiv, ar); }
bool writeV3_06(const Kiv& kiv, KivArchive& ar) { return writeFixedRecords(kiv, ar); }
bool writeV3_09(const Kiv& kiv, KivArchive& ar) { return writeCurrent(kiv, ar); }
bool writeV3_10(const Kiv& kiv, KivArchive& ar) { return writeCurrent(kiv, ar); }
bool writeV3_11(const Kiv& kiv, KivArchive& ar) { return writeCurrent(kiv, ar); }
bool writeV3_12(const Kiv& kiv, KivArchive& ar) { return writeCurrent(kiv, ar); }

namespace {

using Reader = bool (*)(Kiv&, KivArchive&);
using Writer = bool (*)(const Kiv&, KivArchive&);

// By version code; V3.14 (15) never existed.
Reader readerOf(std::int32_t v)
{
    static constexpr Reader older[] = {readV2_00, readV3_00, readV3_01, readV3_02, readV3_03, readV3_04, readV3_05, readV3_06,
                                       readV3_07, readV3_08, readV3_09, readV3_10, readV3_11, readV3_12, readV3_13};
    if (v >= 0 && v < std::int32_t(std::size(older)))
        return older[v];
    if (v >= FirstCurrentVersion && v <= KivArchive::NewestVersion)
        return readCurrent;
    return nullptr;
}

Writer writerOf(std::int32_t v)
{
    switch (v) {
    case 7: return writeV3_06;
    case 10: return writeV3_09;
    case 11: return writeV3_10;
    case 12: return writeV3_11;
    case 13: return writeV3_12;
    case 14: return writeCurrent;
    default: return v >= FirstCurrentVersion && v <= KivArchive::NewestVersion ? writeCurrent : nullptr;
    }
}

} // namespace

void serialize(Kiv& kiv, KivArchive& ar)
{
    if (ar.isLoading()) {
        kiv.filePath = ar.path();
        kiv.fileVersion = ar.version();
        ar.readHeader();
        const std::int32_t v = ar.version();
        if (v == -2)
            throw KivArchiveCorvaneNotSupportedException();
        const Reader reader = readerOf(v);
        if (!reader) {
            std::string header = ar.headerText();
            for (char& c : header)
                if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
                    c = ' ';
            throw KivArchiveVersionNotSupportedException(orvo::FromUtf8(header));
        }
        try {
            if (!reader(kiv, ar))
                throw orvo::ArchiveReadFailException();
        } catch (const orvo::ArchiveException& e) {
            rethrowWithPosition(e, ar);
        }
        if (ar.isIdentityOnly()) {
            kiv.completeIdentity();
            kiv.scanIdentity(ar);
        }
        return;
    }
    const Writer writer = writerOf(ar.version());
    if (!writer) {
        ar.writeHeader();
        throw KivArchiveVersionNotSupportedException(kivVersionName(ar.version()));
    }
    if (!writer(kiv, ar))
        throw orvo::ArchiveWriteFailException();
}

} // namespace orvocom::kivfile

namespace orvocom {

void Kiv::serialize(KivArchive& ar)
{
    kivfile::serialize(*this, ar);
}

} // namespace orvocom
