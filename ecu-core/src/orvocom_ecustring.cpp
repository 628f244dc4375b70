#include "orvocom/orvocom_ecustring.h"

#include "orvo/orvocom_icalibration.h"
#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_kivelements.h"

#include <algorithm>
#include <vector>

namespace orvocom {

namespace {

// Stops at the first zero character.
std::size_t untilZero(const std::vector<std::uint8_t>& bytes, std::size_t width)
{
    for (std::size_t i = 0; i + width <= bytes.size(); i += width) {
        bool zero = true;
        for (std::size_t k = 0; k < width; ++k)
            zero = zero && bytes[i + k] == 0;
        if (zero)
            return i;
    }
    return bytes.size() - bytes.size() % width;
}

} // namespace

int EcuString::accept(orvo::Visitor& visitor)
{
    if (auto* target = dynamic_cast<orvo::VTarget<EcuString>*>(&visitor))
        return target->visit(*this);
    return EcuObject::accept(visitor);
}

MetaObject* EcuString::getDependency(std::int32_t index, ICalibration* cal) const
{
    return index == 0 ? KivItem::getDependency(0, cal) : nullptr;
}

std::uint32_t EcuString::getByteSize(ICalibration*) const
{
    return std::uint32_t(m_length) * characterWidth();
}

std::string EcuString::getBytes(ICalibration* cal) const
{
    ICalibration* source = calibrationOr(cal);
    if (!source || !dataRef().hasAddress() || m_length == 0)
        return std::string();
    EcuDataRef range = dataRef();
    range.size = getByteSize(cal);
    std::vector<std::uint8_t> bytes;
    source->readByteVector(range, bytes);
    return std::string(bytes.begin(), bytes.end());
}

orvo::String EcuString::getText(ICalibration* cal) const
{
    const std::string bytes = getBytes(cal);
    const std::size_t end = bytes.find('\0');
    return orvo::String(orvo::FromAnsi(bytes.data(), end == std::string::npos ? bytes.size() : end));
}

orvo::String EcuString::readText(const Axes&, std::int32_t* status, ICalibration* cal) const
{
    if (status)
        *status = calibrationOr(cal) ? 0 : NoCalibrationStatus;
    return readValueText(cal);
}

bool EcuString::writeText(const orvo::String& text, const Axes&, std::uint8_t state, ICalibration* cal) const
{
    return storeText(text, state, cal);
}

bool EcuString::writeValueText(const orvo::String& text, ICalibration* cal) const
{
    return storeText(text, kValueState, cal);
}

bool EcuString::storeText(const orvo::String& text, std::uint8_t state, ICalibration* cal) const
{
    ICalibration* target = calibrationOr(cal);
    if (!target || !dataRef().hasAddress() || m_length == 0)
        return false;
    std::vector<std::uint8_t> bytes;
    if (dataRef().size == 1) {
        std::string utf8 = orvo::ToUtf8(text);
        utf8.resize(m_length, ' ');
        bytes.assign(utf8.begin(), utf8.end());
    } else if (dataRef().size == 2) {
        std::u16string units = orvo::ToUtf16(text);
        units.resize(m_length, u' ');
        const bool bigEndian = getEndianMode() == 2;
        for (const char16_t u : units) {
            const std::uint8_t low = std::uint8_t(u), high = std::uint8_t(u >> 8);
            bytes.push_back(bigEndian ? high : low);
            bytes.push_back(bigEndian ? low : high);
        }
    } else
        return false;
    return target->writeByteVector(transferCode(), bytes, state, true);
}

orvo::String EcuString::readValueText(ICalibration* cal, std::uint8_t* state) const
{
    ICalibration* source = calibrationOr(cal);
    if (!source || !dataRef().hasAddress() || m_length == 0)
        return orvo::String();
    const EcuDataRef code = transferCode();
    std::vector<std::uint8_t> bytes(code.size, 0);
    source->readBytes(code, bytes.data(), nullptr);
    if (state) {
        EcuDataRef first = code;
        first.size = 1;
        std::uint8_t byte = 0;
        *state = 0;
        source->readBytes(first, &byte, state);
    }
    if (dataRef().size == 2) {
        const bool bigEndian = getEndianMode() == 2;
        std::u16string units;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            const char16_t u = bigEndian ? char16_t((bytes[i] << 8) | bytes[i + 1]) : char16_t(bytes[i] | (bytes[i + 1] << 8));
            if (u == 0)
                break;
            units.push_back(u);
        }
        return orvo::FromUtf16(units.data(), units.size());
    }
    const std::size_t used = untilZero(bytes, 1);
    return orvo::FromUtf8(std::string(bytes.begin(), bytes.begin() + std::ptrdiff_t(used)));
}

EcuDataRef EcuString::transferCode() const
{
    EcuDataRef code = dataRef();
    code.size = std::uint32_t(m_length) * characterWidth();
    return code;
}

bool EcuString::setTextUtf8(const std::string& utf8, ICalibration* cal) const
{
    return writeText(orvo::FromUtf8(utf8), Axes::empty(), DefaultWriteState, cal);
}

std::string EcuString::numberBytes(std::uint64_t number) const
{
    std::string bytes(m_length, '\0');
    for (std::size_t i = 0; i < m_length && i < 8; ++i)
        bytes[m_length - 1 - i] = char(std::uint8_t(number >> (8 * i)));
    return bytes;
}

void EcuString::serialize(KivArchive& ar)
{
    EcuObject::serialize(ar);
    serializeInt16(ar, m_length);
}

} // namespace orvocom
