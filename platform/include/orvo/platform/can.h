#pragma once
// CAN channels under the PCAN-Basic- and CANlib-shaped APIs: one backend interface with two
// implementations, SocketCAN (raw CAN sockets on the interfaces the user names, such as can0) and
// an in-process loopback bus. Where the kernel has no AF_CAN the SocketCAN backend says it is not
// available and lists nothing. On Linux the bit rate belongs to the interface: opening asks for
// one, and a channel reports the rate it really runs at.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvo::platform {

struct CanBusFrame
{
    std::uint32_t id = 0; ///< 11 or 29 bits, no flags
    bool extended = false;
    bool remote = false;
    bool error = false; ///< an error frame of the controller; id holds its error class
    std::uint8_t length = 0;
    std::uint8_t data[8] = {};
    std::uint64_t timestampUs = 0; ///< receive time on the monotonic clock
};

enum class CanBusState
{
    Active,
    Warning,
    Passive,
    BusOff,
    Stopped,
};

struct CanBusStatus
{
    CanBusState state = CanBusState::Active;
    std::uint8_t txErrors = 0;
    std::uint8_t rxErrors = 0;
    /// Received frames were dropped since the last status query (which clears it).
    bool overrun = false;
};

enum class CanResult
{
    Ok,
    Empty,        ///< nothing to read
    NoInterface,  ///< no interface of that name
    NotAvailable, ///< the backend cannot be used on this machine
    TxFull,       ///< the transmit queue is full; try again
    Io,           ///< the interface failed or went away
    NotSupported,
    BadParameter,
    NoResource,
};

struct CanInterfaceInfo
{
    std::string name;
    bool isVirtual = false; ///< not backed by hardware (vcan, the loopback bus)
};

/// One open interface. Used by one thread at a time; receiveFd may be polled from another.
class CanChannel
{
public:
    virtual ~CanChannel() = default;

    /// Readable while received frames wait.
    virtual int receiveFd() const = 0;
    /// Without waiting; Empty when nothing waits.
    virtual CanResult read(CanBusFrame& frame) = 0;
    virtual CanResult write(const CanBusFrame& frame) = 0;
    virtual CanResult status(CanBusStatus& status) = 0;
    /// Restarts a controller that went bus off.
    virtual CanResult restart() = 0;
    /// Drops the received frames not yet read.
    virtual void discardReceived() = 0;
    /// Frames of that kind pass when (id & mask) == (code & mask); a new channel passes all.
    virtual CanResult setFilter(std::uint32_t code, std::uint32_t mask, bool extended) = 0;
    /// Bits per second the interface runs at; 0 when it does not say.
    virtual std::uint32_t bitRate() const = 0;
    virtual const std::string& name() const = 0;
};

class CanBackend
{
public:
    virtual ~CanBackend() = default;

    virtual bool isAvailable() const = 0;
    /// One line naming the backend and its version.
    virtual std::string versionText() const = 0;
    /// The CAN interfaces, in a stable order.
    virtual std::vector<CanInterfaceInfo> interfaces() const = 0;
    /// Asks for the bit rate (0: keep the interface's); the interface may keep its own.
    virtual CanResult open(const std::string& name, std::uint32_t bitRate, std::unique_ptr<CanChannel>& channel) = 0;
};

/// SocketCAN; the same object for the whole process.
CanBackend& socketCanBackend();

/// Frames written on one channel reach every other channel open on the same interface, as
/// sockets on one vcan interface hear each other. Tests also play the bus: inject frames, set
/// the bus state, refuse writes.
class LoopbackCanBackend : public CanBackend
{
public:
    /// Each channel queues at most this many frames; more are dropped and flagged as overrun.
    static constexpr std::size_t kQueueLimit = 1024;

    LoopbackCanBackend();
    ~LoopbackCanBackend() override;
    LoopbackCanBackend(const LoopbackCanBackend&) = delete;
    LoopbackCanBackend& operator=(const LoopbackCanBackend&) = delete;

    void addInterface(const std::string& name, bool isVirtual = true, std::uint32_t bitRate = 500000);
    /// Delivers the frame to every channel open on the interface.
    void inject(const std::string& name, const CanBusFrame& frame);
    void setBusState(const std::string& name, CanBusState state, std::uint8_t txErrors = 0, std::uint8_t rxErrors = 0);
    /// What the next writes on the interface answer (Ok delivers them).
    void setWriteResult(const std::string& name, CanResult result);
    /// Every frame written on the interface, in order.
    std::vector<CanBusFrame> written(const std::string& name) const;
    /// How often a channel of the interface was restarted.
    int restarts(const std::string& name) const;
    /// Channels open on the interface now.
    int openChannels(const std::string& name) const;

    bool isAvailable() const override;
    std::string versionText() const override;
    std::vector<CanInterfaceInfo> interfaces() const override;
    CanResult open(const std::string& name, std::uint32_t bitRate, std::unique_ptr<CanChannel>& channel) override;

    struct Bus;
    struct Impl;

private:
    std::shared_ptr<Impl> m_impl;
};

/// Bits per second of an SJA1000 bit-timing word (BTR0 in the high byte, BTR1 in the low one) at
/// the 8 MHz controller clock, rounded down (0x4B14 gives 83,333).
std::uint32_t bitRateOfBtr0Btr1(std::uint16_t btr0btr1);

} // namespace orvo::platform
