// The bodies of the oldest definition files: V3.00 to V3.08 with the 75-byte scaled-object form
// and its per-version tails, and V2.00 with its own fixed layout and 2-byte codes.

#include "orvocom/orvocom_kivfile.h"

#include "orvo/orvo_archive.h"
#include "orvo/orvo_stringarg.h"
#include "orvocom/orvocom_datastream.h"
#include "orvocom/orvocom_ecucomcode.h"
#include "orvocom/orvocom_ecuregister.h"
#include "orvocom/orvocom_eculogbuffer.h"
#include "orvocom/orvocom_ecustring.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_kivelements.h"
#include "orvocom/orvocom_map.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_region.h"
#include "orvocom/orvocom_security.h"
#include "orvocom/orvocom_securitychar.h"
#include "orvocom/orvocom_logmap.h"
#include "orvocom/orvocom_table.h"
#include "orvocom/orvocom_userscalar.h"

#include <cstring>
#include <memory>

namespace orvocom::kivfile {

namespace {

// Version codes of the fixed-record files and the first version of each section.
constexpr std::int32_t V2_00 = 0;
constexpr std::int32_t FirstStringLengthVersion = 2;   // V3.01: four string codes and a length
constexpr std::int32_t FirstMapLinksVersion = 3;       // V3.02
constexpr std::int32_t FirstDataStreamVersion = 4;     // V3.03
constexpr std::int32_t FirstUserScalarVersion = 6;     // V3.05: user scalars, wider records
constexpr std::int32_t FirstStringObjectVersion = 7;   // V3.06
constexpr std::int32_t FirstNarrowIndexVersion = 8;    // V3.07: indexes inside the prefix
constexpr std::int32_t FirstSecurityVersion = 9;       // V3.08: security and log maps
constexpr std::int32_t V3_06 = 7;

constexpr KivObjectId FixedStringOrder[] = {TitleId, AuthorId, SerialNumberId, CalibrationNameId};


void moveFixedU8(KivArchive& ar, std::uint8_t& value)
{
    ar.moveBytes(&value, 1);
}

void moveFlag(KivArchive& ar, bool& value)
{
    std::uint8_t b = value ? 1 : 0;
    moveFixedU8(ar, b);
    value = b != 0;
}

void moveCount(KivArchive& ar, std::int32_t& count)
{
    if (!ar.isLoading() && count > 0x7FFF)
        throw orvo::ArchiveWriteFailException(
            orvo::String(orvo::translate("Too many objects of one kind for the file (%1, at most 32767)")).arg(int(count)));
    std::int16_t n = std::int16_t(count);
    serializeInt16(ar, n);
    if (ar.isLoading()) {
        if (n < 0)
            throw orvo::ArchiveException(orvo::String("Archive appears to be corrupted"));
        count = n;
    }
}

// The 78 bytes that begin every scaled record of V3.00 to V3.08: the 75-byte form, then the
// user-scalar index and the inverse flag from V3.07 (three ignored bytes before).
void moveFixedPrefix(KivArchive& ar, FixedScaledRecord& r)
{
    ar.serializeFixedText(r.name, 20);
    ar.serializeFixedText(r.units, 6);
    serializeComCode(ar, r.code);
    ar.serializeFloat(r.multiplier);
    ar.serializeFloat(r.offset);
    moveFlag(ar, r.readOnly);
    moveFlag(ar, r.hasMask);
    moveFlag(ar, r.isSigned);
    moveFlag(ar, r.fractional);
    serializeInt16(ar, r.displayFormat);
    serializeInt32(ar, r.mask);
    std::int32_t reserved = 0;
    serializeInt32(ar, reserved);
    moveFlag(ar, r.tableFollows);
    serializeDouble(ar, r.storedMinimum);
    serializeDouble(ar, r.storedMaximum);
    if (ar.version() >= FirstNarrowIndexVersion) {
        serializeInt16(ar, r.userScalarIndex);
        moveFlag(ar, r.reciprocal);
    } else {
        std::uint8_t ignored[3] = {};
        ar.moveBytes(ignored, 3);
    }
}

void moveWideIndex(KivArchive& ar, std::int32_t& index)
{
    serializeInt32(ar, index);
}

// The low 16 bits of a 4-byte slot.
void moveSlotIndex(KivArchive& ar, std::int32_t& index)
{
    std::int32_t slot = index < 0 ? 0xFFFF : index;
    serializeInt32(ar, slot);
    if (ar.isLoading())
        index = std::int16_t(slot & 0xFFFF);
}

// Reads the conversion table that follows a record, then hands the record to the object.
void finishRecord(KivArchive& ar, ComType& object, const FixedScaledRecord& r)
{
    FunctionTableRef table;
    if (r.tableFollows) {
        table = FunctionTable::readArrays(ar);
        if (!table)
            throw orvo::ArchiveReadFailException();
    }
    object.assignFromFixedRecord(r, table.get());
}

void writeTrailer(KivArchive& ar, const ComType& object)
{
    if (const FunctionTable* table = object.getFunctionTable(nullptr))
        table->writeArrays(ar);
}

FixedScaledRecord recordOf(const ComType& object, KivArchive& ar)
{
    object.warnLostFields(ar);
    return object.fixedRecord();
}

template <class T>
T* newObject(Kiv& kiv, KivArchive& ar)
{
    // Every record holds bytes; a count the rest of the file cannot hold fails before anything is
    // made for it.
    if (ar.remaining() == 0)
        throw orvo::ArchiveReadFailException();
    return static_cast<T*>(kiv.addItem(std::make_unique<T>(&kiv)));
}

void moveChannel(KivArchive& ar, Parameter& channel)
{
    const std::int32_t v = ar.version();
    FixedScaledRecord r = ar.isLoading() ? FixedScaledRecord() : recordOf(channel, ar);
    moveFixedPrefix(ar, r);
    std::int16_t linked = std::int16_t(channel.linkedMapNumber());
    serializeInt16(ar, linked);
    if (v >= FirstUserScalarVersion && v < FirstNarrowIndexVersion)
        moveWideIndex(ar, r.userScalarIndex);
    if (!ar.isLoading())
        return writeTrailer(ar, channel);
    channel.setLinkedMapNumber(std::uint16_t(linked));
    channel.setLinkedMapKind(0);
    finishRecord(ar, channel, r);
}

void moveOption(KivArchive& ar, Option& option)
{
    const std::int32_t v = ar.version();
    FixedScaledRecord r = ar.isLoading() ? FixedScaledRecord() : recordOf(option, ar);
    moveFixedPrefix(ar, r);
    if (v >= FirstUserScalarVersion && v < FirstNarrowIndexVersion)
        moveWideIndex(ar, r.userScalarIndex);
    if (!ar.isLoading())
        return writeTrailer(ar, option);
    finishRecord(ar, option, r);
}

void moveTable(KivArchive& ar, Table& table)
{
    const std::int32_t v = ar.version();
    FixedScaledRecord r = ar.isLoading() ? FixedScaledRecord() : recordOf(table, ar);
    moveFixedPrefix(ar, r);
    table.axis().serializeLegacy16(ar);
    std::int32_t axisScalar = table.axis().userScalarIndex();
    if (v >= FirstUserScalarVersion && v < FirstNarrowIndexVersion) {
        moveWideIndex(ar, r.userScalarIndex);
        serializeInt16(ar, axisScalar);
        std::uint8_t ignored[2] = {};
        ar.moveBytes(ignored, 2);
    } else if (v >= FirstNarrowIndexVersion) {
        serializeInt16(ar, axisScalar);
    }
    if (!ar.isLoading())
        return writeTrailer(ar, table);
    table.setAxisUserScalarIndex(v >= FirstUserScalarVersion ? axisScalar : -1);
    finishRecord(ar, table, r);
}

void moveMap(KivArchive& ar, Map& map)
{
    const std::int32_t v = ar.version();
    FixedScaledRecord r = ar.isLoading() ? FixedScaledRecord() : recordOf(map, ar);
    moveFixedPrefix(ar, r);
    map.xAxis().serializeLegacy32(ar);
    map.yAxis().serializeLegacy32(ar);
    std::array<std::int32_t, 3> words = map.words();
    for (std::int32_t& w : words)
        serializeInt32(ar, w);
    std::uint8_t code = std::uint8_t(map.mapCode());
    moveFixedU8(ar, code);
    std::int32_t xScalar = map.xAxis().userScalarIndex();
    std::int32_t yScalar = map.yAxis().userScalarIndex();
    if (v >= FirstUserScalarVersion && v < FirstNarrowIndexVersion) {
        moveWideIndex(ar, r.userScalarIndex);
        moveSlotIndex(ar, xScalar);
        moveSlotIndex(ar, yScalar);
    } else if (v >= FirstNarrowIndexVersion) {
        serializeInt16(ar, xScalar);
        serializeInt16(ar, yScalar);
    }
    if (!ar.isLoading())
        return writeTrailer(ar, map);
    map.setWords(words[0], words[1], words[2]);
    map.setMapCode(code);
    map.setXUserScalarIndex(std::int16_t(v >= FirstUserScalarVersion ? xScalar : -1));
    map.setYUserScalarIndex(std::int16_t(v >= FirstUserScalarVersion ? yScalar : -1));
    finishRecord(ar, map, r);
}

void moveString(KivArchive& ar, EcuString& text)
{
    FixedScaledRecord r;
    if (!ar.isLoading()) {
        r.name = text.getDisplayName(nullptr);
        r.code = text.dataRef();
        r.readOnly = text.isReadOnly();
    }
    moveFixedPrefix(ar, r);
    std::uint16_t length = text.length();
    serializeInt16(ar, length);
    if (!ar.isLoading())
        return;
    FunctionTableRef ignored;
    if (r.tableFollows && !(ignored = FunctionTable::readArrays(ar)))
        throw orvo::ArchiveReadFailException();
    text.KivItem::setName(r.name);
    text.setDataRef(r.code);
    text.setReadOnly(r.readOnly);
    text.setLength(length);
}

void moveDataStream(KivArchive& ar, DataStream& stream)
{
    FixedScaledRecord r = ar.isLoading() ? FixedScaledRecord() : recordOf(stream, ar);
    moveFixedPrefix(ar, r);
    std::uint16_t count = std::uint16_t(stream.entryCount());
    serializeInt16(ar, count);
    if (!ar.isLoading())
        return writeTrailer(ar, stream);
    // Only the name, units, code and the read-only flag count in these records.
    FixedScaledRecord kept;
    kept.name = r.name;
    kept.units = r.units;
    kept.code = r.code;
    kept.code.size = 2;
    kept.readOnly = r.readOnly;
    kept.tableFollows = r.tableFollows;
    finishRecord(ar, stream, kept);
    stream.setEntryCount(count);
}

void moveFixedNameAndVersion(Kiv& kiv, KivArchive& ar)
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

void moveHeaderBlock(Kiv& kiv, KivArchive& ar)
{
    for (std::int32_t r : {0, 1, 2})
        kiv.getRegister(r)->serializeDataRef(ar);
    kiv.getLogBuffer()->serializeDataRef(ar);
    std::int16_t logLength = std::int16_t(kiv.getLogBuffer()->length());
    serializeInt16(ar, logLength);
    if (ar.isLoading())
        kiv.getLogBuffer()->setLength(std::uint16_t(logLength));
    if (ar.version() < FirstStringLengthVersion) {
        kiv.getFixedString(TitleId)->serializeDataRef(ar);
        return;
    }
    for (KivObjectId kind : FixedStringOrder)
        kiv.getFixedString(kind)->serializeDataRef(ar);
    EcuString& second = *kiv.getFixedString(CalibrationNameId);
    std::int16_t length = std::int16_t(second.length());
    serializeInt16(ar, length);
    if (ar.isLoading())
        second.setLength(std::uint16_t(length));
}

// --- V2.00 ---

std::uint16_t u16At(const std::uint8_t* p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}

std::int16_t i16At(const std::uint8_t* p)
{
    return std::int16_t(u16At(p));
}

EcuDataRef codeAt(const std::uint8_t* p)
{
    EcuComCode code;
    code.setCode16(u16At(p));
    return code.toAddressRange();
}

orvo::String textAt(const std::uint8_t* p, std::size_t n)
{
    std::size_t used = 0;
    while (used < n && p[used] != 0)
        ++used;
    return orvo::String(orvo::FromAnsi(reinterpret_cast<const char*>(p), used));
}

// The 34 bytes every V2.00 object record begins with.
FixedScaledRecord v2Record(const std::uint8_t* p)
{
    FixedScaledRecord r;
    r.name = textAt(p, 20);
    r.code = codeAt(p + 20);
    r.units = textAt(p + 22, 5);
    r.multiplier = i16At(p + 27) / 256.0;
    r.offset = i16At(p + 29);
    r.readOnly = (p[31] & 0x01) != 0;
    r.hasMask = (p[32] & 0x01) != 0;
    r.isSigned = (p[32] & 0x02) != 0;
    r.fractional = (p[32] & 0x04) != 0;
    r.displayFormat = std::int16_t((p[32] >> 3) & 0x03);
    r.mask = p[33];
    return r;
}

void setV2Axis(Axis& axis, const std::uint8_t* count, const std::uint8_t* source, bool optionFlag)
{
    axis.setSourceFlags(optionFlag ? 2 : 0);
    axis.setPointCount(count[0]);
    axis.setStartValue(Var::fromDouble(double(i16At(count + 1))));
    axis.setStepValue(Var::fromDouble(double(i16At(count + 3))));
    axis.setSourceIndex(u16At(source));
    axis.setUserScalarIndex(-1);
}

bool readV2Body(Kiv& kiv, KivArchive& ar)
{
    std::uint8_t head[78];
    ar.readBytes(head, 13);
    kiv.setEcuName(textAt(head, 8));
    kiv.setEcuVersion(textAt(head + 8, 5));
    if (ar.isIdentityOnly())
        return true;
    ar.readBytes(head + 13, sizeof head - 13);
    // Offsets below are those of the file.
    const auto h = [&head](std::size_t offset) { return head + (offset - 64); };
    for (std::int32_t r : {0, 1, 2})
        kiv.getRegister(r)->setDataRef(codeAt(h(84 + 2 * std::size_t(r))));
    kiv.getLogBuffer()->setDataRef(codeAt(h(90)));
    kiv.getLogBuffer()->setLength(8);
    kiv.getFixedString(CalibrationNameId)->setDataRef(codeAt(h(100)));
    kiv.getFixedString(CalibrationNameId)->setLength(8);
    kiv.getFixedString(TitleId)->setDataRef(codeAt(h(124)));
    const std::int32_t maps = *h(126);
    const std::int32_t tables = *h(127);
    const std::int32_t channels = i16At(h(128));
    const std::int32_t options = i16At(h(130));
    if (channels < 0 || options < 0)
        throw orvo::ArchiveException(orvo::String("Archive appears to be corrupted"));
    kiv.setHasChannelMapLinks((*h(135) & 0x02) != 0);

    auto* region = static_cast<Region*>(kiv.addItem(std::make_unique<Region>(&kiv)));
    region->KivItem::setName(L"Region 1");
    region->setOldRecord(std::uint16_t(i16At(h(132))), codeAt(h(102)), codeAt(h(92)), 0);

    // Counts are checked against what the file holds before any object is made.
    if (!ar.canRead(std::uint64_t(channels + options) * 38 + std::uint64_t(maps) * 111 + std::uint64_t(tables) * 76, 1))
        throw orvo::ArchiveReadFailException();
    std::uint8_t rec[111];
    for (std::int32_t i = 0; i < channels; ++i) {
        ar.readBytes(rec, 38);
        auto* channel = static_cast<Parameter*>(kiv.addItem(std::make_unique<Parameter>(&kiv)));
        channel->setLinkedMapNumber(rec[34]);
        channel->setLinkedMapKind(0);
        channel->assignFromFixedRecord(v2Record(rec));
    }
    for (std::int32_t i = 0; i < options; ++i) {
        ar.readBytes(rec, 38);
        kiv.addItem(std::make_unique<Option>(&kiv));
        kiv.getOption(kiv.table(OptionId)->count() - 1)->assignFromFixedRecord(v2Record(rec));
    }
    for (std::int32_t i = 0; i < maps; ++i) {
        ar.readBytes(rec, 111);
        auto* map = static_cast<Map*>(kiv.addItem(std::make_unique<Map>(&kiv)));
        setV2Axis(map->xAxis(), rec + 38, rec + 68, (rec[105] & 0x01) != 0);
        setV2Axis(map->yAxis(), rec + 70, rec + 100, (rec[105] & 0x02) != 0);
        map->setMapCode(rec[102]);
        map->setWords(rec[103], rec[104], 0);
        map->assignFromFixedRecord(v2Record(rec));
    }
    for (std::int32_t i = 0; i < tables; ++i) {
        ar.readBytes(rec, 76);
        auto* table = static_cast<Table*>(kiv.addItem(std::make_unique<Table>(&kiv)));
        setV2Axis(table->axis(), rec + 38, rec + 68, false);
        table->assignFromFixedRecord(v2Record(rec));
    }
    completeAfterRead(kiv);
    return true;
}

} // namespace

bool readFixedRecords(Kiv& kiv, KivArchive& ar)
{
    const std::int32_t v = ar.version();
    if (v == V2_00)
        return readV2Body(kiv, ar);
    moveFixedNameAndVersion(kiv, ar);
    if (ar.isIdentityOnly())
        return true;
    moveHeaderBlock(kiv, ar);

    std::int32_t regions = 0, channels = 0, options = 0, tables = 0, maps = 0, scalars = 0, strings = 0;
    for (std::int32_t* c : {&regions, &channels, &options, &tables, &maps})
        moveCount(ar, *c);
    if (v >= FirstUserScalarVersion)
        moveCount(ar, scalars);
    if (v >= FirstStringObjectVersion)
        moveCount(ar, strings);
    std::uint8_t links = 0, hasStream = 0;
    if (v >= FirstMapLinksVersion)
        moveFixedU8(ar, links);
    if (v >= FirstDataStreamVersion)
        moveFixedU8(ar, hasStream);
    kiv.setHasChannelMapLinks(links != 0);

    for (std::int32_t i = 0; i < regions; ++i)
        newObject<Region>(kiv, ar)->serializeOldRegion(ar);
    for (std::int32_t i = 0; i < scalars; ++i) {
        auto* scalar = newObject<UserScalar>(kiv, ar);
        if (v >= FirstSecurityVersion)
            scalar->serialize(ar);
        else
            scalar->serializeLegacyRecord(ar);
    }
    for (std::int32_t i = 0; i < strings; ++i)
        moveString(ar, *newObject<EcuString>(kiv, ar));
    for (std::int32_t i = 0; i < channels; ++i)
        moveChannel(ar, *newObject<Parameter>(kiv, ar));
    for (std::int32_t i = 0; i < options; ++i)
        moveOption(ar, *newObject<Option>(kiv, ar));
    for (std::int32_t i = 0; i < tables; ++i)
        moveTable(ar, *newObject<Table>(kiv, ar));
    for (std::int32_t i = 0; i < maps; ++i)
        moveMap(ar, *newObject<Map>(kiv, ar));
    if (hasStream != 0) {
        auto stream = std::make_unique<DataStream>(&kiv);
        moveDataStream(ar, *stream);
        kiv.setDataStream(std::move(stream));
    }
    if (v >= FirstSecurityVersion) {
        std::uint8_t has = 0;
        moveFixedU8(ar, has);
        kiv.security().securable = has != 0;
        if (has != 0)
            for (std::int32_t i = 0; i < 6; ++i)
                kiv.getSecurityChar(i)->serializeDataRef(ar);
        std::uint8_t logMaps = 0;
        moveFixedU8(ar, logMaps);
        for (std::uint8_t i = 0; i < logMaps; ++i)
            newObject<LogMap>(kiv, ar)->serialize(ar);
    }
    if (v >= FirstStringObjectVersion)
        deriveLinkedMapKinds(kiv);
    completeAfterRead(kiv);
    return true;
}

bool writeFixedRecords(const Kiv& constKiv, KivArchive& ar)
{
    Kiv& kiv = const_cast<Kiv&>(constKiv);
    if (ar.version() != V3_06) {
        ar.writeHeader();
        throw KivArchiveVersionNotSupportedException(kivVersionName(ar.version()));
    }
    ar.setByteOrder(kiv.endianMode());
    ar.writeHeader();
    if (kiv.table(ParameterTableId)->count() != 0)
        ar.warn(orvo::translate("Channel tables cannot be saved in kiv files before version 3.13"));
    if (kiv.table(LogMapId)->count() != 0)
        ar.warn(orvo::translate("Log maps cannot be saved in kiv files before version 3.08"));
    warnLostDefinitionSections(kiv, ar);
    if (kiv.table(EnumerationId)->count() != 0)
        ar.warn(orvo::translate("Enumerations cannot be saved in kiv files before version 3.09"));
    if (kiv.security().securable)
        ar.warn(orvo::translate("Security codes cannot be saved in kiv files before version 3.08"));

    moveFixedNameAndVersion(kiv, ar);
    moveHeaderBlock(kiv, ar);
    std::int32_t counts[] = {kiv.regions().count(), kiv.table(ParameterId)->count(), kiv.table(OptionId)->count(),
                             kiv.table(TableId)->count(), kiv.table(MapId)->count(), kiv.table(UserScalarId)->count(),
                             kiv.table(StringId)->count()};
    for (std::int32_t& c : counts)
        moveCount(ar, c);
    std::uint8_t links = kiv.hasChannelMapLinks() ? 1 : 0;
    std::uint8_t hasStream = kiv.getDataStream() ? 1 : 0;
    moveFixedU8(ar, links);
    moveFixedU8(ar, hasStream);
    for (std::int32_t i = 0; i < kiv.regions().count(); ++i)
        static_cast<Region*>(kiv.regions().at(i))->serializeOldRegion(ar);
    for (std::int32_t i = 0; i < kiv.table(UserScalarId)->count(); ++i)
        static_cast<UserScalar*>(kiv.table(UserScalarId)->at(i))->serializeLegacyRecord(ar);
    for (std::int32_t i = 0; i < kiv.table(StringId)->count(); ++i)
        moveString(ar, *static_cast<EcuString*>(kiv.table(StringId)->at(i)));
    for (std::int32_t i = 0; i < kiv.table(ParameterId)->count(); ++i)
        moveChannel(ar, *kiv.getParameter(i));
    for (std::int32_t i = 0; i < kiv.table(OptionId)->count(); ++i)
        moveOption(ar, *kiv.getOption(i));
    for (std::int32_t i = 0; i < kiv.table(TableId)->count(); ++i)
        moveTable(ar, *static_cast<Table*>(kiv.table(TableId)->at(i)));
    for (std::int32_t i = 0; i < kiv.table(MapId)->count(); ++i)
        moveMap(ar, *static_cast<Map*>(kiv.table(MapId)->at(i)));
    if (DataStream* stream = kiv.getDataStream())
        moveDataStream(ar, *stream);
    return true;
}

} // namespace orvocom::kivfile
