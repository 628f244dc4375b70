#pragma once
// A text kept in ECU memory (a calibration name, a serial number) as 8-bit (UTF-8) or 16-bit
// characters; the character width is the element size of the object's data reference.

#include <cstdint>
#include <string>

#include "orvocom/orvocom_ecuobject.h"

namespace orvocom {

class EcuString : public EcuObject
{
public:
    using EcuObject::EcuObject;

    using EcuObject::getText;
    using EcuObject::readText;
    using EcuObject::writeText;

    int accept(orvo::Visitor& visitor) override;
    EcuString* clone() const override { return new EcuString(*this); }
    EcuString* asEcuString() const override { return const_cast<EcuString*>(this); }
    KivObjectId getObjectType() const override { return StringId; }
    std::int32_t getDependencyCount(ICalibration* = nullptr) const override { return 1; }
    MetaObject* getDependency(std::int32_t index, ICalibration* cal = nullptr) const override;
    /// The whole text: length characters of the character width.
    std::uint32_t getByteSize(ICalibration* cal = nullptr) const override;
    /// As readValueText.
    orvo::String readText(const Axes& axes, std::int32_t* status, ICalibration* cal = nullptr) const override;
    /// As writeValueText, with the caller's byte state.
    bool writeText(const orvo::String& text, const Axes& axes, std::uint8_t state,
                   ICalibration* cal = nullptr) const override;
    /// Exactly the object's bytes, their states kept (63): a longer text is cut, a shorter one padded
    /// with spaces; 16-bit characters lie most significant byte first in byte order 2. False
    /// without an address, a length or a calibration, and for other character widths.
    bool writeValueText(const orvo::String& text, ICalibration* cal = nullptr) const;
    /// Up to the first zero character; with `state`, the state of the first byte as well.
    /// Empty without an address, a length or a calibration.
    orvo::String readValueText(ICalibration* cal = nullptr, std::uint8_t* state = nullptr) const;
    /// The record of a memory object, then the length.
    void serialize(KivArchive& ar) override;

    /// Characters (bytes for 8-bit text).
    std::uint16_t length() const { return m_length; }
    void setLength(std::uint16_t length) { m_length = length; }
    std::uint32_t characterWidth() const { return dataRef().size == 2 ? 2 : 1; }

    /// The bytes as 8-bit text of the ANSI code page up to the first zero; empty when unusable.
    orvo::String getText(ICalibration* cal) const;
    /// The raw bytes; empty when the object has no address, no length or no calibration.
    std::string getBytes(ICalibration* cal = nullptr) const;
    bool setTextUtf8(const std::string& utf8, ICalibration* cal = nullptr) const;
    /// The number's lowest length bytes, most significant first.
    std::string numberBytes(std::uint64_t number) const;

private:
    static constexpr std::uint8_t kValueState = 63;
    bool storeText(const orvo::String& text, std::uint8_t state, ICalibration* cal) const;
    /// {address, width x length, flags}.
    EcuDataRef transferCode() const;

    std::uint16_t m_length = 0;
};

} // namespace orvocom
