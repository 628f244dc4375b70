#pragma once
// Serial-like port over an FTDI USB-serial adapter driven directly (not through the kernel's
// virtual serial port), and the list of attached adapters.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_serialportbase.h"
#include "orvo/orvo_string.h"

namespace orvo::platform {
class FtdiHandle;
class FtdiLibrary;
} // namespace orvo::platform

namespace orvo {

ORVO_DECLARE_EXCEPTION(FtdiEnumException, Exception);

struct FtdiDeviceInfo
{
    int index = 0; ///< position in the library's list; the argument of FtdiPort::open
    String description;
    std::string serialNumber;
};

class FtdiPort : public SerialPortBase
{
public:
    /// With the default record, whose baud rate 0 makes open fail until one is set.
    FtdiPort();
    explicit FtdiPort(const Settings& settings);
    /// Over another implementation of the adapter library (which must outlive the port).
    FtdiPort(const Settings& settings, platform::FtdiLibrary& library);
    ~FtdiPort() override;

    CommsErrors open(int deviceIndex);
    CommsErrors openBySerial(const std::string& serialNumber);
    void close();

    /// The adapter's receive-queue count; 0 when closed.
    unsigned bytesAvailable();
    /// Whether the open adapter still answers.
    bool isDeviceResponding();
    /// Hands the ids read from the adapter's EEPROM to the library, when both are known.
    void registerVendorProductIds();
    std::uint16_t vendorId() const
    {
        return m_vendorId;
    }
    std::uint16_t productId() const
    {
        return m_productId;
    }
    /// When off, the port records no trace events at all.
    void setTraceEnabled(bool enabled)
    {
        m_trace = enabled;
    }
    bool traceEnabled() const
    {
        return m_trace;
    }

    bool isOpen() const override;
    using PortBase::status;
    CommsErrors status(unsigned& bytesWaiting) override;
    void purge() override;
    CommsErrors read(void* buffer, unsigned length, unsigned* got, PortCanRunChecker& checker) override;
    CommsErrors write(const void* data, unsigned length, unsigned* written) override;
    CommsErrors configure(const Settings& settings) override;
    CommsErrors setTimeouts(unsigned readTimeoutMs) override;
    CommsErrors setControlLines(LineOperation operation) override;
    unsigned modemStatus() override;

private:
    template <class OpenCall>
    CommsErrors openWith(OpenCall call);
    void closeDevice();
    void trace(bool received, const void* data, unsigned length, CommsErrors errors);

    platform::FtdiLibrary& m_library;
    std::unique_ptr<platform::FtdiHandle> m_handle;
    bool m_open = false;
    std::uint16_t m_vendorId = 0;
    std::uint16_t m_productId = 0;
    bool m_trace = true;
};

/// The attached adapters in the library's order; throws FtdiEnumException.
std::vector<FtdiDeviceInfo> listFtdiDevices();
std::vector<FtdiDeviceInfo> listFtdiDevices(platform::FtdiLibrary& library);
/// Whether the adapter library can be used on this machine.
bool isFtdiLibraryInstalled();

} // namespace orvo
