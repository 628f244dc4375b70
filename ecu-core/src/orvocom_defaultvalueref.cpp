#include "orvocom/orvocom_defaultvalueref.h"

#include "orvo/orvocom_icalibration.h"
#include "orvocom/orvocom_ecuobject.h"

#include <algorithm>

namespace orvocom {

std::size_t DefaultValueRef::elementSize() const
{
    return m_object.getComCode().size;
}

std::size_t DefaultValueRef::elementCount() const
{
    const std::size_t s = elementSize();
    return s == 0 ? 0 : m_bytes.size() / s;
}

EcuRaw DefaultValueRef::elementBytes(std::size_t index) const
{
    const std::size_t s = elementSize();
    const std::size_t n = m_bytes.size();
    if (n <= s)
        return EcuRaw(m_bytes.data(), std::uint8_t(std::min<std::size_t>(n, 8)));
    if (n < (index + 1) * s)
        return EcuRaw();
    return EcuRaw(m_bytes.data() + index * s, std::uint8_t(std::min<std::size_t>(s, 8)));
}

bool DefaultValueRef::matches(ICalibration& calibration) const
{
    // One element's bytes serve every element of the object.
    const std::size_t s = elementSize();
    if (s != 0 && m_bytes.size() == s)
        return matchesElements(calibration, std::size_t(std::max(1, m_object.getElementCount(nullptr))));
    return matchesElements(calibration, elementCount());
}

bool DefaultValueRef::matchesElements(ICalibration& calibration, std::size_t count) const
{
    const EcuDataRef start = m_object.getComCode();
    const std::size_t s = elementSize();
    const EcuRaw& mask = m_object.memoryMask();
    for (std::size_t i = 0; i < count; ++i) {
        EcuDataRef at{std::uint32_t(start.address + i * s), std::uint32_t(s), 0};
        EcuRaw read = calibration.readRaw(at, nullptr);
        EcuRaw wanted = elementBytes(i);
        if (!mask.empty()) {
            read = EcuRaw(read.payload() & mask.payload(), read.length());
            wanted = EcuRaw(wanted.payload() & mask.payload(), wanted.length());
        }
        for (unsigned b = 0; b < read.length(); ++b)
            if (read.byte(b) != wanted.byte(b))
                return false;
    }
    return true;
}

void DefaultValueRef::writeTo(ICalibration& calibration, std::uint8_t state, bool flag) const
{
    const EcuRaw& mask = m_object.memoryMask();
    if (mask.empty()) {
        calibration.writeByteVector(m_object.getComCode(), m_bytes, state, flag);
        return;
    }
    const EcuDataRef start = m_object.getComCode();
    const std::size_t s = elementSize();
    calibration.openChangeBatch();
    for (std::size_t i = 0; i < elementCount(); ++i) {
        EcuDataRef at = start;
        at.address = std::uint32_t(start.address + i * s);
        calibration.writeRawMasked(at, elementBytes(i), mask, state, flag);
    }
    calibration.closeChangeBatch();
}

} // namespace orvocom
