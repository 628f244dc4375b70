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
    ICalibration* source = calibrationOr(cal);
    if (status)
        *status = source ? 0 : NoCalibrationStatus;
    const std::string raw = getBytes(cal);
    const std::vector<std::uint8_t> bytes(raw.begin(), raw.end());
    const std::size_t width = characterWidth();
    const std::size_t used = untilZero(bytes, width);
    if (width == 1)
        return orvo::FromUtf8(std::string(raw.data(), used));
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size() && i < used; i += 2)
        units.push_back(char16_t(bytes[i] | (bytes[i + 1] << 8)));
    return orvo::FromUtf16(units.data(), units.size());
}

bool EcuString::writeText(const orvo::String& text, const Axes&, std::uint8_t state, ICalibration* cal) const
{
    ICalibration* source = calibrationOr(cal);
    if (!source || !dataRef().hasAddress() || m_length == 0)
        return false;
    std::vector<std::uint8_t> bytes(getByteSize(cal), 0);
    if (characterWidth() == 1) {
        const std::string utf8 = orvo::ToUtf8(text);
        std::copy_n(utf8.begin(), std::min(utf8.size(), bytes.size()), bytes.begin());
    } else {
        const std::u16string units = orvo::ToUtf16(text);
        for (std::size_t i = 0; i < units.size() && 2 * i + 1 < bytes.size(); ++i) {
            bytes[2 * i] = std::uint8_t(units[i]);
            bytes[2 * i + 1] = std::uint8_t(units[i] >> 8);
        }
    }
    return source->writeByteVector(dataRef(), bytes, state, true);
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
