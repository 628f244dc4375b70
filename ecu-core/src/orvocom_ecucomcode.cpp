#include "orvocom/orvocom_ecucomcode.h"

#include "orvocom/orvocom_fieldcodec.h"

#include <stdexcept>

namespace orvocom {

EcuComCode EcuComCode::fromDataRef(const EcuDataRef& ref)
{
    EcuComCode code;
    if (!ref.hasAddress())
        return code;
    code.m_address = ref.address;
    if (!code.setByteSize(ref.size))
        throw std::domain_error("EcuComCode::fromDataRef: Invalid size");
    return code;
}

EcuDataRef EcuComCode::toAddressRange() const
{
    EcuDataRef range;
    if (isRegister()) {
        range.address = 0xFFFFFFFFu;
        range.size = 1;
        return range;
    }
    range.address = m_address;
    range.size = byteSize();
    return range;
}

EcuComCode EcuComCode::fromPackedForm(std::uint32_t value, std::uint32_t form)
{
    EcuComCode code;
    if (form == 2)
        code.setCode16(std::uint16_t(value));
    else if (form == 3)
        code.setCode24(value);
    else
        code.setCode32(value);
    return code;
}

EcuRaw EcuComCode::encodeDataRef(const EcuDataRef& ref, std::uint32_t form, const orvo::FieldCodec& codec, bool* ok)
{
    const EcuComCode code = fromDataRef(ref);
    std::uint64_t packed;
    switch (form) {
    case 2: packed = code.getCode16(ok) | 0xC000u; break;
    case 3: packed = code.getCode24(ok); break;
    case 4: packed = code.getCode32(ok); break;
    default: return EcuRaw();
    }
    return EcuRaw(codec.encode(packed), std::uint8_t(form));
}

std::uint32_t EcuComCode::byteSize() const
{
    static constexpr std::uint32_t sizes[8] = {0, 1, 2, 3, 4, 8, 16, 32};
    return sizes[sizeField()];
}

bool EcuComCode::setByteSize(std::uint32_t bytes)
{
    std::uint8_t field;
    switch (bytes) {
    case 0: case 1: case 2: case 3: case 4: field = std::uint8_t(bytes); break;
    case 8: field = 5; break;
    case 16: field = 6; break;
    case 32: field = 7; break;
    default: return false;
    }
    m_flags = std::uint8_t((m_flags & ~SizeMask) | field);
    return true;
}

std::uint16_t EcuComCode::getCode16(bool* ok) const
{
    if (isEmpty())
        return 0;
    if (isRegister()) {
        if (ok)
            *ok = true;
        return std::uint16_t(0x7F00u | (m_address & 0xFF));
    }
    const std::uint32_t size = byteSize();
    if (ok)
        *ok = size <= 2 && m_address <= 0x1FFF;
    return std::uint16_t((m_address & 0x1FFF) | (size >= 2 ? 0x2000u : 0u));
}

std::uint32_t EcuComCode::getCode24(bool* ok) const
{
    if (ok)
        *ok = m_address <= 0xFFFF;
    return (m_address & 0xFFFF) | (std::uint32_t(sizeField()) << 16) | (std::uint32_t(furtherFlags()) << 21);
}

std::uint32_t EcuComCode::getCode32(bool* ok) const
{
    if (ok)
        *ok = m_address <= 0xFFFFFF;
    return (m_address & 0xFFFFFF) | (std::uint32_t(sizeField()) << 24) | (std::uint32_t(furtherFlags()) << 29);
}

void EcuComCode::setCode16(std::uint16_t value)
{
    if ((value >> 8) == 127) {
        m_address = value & 0xFF;
        m_flags = std::uint8_t(RegisterFlag | 1);
        return;
    }
    m_address = value & 0x1FFF;
    m_flags = value == 0 ? 0 : ((value & 0x2000) != 0 ? 2 : 1);
}

void EcuComCode::setCode24(std::uint32_t value)
{
    m_address = value & 0xFFFF;
    m_flags = std::uint8_t(((value >> 16) & SizeMask) | (((value >> 21) & 0x7) << 3));
}

void EcuComCode::setCode32(std::uint32_t value)
{
    m_address = value & 0xFFFFFF;
    m_flags = std::uint8_t(((value >> 24) & SizeMask) | (((value >> 29) & 0x7) << 3));
}

Var varFromComCode(const EcuComCode& code)
{
    const std::uint32_t size = code.byteSize();
    const std::uint32_t type = size == 2 ? Var::Comm16 : (size == 3 ? Var::Comm24 : Var::Comm32);
    return Var(code.address(), type);
}

EcuComCode comCodeOf(const Var& value)
{
    Var v = value;
    v.toCommType(value.size());
    EcuComCode code;
    code.setAddress(std::uint32_t(v.payload));
    code.setByteSize(v.size());
    return code;
}

EcuComCode comCodeFromElement(const Var& raw, std::uint32_t width)
{
    if (raw.isUndefined() || width < 2 || width > 4)
        return EcuComCode();
    const std::uint64_t mask = (std::uint64_t(1) << (8 * width)) - 1;
    return EcuComCode::fromPackedForm(std::uint32_t(raw.payload & mask), width);
}

Var comCodeElement(const EcuComCode& code, std::uint32_t width)
{
    switch (width) {
    case 2: return Var(code.getCode16(), Var::Comm16);
    case 3: return Var(code.getCode24(), Var::Comm24);
    case 4: return Var(code.getCode32(), Var::Comm32);
    default: return Var();
    }
}

} // namespace orvocom
