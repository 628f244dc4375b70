#pragma once
// A calibration region: a stretch of ECU memory that a calibration holds as one byte image,
// usually protected by a checksum stored at its end.

#include <cstdint>

#include "orvocom/orvocom_kivitem.h"
#include "orvocom/orvocom_kivxcpsettings.h"

namespace orvocom {

class Region : public KivItem
{
public:
    /// Discontinuous: no checksum of its own; summed into the next region's.
    static constexpr std::int32_t DiscontinuousKind = 2;

    explicit Region(Kiv* kiv = nullptr, const orvo::String& name = {});

    using KivItem::getComCode;

    int accept(orvo::Visitor& visitor) override;
    Region* clone() const override { return new Region(*this); }
    Region* asRegion() const override { return const_cast<Region*>(this); }
    KivObjectId getObjectType() const override { return UndefinedId; }
    /// Element i lies at start + i x step.
    EcuDataRef getComCode(const Axes& axes, ICalibration* cal = nullptr) const override;
    std::uint32_t getRawType(ICalibration* = nullptr) const override { return Var::Undefined; }
    /// Rebuilds the checksum set-up (width and byte order).
    void bindCalibration(ICalibration* cal) override;

    /// The first address, with the step between elements as its size.
    const EcuDataRef& start() const { return m_start; }
    void setStart(const EcuDataRef& start) { m_start = start; }
    /// The stored checksum; its size is the checksum's width.
    const EcuDataRef& checksumLocation() const { return m_checksum; }
    void setChecksumLocation(const EcuDataRef& location) { m_checksum = location; }
    const EcuDataRef& thirdRange() const { return m_third; }
    void setThirdRange(const EcuDataRef& range) { m_third = range; }
    std::uint32_t length() const { return m_length; }
    /// Moves the checksum location to the end.
    void setLength(std::uint32_t length);
    /// The length from the start to the checksum's end.
    void deriveLength();
    std::int32_t memoryType() const { return m_memoryType; }
    void setMemoryType(std::int32_t type) { m_memoryType = type; }
    /// 0 additive and 1 CRC checksums; 2 discontinuous and 3 have none.
    std::int32_t kind() const { return m_kind; }
    void setKind(std::int32_t kind) { m_kind = kind; }
    /// Its own mode, else the definition's.
    std::int32_t getEndianMode() const;
    std::int32_t ownEndianMode() const { return m_endianMode; }
    void setEndianMode(std::int32_t mode) { m_endianMode = mode; }
    bool isStored() const { return m_stored; }
    void setStored(bool stored) { m_stored = stored; }

    /// From the start to the checksum's end; false for a region of length 0.
    bool containsAddress(std::uint32_t address) const;
    /// The region's whole span.
    EcuDataRef getRange() const;
    bool hasChecksum() const;
    /// Width and byte order of the checksum as the last binding set them up.
    std::uint32_t checksumWidth() const { return m_checksumWidth; }
    std::int32_t checksumByteOrder() const { return m_checksumByteOrder; }

    /// The stored checksum, decoded in the region's byte order; typed by its width.
    Var readChecksum(ICalibration* cal = nullptr) const;
    /// Written under no mask with states kept.
    bool writeChecksum(ICalibration* cal, const Var& value) const;

    /// The definition-file record; fields an older version cannot hold are dropped with a warning.
    void serialize(KivArchive& ar);
    /// The record of the versions before V3.19: length, fixed name, start and third range, memory type.
    void serializeOldRegion(KivArchive& ar);
    /// What reading that record makes of its fields: no checksum place but the region's last byte.
    void setOldRecord(std::uint32_t length, const EcuDataRef& start, const EcuDataRef& third, std::int32_t memoryType);

    /// The XCP segment and pages of a region made from a description; not stored in the file.
    XcpSegmentInfo xcpSegment;

private:
    std::uint32_t m_length = 0;
    EcuDataRef m_start;
    EcuDataRef m_checksum;
    EcuDataRef m_third;
    std::int32_t m_memoryType = 0;
    std::int32_t m_kind = 0;
    std::int32_t m_endianMode = 0;
    std::uint32_t m_checksumWidth = 0;
    std::int32_t m_checksumByteOrder = 0;
    bool m_stored = true;
};

} // namespace orvocom
