#pragma once
// Serial-like ports: the settings record, line configuration, time-outs and control lines.

#include <cstdint>

#include "orvo/orvo_portbase.h"

namespace orvo {

class SerialPortBase : public PortBase
{
public:
    enum DataBits : std::uint32_t
    {
        DataBits5 = 0,
        DataBits6 = 1,
        DataBits7 = 2,
        DataBits8 = 3, ///< so is any value above
    };
    enum Parity : std::uint32_t
    {
        ParityNone = 0,
        ParityOdd = 1,
        ParityEven = 2,
        ParityMark = 3,
        ParitySpace = 4,
        ParitySpaceIgnoreErrors = 5, ///< space, with received parity errors ignored
    };
    enum StopBits : std::uint32_t
    {
        StopBitsOne = 0,
        StopBitsOneAndHalf = 1,
        StopBitsTwo = 2,
    };
    enum FlowControl : std::uint32_t
    {
        FlowNone = 0,
        FlowRtsCts = 1,
        FlowXonXoff = 2,
    };
    enum LineOperation : std::uint32_t
    {
        ClearBreak = 0,
        ClearDtr = 1,
        ClearRts = 2,
        SetBreak = 3,
        SetDtr = 4,
        SetRts = 5,
        SetXoff = 6, ///< act as if XOFF was received
        SetXon = 7,  ///< act as if XON was received
    };
    /// Modem input lines of modemStatus.
    enum ModemLine : unsigned
    {
        ModemCts = 0x10,
        ModemDsr = 0x20,
        ModemRing = 0x40,
        ModemCarrier = 0x80,
    };

    /// Compared and copied as a whole (40 bytes).
    struct Settings
    {
        std::uint32_t baudRate = 0; ///< 0 makes every open fail
        DataBits dataBits = DataBits8;
        Parity parity = ParityNone;
        StopBits stopBits = StopBitsOne;
        FlowControl flowControl = FlowNone;
        std::uint32_t readTimeoutConstantMs = 40;
        std::uint32_t readTimeoutPerByteMs = 3;
        std::uint32_t writeTimeoutConstantMs = 40;
        std::uint32_t writeTimeoutPerByteMs = 3;
        bool pulseRtsAfterWrite = false; ///< raise and lower RTS after each write, without flow control
        std::uint8_t padding[3] = {};

        /// Byte for byte, as the stored record is compared.
        bool operator==(const Settings& o) const;
    };
    static_assert(sizeof(Settings) == 40);

    SerialPortBase() = default;
    explicit SerialPortBase(const Settings& settings) : m_settings(settings) {}

    /// Applies a record to the open device.
    virtual CommsErrors configure(const Settings& settings) = 0;
    /// Stores the read time-out constant in the record and applies the record's time-outs.
    virtual CommsErrors setTimeouts(unsigned readTimeoutMs) = 0;
    virtual CommsErrors setControlLines(LineOperation operation) = 0;
    /// ModemLine bits; 0 when they cannot be read.
    virtual unsigned modemStatus() = 0;

    /// Whole milliseconds per character; 0 at a baud rate of 0.
    double byteTimeMs() override;
    /// The same rule for any record (ports that keep one without deriving from this class).
    static double characterTimeMs(const Settings& settings);

    void setReadTimeout(unsigned ms);
    void setSettings(const Settings& settings);
    Settings settings() const;

protected:
    Settings m_settings;
    bool m_pulseActive = false;
};

} // namespace orvo
