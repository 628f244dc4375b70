#pragma once
// The maker's USB devices on the libusb 0.1 buses: those with the maker's vendor id or its
// manufacturer string, each with its product, file name and serial number.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_libusbdeviceinfo.h"
#include "orvo/orvo_string.h"

struct usb_bus;
struct usb_dev_handle;

namespace orvo {

ORVO_DECLARE_EXCEPTION(LibUsbEnumException, Exception);

/// The libusb 0.1 calls of the listing, so that buses and devices can be stood in for.
class LibUsbListDriver
{
public:
    virtual ~LibUsbListDriver() = default;
    /// False when libusb did not start.
    virtual bool initialised() = 0;
    /// Rescans the buses and devices (none on a machine without a USB file system).
    virtual void rescan() = 0;
    virtual struct usb_bus* busses() = 0;
    /// Null when the device cannot be opened.
    virtual usb_dev_handle* open(struct usb_device* device) = 0;
    virtual void close(usb_dev_handle* handle) = 0;
    /// Bytes of the raw string descriptor, or a negative error.
    virtual int getString(usb_dev_handle* handle, int index, int languageId, char* buffer, std::size_t size) = 0;

    /// libusb itself, initialised once for the process with the libusb port.
    static LibUsbListDriver& system();
};

/// Throws LibUsbEnumException when libusb cannot be used.
std::vector<LibUsbDeviceInfo> listLibUsbDevices();
std::vector<LibUsbDeviceInfo> listLibUsbDevices(LibUsbListDriver& driver);
/// Whether libusb can be used on this machine.
bool isLibUsbInstalled();

/// The text of a string descriptor as libusb returned it (`count` bytes); false when it is
/// not one.
bool decodeUsbStringDescriptor(const std::uint8_t* bytes, int count, String& text);

} // namespace orvo
