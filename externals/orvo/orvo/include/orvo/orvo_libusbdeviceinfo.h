#pragma once
// One of the maker's USB devices as the libusb 0.1 device list shows it.

#include <cstdint>

#include "orvo/orvo_string.h"

struct usb_device;

namespace orvo {

struct LibUsbDeviceInfo
{
    /// The record the libusb port opens; owned by libusb's bus list.
    struct usb_device* device = nullptr;
    String product;
    String filename;
    /// Empty when the device has none or it cannot be read.
    String serialNumber;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
};

} // namespace orvo
