#pragma once
// Where an element of a definition object lies in ECU memory. With the object's whole byte count
// as its size it is also the address range record of every byte operation of a calibration.

#include <cstdint>

namespace orvocom {

struct EcuDataRef
{
    /// All ones: no address (the object has no data).
    std::uint32_t address = 0xFFFFFFFFu;
    std::uint32_t size = 1;
    /// The address space; references overlap only within one extension.
    std::uint16_t addressExtension = 0;

    bool hasAddress() const { return address != 0xFFFFFFFFu; }

    friend bool operator==(const EcuDataRef&, const EcuDataRef&) = default;
};

/// One changed range of calibration bytes, as change notices carry it.
using ChangeDetail = EcuDataRef;

} // namespace orvocom
