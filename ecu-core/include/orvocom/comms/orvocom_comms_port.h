#pragma once
// The communication engine's view of a link to an ECU: a byte pipe with time-outs, purging and
// tracing, a few capability queries, and hooks that only packet links fill in. Transfers never
// throw; they return a result word: an EcuError code in the low byte, the flags below above it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orvo/orvo_commserror.h"
#include "orvo/orvo_portcanrunchecker.h"
#include "orvo/orvo_rcobject.h"
#include "orvo/orvo_string.h"

namespace orvo::orvcap {
class Sink;
}

namespace orvocom {
class Operation;
}

namespace orvocom::comms {

class PortCustomFileIStream;
class PortCustomFileOStream;

enum PortResult : std::uint32_t
{
    PortOk = 0,
    PortCodeMask = 0xFF,
    PortParity = 0x100,
    PortFraming = 0x200,
    PortBreak = 0x400,
    PortDeviceIo = 0x800,
    PortOverflow = 0x1000,
    PortTimeout = 0x2000,
    PortShortRead = 0x4000,
    PortUnsupportedMode = 0x8000,
    /// Ethernet only, with PortTimeout: announcements are seen but this link stays silent.
    PortSilentLink = 0x10000,
    PortStopped = 0x1000000,
    PortWriting = 0x2000000,
    PortReading = 0x4000000,
    PortRejectedReply = 0x8000000,
    PortFailure = 0x10000000,
};

enum class PortDirection
{
    Open,
    Read,
    Write,
};

enum PortType : int
{
    PortTypeSerial = 0,
    PortTypeOrvSB = 1,
    PortTypeLibUsb = 2,
    PortTypeSimulator = 3,
    PortTypeFtdi = 4,
    PortTypeHid = 5,
    PortTypeCan = 6,
    PortTypeEthernet = 7,
    PortTypeTandrixCan = 8,
};

/// Numbering of the engine's block transfers.
enum FileKind : int
{
    FileLoggerSetup = 0,
    FileLog = 1,
    FileFirmware = 2,
    FileEcuDefinition = 3,
    FileBootloader = 4,
    FileEngineHistory = 5,
    FileLogStreamSetup = 6,
    FileEnhancedLoggerSetup = 7,
    FileExtensionEcuDefinition = 8,
    FileEcuIdentity = 9,
    FileLoggerSetupData = 10,
    FileLoggerData = 11,
    FileLoggerInformation = 12,
    FileLoggerRuns = 13,
    FileLoggerBaseSetup = 14,
};

/// A byte port's error word as a result word; `extraCancelBit` also turns 0x800000 into
/// PortStopped (HID and OrvSB links).
std::uint32_t translateCommsErrors(orvo::CommsErrors errors, PortDirection direction, bool extraCancelBit = false);
/// A CAN port's status word as a result word.
std::uint32_t translateCanStatus(std::uint32_t status, PortDirection direction);

class Port
{
public:
    Port() = default;
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    virtual ~Port();
    virtual std::uint32_t open() = 0;
    virtual std::uint32_t reopen() = 0;
    /// Always 0; harmless when closed.
    virtual std::uint32_t close() = 0;
    /// `count` may be null; waits up to the port's time-out.
    virtual std::uint32_t read(void* buffer, unsigned length, unsigned* count, orvo::PortCanRunChecker& checker) = 0;
    /// Grows the vector by count and cuts it back to the bytes actually read.
    virtual std::uint32_t readAppend(std::vector<std::uint8_t>& bytes, unsigned count,
                                     orvo::PortCanRunChecker& checker) = 0;
    /// An empty vector writes nothing and returns 0.
    virtual std::uint32_t writeAll(const std::vector<std::uint8_t>& bytes) = 0;
    virtual std::uint32_t write(const void* data, unsigned length, unsigned* count) = 0;
    /// Discards received, unread data.
    virtual void purge() = 0;
    /// Discards received data, then lets the line settle; each adapter says how it uses the time and the flag.
    virtual void purgeAndDrain(unsigned ms, bool flag, orvo::PortCanRunChecker& checker) = 0;
    virtual void setCaptureSink(std::shared_ptr<orvo::orvcap::Sink> sink) = 0;
    virtual bool isAvailable() = 0;
    virtual void setTimeout(unsigned ms) = 0;
    virtual unsigned timeout() = 0;
    /// The engine then transfers files in blocks of 64 bytes.
    virtual bool usesSmallBlocks() = 0;
    /// Whole messages rather than a byte stream.
    virtual bool isPacketLink() = 0;
    virtual bool isHidLink() = 0;
    /// A transfer size the device reported; 0 when none.
    virtual unsigned reportLength() = 0;
    /// 0 when the link has none.
    virtual unsigned baudRate() = 0;
    virtual void setBaudRate(unsigned baud) = 0;
    virtual orvo::String getNamePrefix() = 0;
    virtual int portType() = 0;
    virtual void setExpectedReplyLength(unsigned length);
    virtual bool canReadFile(int kind);
    virtual orvo::RCPtr<PortCustomFileIStream> openFileReader(int kind);
    virtual bool canWriteFile(int kind);
    virtual orvo::RCPtr<PortCustomFileOStream> openFileWriter(int kind);
    /// Performs a whole exchange of the packet itself (program serial number, GPS beacon start
    /// line); 1 when the link does not handle it.
    virtual std::uint32_t executeSpecial(Operation& packet, orvo::PortCanRunChecker& checker);
    /// Either pointer may be null; false (and nothing written) when the link has no address.
    virtual bool getAddress(std::string* host, std::uint16_t* port);
    virtual std::uint32_t setAddress(const std::string& host, std::uint16_t port);
    /// 0 for a byte stream.
    virtual unsigned packetSize() = 0;
    virtual void setProtocolTag(std::uint16_t tag) = 0;
};

} // namespace orvocom::comms
