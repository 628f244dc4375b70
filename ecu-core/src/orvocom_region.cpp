#include "orvocom/orvocom_region.h"

#include "orvo/orvo_stringarg.h"
#include "orvo/orvocom_icalibration.h"
#include "orvocom/orvocom_ecuobject.h"
#include "orvocom/orvocom_fieldcodec.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_kivelements.h"

#include <algorithm>

namespace orvocom {

namespace {

constexpr std::int32_t FirstDiscontinuousVersion = 26;
constexpr std::int32_t FirstRegionEndianVersion = 33;
constexpr std::int32_t FirstNamedRegionVersion = 20;

orvo::FieldCodec checksumCodec(std::uint32_t width, std::int32_t byteOrder)
{
    RawFieldDefinition definition;
    definition.byteCount = std::uint8_t(std::min<std::uint32_t>(width, 8));
    definition.swizzle = EcuObject::byteOrderMap(byteOrder, definition.byteCount);
    return orvo::FieldCodec(definition);
}

std::uint32_t unsignedType(std::uint32_t width)
{
    switch (width) {
    case 1: return Var::UInt8;
    case 2: return Var::UInt16;
    case 3: return Var::UInt24;
    case 4: return Var::UInt32;
    default: return Var::UInt64;
    }
}

} // namespace

Region::Region(Kiv* kiv, const orvo::String& name) : KivItem(kiv, name)
{
}

int Region::accept(orvo::Visitor& visitor)
{
    if (auto* target = dynamic_cast<orvo::VTarget<Region>*>(&visitor))
        return target->visit(*this);
    return KivItem::accept(visitor);
}

EcuDataRef Region::getComCode(const Axes& axes, ICalibration*) const
{
    if (axes.isScalar())
        return m_start;
    EcuDataRef ref = m_start;
    ref.address = std::uint32_t(std::int64_t(m_start.address) + std::int64_t(axes.index(0)) * m_start.size);
    return ref;
}

void Region::bindCalibration(ICalibration*)
{
    if (m_checksum.size == 0)
        return;
    m_checksumWidth = m_checksum.size & 0x0F;
    m_checksumByteOrder = getEndianMode();
}

void Region::setLength(std::uint32_t length)
{
    m_length = length;
    m_checksum.address = m_start.address + length - m_checksum.size;
}

void Region::deriveLength()
{
    m_length = m_checksum.address + m_checksum.size - m_start.address;
}

std::int32_t Region::getEndianMode() const
{
    if (m_endianMode != 0)
        return m_endianMode;
    return getKiv() ? getKiv()->endianMode() : 0;
}

bool Region::containsAddress(std::uint32_t address) const
{
    if (m_length == 0)
        return false;
    return address >= m_start.address &&
           std::uint64_t(address) < std::uint64_t(m_checksum.address) + m_checksum.size;
}

EcuDataRef Region::getRange() const
{
    EcuDataRef range;
    range.address = m_start.address;
    range.size = std::uint32_t(std::uint64_t(m_checksum.address) + m_checksum.size - m_start.address);
    range.addressExtension = m_start.addressExtension;
    return range;
}

bool Region::hasChecksum() const
{
    return m_kind != DiscontinuousKind && m_kind != 3 && m_checksum.size != 0 && m_checksum.hasAddress();
}

Var Region::readChecksum(ICalibration* cal) const
{
    ICalibration* source = calibrationOr(cal);
    if (!source)
        return Var();
    const std::uint32_t width = m_checksum.size & 0x0F;
    const EcuRaw raw = source->readRaw(m_checksum, nullptr);
    if (raw.empty())
        return Var();
    return Var(checksumCodec(width, getEndianMode()).decode(raw.payload()), unsignedType(width));
}

bool Region::writeChecksum(ICalibration* cal, const Var& value) const
{
    ICalibration* source = calibrationOr(cal);
    const std::uint32_t width = std::min<std::uint32_t>(m_checksum.size & 0x0F, 8);
    if (!source || width == 0)
        return false;
    const EcuRaw raw(checksumCodec(width, getEndianMode()).encode(value.payload), std::uint8_t(width));
    return source->writeRawMasked(m_checksum, raw, EcuRaw(), KeepState, true);
}

void Region::serializeOldRegion(KivArchive& ar)
{
    std::uint16_t length = std::uint16_t(m_length);
    serializeInt16(ar, length);
    orvo::String name = getName();
    ar.serializeFixedText(name, 20);
    serializeComCode(ar, m_start);
    serializeComCode(ar, m_third);
    std::uint8_t type = std::uint8_t(m_memoryType);
    ar.moveBytes(&type, 1);
    if (!ar.isLoading()) {
        if (m_endianMode != 0)
            ar.warn(orvo::translate(orvo::String("Per-region endian mode is not supported in pre v3.32 KIV files")));
        if (m_kind == DiscontinuousKind)
            ar.warn(orvo::translate(orvo::String("Can't have discontinuous regions in pre v3.25 KIV files")));
        return;
    }
    KivItem::setName(name);
    setOldRecord(length, m_start, m_third, type);
}

void Region::setOldRecord(std::uint32_t length, const EcuDataRef& start, const EcuDataRef& third, std::int32_t memoryType)
{
    m_start = start;
    m_third = third;
    m_memoryType = memoryType;
    m_kind = 0;
    // The old record has no checksum place; the last byte of the region stands for it.
    m_checksum = EcuDataRef{start.address + length - 1, 1, start.addressExtension};
    deriveLength();
    bindCalibration(nullptr);
}

void Region::serialize(KivArchive& ar)
{
    if (ar.version() < FirstNamedRegionVersion) {
        serializeOldRegion(ar);
        return;
    }
    orvo::String name = getName();
    ar.moveText(name);
    if (ar.isLoading())
        KivItem::setName(name);
    serializeComCode(ar, m_start);
    serializeComCode(ar, m_checksum);
    serializeComCode(ar, m_third);
    serializeInt32(ar, m_memoryType);
    serializeInt32(ar, m_kind);
    if (ar.version() >= FirstRegionEndianVersion) {
        serializeInt32(ar, m_endianMode);
    } else if (!ar.isLoading() && m_endianMode != 0) {
        ar.warn(orvo::translate(orvo::String("Per-region endian mode is not supported in pre v3.32 KIV files")));
    }
    if (!ar.isLoading() && ar.version() < FirstDiscontinuousVersion && m_kind == DiscontinuousKind)
        ar.warn(orvo::translate(orvo::String("Can't have discontinuous regions in pre v3.25 KIV files")));
    if (ar.isLoading()) {
        deriveLength();
        bindCalibration(nullptr);
    }
}

} // namespace orvocom
