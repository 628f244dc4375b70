#pragma once
// The default values a definition gives an object's memory: testing a calibration against them
// and writing them. The bytes hold the first elements back to back; bytes of exactly one element
// or fewer serve every element as one value.

#include <cstdint>
#include <vector>

#include "orvo/orvocom_ecuraw.h"

namespace orvocom {

class EcuObject;
class ICalibration;

class DefaultValueRef
{
public:
    DefaultValueRef(const EcuObject& object, const std::vector<std::uint8_t>& bytes) : m_object(object), m_bytes(bytes) {}

    /// The whole list when it is not longer than one element; empty when too short.
    EcuRaw elementBytes(std::size_t index) const;
    /// Every element equals its default (compared under the memory mask when the object has one).
    bool matches(ICalibration& calibration) const;
    /// Only the elements the bytes cover (as many as whole elements they hold).
    bool matchesCoveredElements(ICalibration& calibration) const { return matchesElements(calibration, elementCount()); }
    /// A masked object element by element in one change batch, any other in one byte-list write.
    void writeTo(ICalibration& calibration, std::uint8_t state, bool flag) const;

private:
    bool matchesElements(ICalibration& calibration, std::size_t count) const;
    std::size_t elementSize() const;
    std::size_t elementCount() const;

    const EcuObject& m_object;
    const std::vector<std::uint8_t>& m_bytes;
};

} // namespace orvocom
