#pragma once
// HID devices with the report layout of the Win32 HID interface: every report starts with its
// report id (0 for a device without numbered reports) and has the device's fixed report length
// (the longest report plus that byte). Backed by hidapi's hidraw backend; the report lengths come
// from the report descriptor in sysfs. Differences: hidraw keeps a fixed queue of 64 input
// reports, so larger queue sizes are refused; a write waits at most as long as the kernel's USB
// time-out, not the time-out given, and a read that times out leaves nothing pending (its report
// stays queued for the next read).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvo::platform {

enum class HidIo
{
    Done,
    TimedOut,
    Failed, ///< also when the device went away
};

/// Lengths in bytes, each including the report-id byte; 0 when the device has no such report.
struct HidReportLengths
{
    std::uint16_t input = 0;
    std::uint16_t output = 0;
    std::uint16_t feature = 0;
    bool numbered = false; ///< the device uses report ids
};

/// The lengths a report descriptor describes.
HidReportLengths hidReportLengths(const std::uint8_t* descriptor, std::size_t size);

struct HidDeviceRecord
{
    std::string path;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::wstring serialNumber;
    std::wstring productString;
    /// Where the device is plugged in (the USB port path, for example "1-1.2"); empty when unknown.
    std::string instanceToken;
};

/// One open HID device.
class HidHandle
{
public:
    virtual ~HidHandle() = default;

    virtual HidReportLengths reportLengths() const = 0;
    /// The number of input reports the driver queues.
    virtual bool setNumInputBuffers(unsigned count) = 0;
    virtual bool getNumInputBuffers(unsigned& count) = 0;
    /// Sends one output report of `length` bytes, report id first.
    virtual HidIo write(const std::uint8_t* report, std::size_t length, unsigned timeoutMs) = 0;
    /// Takes one input report into `report` (report id first, then the data, zero-padded to `length`).
    virtual HidIo read(std::uint8_t* report, std::size_t length, unsigned timeoutMs) = 0;
    /// Gives up any transfer still in progress.
    virtual void cancel() = 0;
    /// Discards the queued input reports.
    virtual bool flush() = 0;
    virtual bool serialNumber(std::wstring& text, std::size_t maxChars) = 0;
    virtual bool productString(std::wstring& text, std::size_t maxChars) = 0;
};

class HidBackend
{
public:
    virtual ~HidBackend() = default;

    /// Null when the device cannot be opened for reading and writing.
    virtual std::unique_ptr<HidHandle> open(const std::string& path) = 0;
    /// Every present HID device, in the system's order.
    virtual std::vector<HidDeviceRecord> enumerate() = 0;

    /// hidapi over hidraw.
    static HidBackend& system();
};

/// The USB port path of a device from its resolved sysfs folder (the component before the
/// interface's ':'), or empty when it is not a USB device.
std::string usbPortPath(const std::string& sysfsDevicePath);

} // namespace orvo::platform
