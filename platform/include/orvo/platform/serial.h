#pragma once
// Serial device over termios with the shape of a Win32 COM handle: a control block, total
// time-outs, line-error clearing with the input-queue count, purge, escape functions for the
// control lines and the modem status word. Reads and writes wait only as long as the time-outs
// say and return at once when the device goes away (hang-up, unplug).

#include <cstdint>
#include <string>

namespace orvo::platform {

/// Line-error bits as a Win32 driver reports them.
enum SerialLineError : std::uint32_t
{
    SerialRxOver = 0x1,
    SerialOverrun = 0x2,
    SerialRxParity = 0x4,
    SerialFrame = 0x8,
    SerialBreak = 0x10,
};

/// Modem input lines as a Win32 driver reports them.
enum SerialModemLine : std::uint32_t
{
    SerialCtsOn = 0x10,
    SerialDsrOn = 0x20,
    SerialRingOn = 0x40,
    SerialCarrierOn = 0x80,
};

enum class SerialEscape
{
    ClearBreak,
    ClearDtr,
    ClearRts,
    SetBreak,
    SetDtr,
    SetRts,
    SetXoff, ///< suspend output as if XOFF had been received
    SetXon,  ///< resume output as if XON had been received
};

/// The device control block: only the fields a port fills.
struct SerialControlBlock
{
    std::uint32_t baudRate = 0;
    std::uint8_t byteSize = 8;   ///< 5 to 8
    std::uint8_t parity = 0;     ///< 0 none, 1 odd, 2 even, 3 mark, 4 space
    std::uint8_t stopBits = 0;   ///< 0 one, 1 one and a half (5 data bits only), 2 two (6 to 8 data bits)
    bool checkParity = false;    ///< report received parity errors
    bool ctsOutputFlow = false;  ///< hold output while CTS is low
    bool rtsHandshake = false;   ///< RTS driven by the receiver
    bool xonXoffOutput = false;
    bool xonXoffInput = false;
    std::uint8_t xonChar = 0x11;
    std::uint8_t xoffChar = 0x13;
};

/// Total time-outs in milliseconds; all zero waits without limit.
struct SerialTimeouts
{
    std::uint32_t readIntervalMs = 0; ///< largest gap between two received bytes; 0 unused
    std::uint32_t readTotalPerByteMs = 0;
    std::uint32_t readTotalConstantMs = 0;
    std::uint32_t writeTotalPerByteMs = 0;
    std::uint32_t writeTotalConstantMs = 0;
};

enum class SerialOpenError
{
    None,
    AccessDenied, ///< held by someone else, or no permission
    NotFound,     ///< missing, or not a terminal device
    Other,
};

class SerialDevice
{
public:
    SerialDevice() = default;
    ~SerialDevice();
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;

    /// Opens a terminal device for exclusive use in raw mode, closing any open one first.
    SerialOpenError open(const std::string& path);
    void close();
    bool isOpen() const
    {
        return m_fd >= 0;
    }

    /// Applies the block; false when the device refused it or did not keep it.
    bool setControlBlock(const SerialControlBlock& block);
    /// Whether the driver keeps parity generation and checking (a pseudo-terminal does not).
    bool supportsParity();
    bool setTimeouts(const SerialTimeouts& timeouts);
    const SerialTimeouts& timeouts() const
    {
        return m_timeouts;
    }

    /// Line errors since the last call (SerialLineError bits) and the bytes waiting to be read;
    /// false when the device cannot be queried (gone, closed).
    bool clearErrors(std::uint32_t& errors, std::uint32_t& waiting);
    /// Discards the receive side.
    bool purgeReceive();

    /// Reads until `length` bytes arrived, the total time-out ran out (true with fewer bytes) or
    /// the device failed or went away (false; `got` counts what arrived before).
    bool read(void* buffer, std::uint32_t length, std::uint32_t& got);
    /// Writes until all is written or the total time-out ran out (true with fewer bytes); false
    /// when the device failed or went away.
    bool write(const void* data, std::uint32_t length, std::uint32_t& written);

    bool escape(SerialEscape function);
    /// SerialModemLine bits; false when the device has no modem lines.
    bool modemStatus(std::uint32_t& lines);

    /// errno of the last failed call.
    int lastError() const
    {
        return m_lastError;
    }

private:
    bool fail();

    int m_fd = -1;
    int m_lastError = 0;
    SerialTimeouts m_timeouts;
    bool m_haveCounters = false;
    std::uint32_t m_counters[5] = {};
};

/// The termios flags a control block becomes (values as <termios.h> defines them).
struct SerialTermiosFlags
{
    std::uint32_t cflag = 0; ///< size, parity, stop bits, flow control and the speed code
    std::uint32_t iflag = 0;
    std::uint32_t speed = 0; ///< the rate itself when the speed code is the custom-rate one
    bool customSpeed = false;
};
/// False for a block termios cannot express (rate 0, size or parity out of range, one and a half
/// stop bits with more than 5 data bits, two with 5).
bool serialTermiosFlags(const SerialControlBlock& block, SerialTermiosFlags& flags);

/// The highest standard baud rate termios names.
std::uint32_t highestStandardBaudRate();

} // namespace orvo::platform
