#pragma once
// USB identifiers of the maker's own devices.

#include <cstdint>

namespace orvo {

/// Selects the maker's libusb devices and, with kOrvSBProductId, its pot boxes.
inline constexpr std::uint16_t kOrvoUsbVendorId = 0x3A5C;
inline constexpr std::uint16_t kOrvSBProductId = 6;

} // namespace orvo
