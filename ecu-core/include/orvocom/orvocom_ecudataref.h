#pragma once
// Where an object's data lies in ECU memory, and its form in the definition file.

#include <cstdint>

namespace orvocom {

class KivArchive;

struct EcuDataRef
{
    /// All ones: no address.
    std::uint32_t address = 0xFFFFFFFFu;
    std::uint32_t size = 1;
    std::uint16_t extension = 0;

    friend bool operator==(const EcuDataRef&, const EcuDataRef&) = default;
};

/// First definition-file version with the 32-bit form, and with the address extension.
constexpr std::int32_t FirstLongComCodeVersion = 17;
constexpr std::int32_t FirstAddressExtensionVersion = 33;

/// From V3.16 address and size as two 32-bit words, from V3.32 the extension after them; older
/// files hold five 16-bit words. A value a version cannot hold is left out with a warning, or
/// refused with orvo::ArchiveException when the old form cannot express the size.
void serializeComCode(KivArchive& ar, EcuDataRef& ref);

} // namespace orvocom
