#pragma once
// FTDI USB-serial adapters in the shape of the vendor's direct-driver library: a device list of
// fixed-size nodes, open by index or by serial number, line settings, total read/write time-outs,
// queue counts, purge, control lines, modem status and the EEPROM's ids. The system library is
// libftdi1, which detaches the kernel's serial driver while a device is open; a status of 0 is
// success, any other value a failure.

#include <cstdint>
#include <memory>
#include <string>

namespace orvo::platform {

using FtdiStatus = std::uint32_t;

enum FtdiStatusCode : FtdiStatus
{
    FtdiOk = 0,
    FtdiInvalidHandle = 1,
    FtdiDeviceNotFound = 2,
    FtdiDeviceNotOpened = 3,
    FtdiIoError = 4, ///< also when the device went away
    FtdiInvalidParameter = 6,
    FtdiInvalidBaudRate = 7,
    FtdiOtherError = 18,
};

/// Flag of openEx: the argument is a serial number.
inline constexpr std::uint32_t kFtdiOpenBySerialNumber = 1;

enum FtdiPurgeMask : std::uint32_t
{
    FtdiPurgeRx = 1,
    FtdiPurgeTx = 2,
};

enum FtdiWordLength : std::uint8_t
{
    FtdiBits7 = 7,
    FtdiBits8 = 8,
};
enum FtdiStopBits : std::uint8_t
{
    FtdiStopBits1 = 0,
    FtdiStopBits2 = 2,
};
/// 0 none, 1 odd, 2 even, 3 mark, 4 space.
enum FtdiParity : std::uint8_t
{
    FtdiParityNone = 0,
    FtdiParityOdd = 1,
    FtdiParityEven = 2,
    FtdiParityMark = 3,
    FtdiParitySpace = 4,
};
enum FtdiFlowControl : std::uint16_t
{
    FtdiFlowNone = 0x0000,
    FtdiFlowRtsCts = 0x0100,
    FtdiFlowDtrDsr = 0x0200,
    FtdiFlowXonXoff = 0x0400,
};
/// Modem status bits.
enum FtdiModemLine : std::uint32_t
{
    FtdiModemCts = 0x10,
    FtdiModemDsr = 0x20,
    FtdiModemRing = 0x40,
    FtdiModemCarrier = 0x80,
};

/// One entry of the device list.
struct FtdiDeviceNode
{
    std::uint32_t flags = 0; ///< 1: open by someone
    std::uint32_t type = 0;
    std::uint32_t id = 0;    ///< vendor id << 16 | product id
    std::uint32_t locationId = 0;
    char serialNumber[16] = {};
    char description[64] = {};
    void* handle = nullptr;
};

/// What the EEPROM read gives (the strings are zero-terminated, cut to their buffers).
struct FtdiProgramData
{
    std::uint32_t signature1 = 0x00000000;
    std::uint32_t signature2 = 0xFFFFFFFF;
    std::uint32_t version = 4;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    char manufacturer[32] = {};
    char manufacturerId[16] = {};
    char description[64] = {};
    char serialNumber[16] = {};
};

/// One open adapter; destroying it closes the device.
class FtdiHandle
{
public:
    virtual ~FtdiHandle() = default;

    virtual FtdiStatus setUsbParameters(std::uint32_t inTransferSize, std::uint32_t outTransferSize) = 0;
    virtual FtdiStatus setDataCharacteristics(FtdiWordLength wordLength, FtdiStopBits stopBits, FtdiParity parity) = 0;
    virtual FtdiStatus setBaudRate(std::uint32_t baudRate) = 0;
    virtual FtdiStatus setFlowControl(FtdiFlowControl flow, std::uint8_t xon, std::uint8_t xoff) = 0;
    /// Total time-outs of one read and one write call.
    virtual FtdiStatus setTimeouts(std::uint32_t readMs, std::uint32_t writeMs) = 0;
    virtual FtdiStatus setLatencyTimer(std::uint8_t ms) = 0;

    /// Bytes received and not yet read.
    virtual FtdiStatus getQueueStatus(std::uint32_t& rxBytes) = 0;
    virtual FtdiStatus getStatus(std::uint32_t& rxBytes, std::uint32_t& txBytes, std::uint32_t& events) = 0;
    /// Returns when `length` bytes arrived or the read time-out ran out (success, fewer bytes).
    virtual FtdiStatus read(void* buffer, std::uint32_t length, std::uint32_t& got) = 0;
    virtual FtdiStatus write(const void* data, std::uint32_t length, std::uint32_t& written) = 0;
    /// FtdiPurgeMask bits.
    virtual FtdiStatus purge(std::uint32_t mask) = 0;

    virtual FtdiStatus setBreakOn() = 0;
    virtual FtdiStatus setBreakOff() = 0;
    virtual FtdiStatus setDtr() = 0;
    virtual FtdiStatus clrDtr() = 0;
    virtual FtdiStatus setRts() = 0;
    virtual FtdiStatus clrRts() = 0;
    /// FtdiModemLine bits.
    virtual FtdiStatus getModemStatus(std::uint32_t& lines) = 0;

    /// Asks the device itself, so it fails once the device is gone.
    virtual FtdiStatus getDeviceInfo(std::uint32_t& type, std::uint32_t& id) = 0;
    virtual FtdiStatus eeRead(FtdiProgramData& data) = 0;
};

class FtdiLibrary
{
public:
    virtual ~FtdiLibrary() = default;

    /// Builds the library's device list and gives its length.
    virtual FtdiStatus createDeviceInfoList(std::uint32_t& count) = 0;
    /// Copies up to `count` nodes of the list built last; `count` becomes the number copied.
    virtual FtdiStatus getDeviceInfoList(FtdiDeviceNode* nodes, std::uint32_t& count) = 0;
    /// By position in the device list.
    virtual FtdiStatus open(int index, std::unique_ptr<FtdiHandle>& handle) = 0;
    /// kFtdiOpenBySerialNumber is the one flag known.
    virtual FtdiStatus openEx(const std::string& argument, std::uint32_t flags, std::unique_ptr<FtdiHandle>& handle) = 0;
    /// Adds a vendor/product pair to those the list and the opens look for.
    virtual FtdiStatus setVidPid(std::uint32_t vendorId, std::uint32_t productId) = 0;

    /// The libftdi1 library of the process.
    static FtdiLibrary& system();
    /// Whether libftdi1 and the USB layer under it can be used on this machine.
    static bool systemAvailable();
};

} // namespace orvo::platform
