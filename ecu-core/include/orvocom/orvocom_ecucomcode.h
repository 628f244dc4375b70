#pragma once
// How the definition model names a place in ECU memory towards the communication engine: an
// address, a size class and flag bits, with the 16-, 24- and 32-bit packed forms the native
// protocol variants and the definition file carry.

#include <cstdint>

#include "orvo/orvocom_ecudataref.h"
#include "orvo/orvocom_ecuraw.h"
#include "orvo/orvocom_var.h"

namespace orvo {
class FieldCodec;
}

namespace orvocom {

class EcuComCode
{
public:
    /// The code names one of the ECU's registers (its number in the address's low byte).
    static constexpr std::uint8_t RegisterFlag = 0x40;
    static constexpr std::uint8_t SizeMask = 0x07;
    static constexpr std::uint8_t FurtherFlagsMask = 0x38;

    EcuComCode() = default;

    /// The empty code for address -1 (the extension is not used); throws std::domain_error
    /// "EcuComCode::fromDataRef: Invalid size" for a size without a size field.
    static EcuComCode fromDataRef(const EcuDataRef& ref);
    /// A register code gives address -1 and size 1; the extension is 0.
    EcuDataRef toAddressRange() const;
    /// Form 2 the 16-bit form, 3 the 24-bit form, any other the 32-bit form.
    static EcuComCode fromPackedForm(std::uint32_t value, std::uint32_t form);
    /// The packed code passed through the element codec as a raw element of `form` bytes (2, 3
    /// or 4; other forms give an empty element). The 16-bit form carries bits 14 and 15 set.
    static EcuRaw encodeDataRef(const EcuDataRef& ref, std::uint32_t form, const orvo::FieldCodec& codec, bool* ok);

    std::uint32_t address() const { return m_address; }
    void setAddress(std::uint32_t address) { m_address = address; }
    std::uint8_t flags() const { return m_flags; }
    std::uint8_t sizeField() const { return m_flags & SizeMask; }
    /// Bits 3 to 5, carried unchanged between the forms.
    std::uint8_t furtherFlags() const { return (m_flags & FurtherFlagsMask) >> 3; }
    bool isRegister() const { return (m_flags & RegisterFlag) != 0; }
    bool isEmpty() const { return m_address == 0 && m_flags == 0; }

    /// 0, 1 to 4, 8, 16 or 32 bytes.
    std::uint32_t byteSize() const;
    /// False (code unchanged) for a byte size without a size field.
    bool setByteSize(std::uint32_t bytes);

    std::uint16_t getCode16(bool* ok = nullptr) const;
    std::uint32_t getCode24(bool* ok = nullptr) const;
    std::uint32_t getCode32(bool* ok = nullptr) const;
    void setCode16(std::uint16_t value);
    void setCode24(std::uint32_t value);
    void setCode32(std::uint32_t value);

    friend bool operator==(const EcuComCode&, const EcuComCode&) = default;

private:
    std::uint32_t m_address = 0;
    std::uint8_t m_flags = 0;
};

/// A communication-code typed value of the code's form: cc16, cc24 or cc32 by its size.
Var varFromComCode(const EcuComCode& code);
/// A value taken as a code: floating values truncated, the payload's low 32 bits as address,
/// the form (16, 24 or 32 bits) from the size nibble.
EcuComCode comCodeOf(const Var& value);
/// The code a pointer element of `width` bytes (2, 3 or 4) holds in its packed form; the empty
/// code for an undefined value or another width.
EcuComCode comCodeFromElement(const Var& raw, std::uint32_t width);
/// The code packed as the value of a pointer element of `width` bytes (cc16, cc24 or cc32);
/// undefined for another width.
Var comCodeElement(const EcuComCode& code, std::uint32_t width);

} // namespace orvocom
