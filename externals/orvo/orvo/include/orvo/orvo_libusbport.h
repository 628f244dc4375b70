#pragma once
// A byte-stream port over bulk transfers on interface 0, configuration 1 of a device driven
// through libusb 0.1: IN endpoint 1 for reads, OUT endpoint 2 for writes.

#include <memory>
#include <string>
#include <vector>

#include "orvo/orvo_libusbdeviceinfo.h"
#include "orvo/orvo_portbase.h"

struct usb_dev_handle;

namespace orvo {

class LibUsbPort : public PortBase
{
public:
    /// The libusb 0.1 calls the port makes, so that a device can be stood in for below them.
    class Driver
    {
    public:
        virtual ~Driver() = default;
        /// Null when the device cannot be opened.
        virtual usb_dev_handle* open(struct usb_device* device) = 0;
        virtual int close(usb_dev_handle* handle) = 0;
        virtual int setConfiguration(usb_dev_handle* handle, int configuration) = 0;
        virtual int claimInterface(usb_dev_handle* handle, int interface) = 0;
        virtual int clearHalt(usb_dev_handle* handle, unsigned endpoint) = 0;
        /// Bytes moved, or a negative error.
        virtual int bulkWrite(usb_dev_handle* handle, int endpoint, const char* bytes, int size, int timeoutMs) = 0;
        virtual int bulkRead(usb_dev_handle* handle, int endpoint, char* bytes, int size, int timeoutMs) = 0;
        /// The text of the last failure.
        virtual std::string errorText() = 0;
    };

    static constexpr unsigned kReadEndpoint = 0x81;
    static constexpr unsigned kWriteEndpoint = 0x02;
    static constexpr int kWriteTimeoutMs = 15000;

    /// Over libusb itself, initialised once for the process.
    LibUsbPort();
    explicit LibUsbPort(std::shared_ptr<Driver> driver);
    ~LibUsbPort() override;

    /// The real libusb calls (libusb initialised).
    static std::shared_ptr<Driver> systemDriver();
    /// The maker's devices on the buses (see orvo_libusbdevicelist.h); throws LibUsbEnumException.
    static std::vector<LibUsbDeviceInfo> listDevices();

    /// Under the port lock; closes first.
    CommsErrors open(const LibUsbDeviceInfo& device);
    void close();
    /// A handle is open and the halt of the read endpoint can be cleared.
    bool isDeviceAlive();
    unsigned readTimeout();
    void setReadTimeout(unsigned ms);

    bool isOpen() const override;
    using PortBase::status;
    CommsErrors status(unsigned& bytesWaiting) override;
    /// Nothing is buffered on this side, so nothing is discarded.
    void purge() override;
    CommsErrors read(void* buffer, unsigned length, unsigned* got, PortCanRunChecker& checker) override;
    CommsErrors write(const void* data, unsigned length, unsigned* written) override;
    double byteTimeMs() override
    {
        return 5.0;
    }

private:
    void closeHandle();

    std::shared_ptr<Driver> m_driver;
    usb_dev_handle* m_handle = nullptr;
    unsigned m_readTimeoutMs = 100;
};

} // namespace orvo
