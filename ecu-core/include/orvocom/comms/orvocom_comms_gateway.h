#pragma once
// The native engine's only path to the wire. It owns the port adapter it gets from the
// connection's factory, opens, reopens and closes it, sets its rate and read time-outs, and
// exchanges one packet or one batch: encode, write, read until the reply is complete, check,
// decode. Transfers run on the engine thread; the file-kind, address and protocol queries may
// come from the GUI thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_orvcap_sink.h"
#include "orvo/orvo_portcanrunchecker.h"
#include "orvo/orvo_rcobject.h"
#include "orvo/orvo_string.h"
#include "orvocom/orvocom_protocolinfo.h"

namespace orvocom {
class Operation;
class OrvoCommsFactory;
} // namespace orvocom

namespace orvocom::comms {

class Port;
class PortCustomFileIStream;
class PortCustomFileOStream;

/// Stops blocking port operations once a flag owned by someone else is cleared.
class AtomicCanRunChecker : public orvo::PortCanRunChecker
{
public:
    explicit AtomicCanRunChecker(const std::atomic<bool>& flag) : m_flag(flag) {}
    bool canRun() override { return m_flag.load(std::memory_order_acquire); }

private:
    const std::atomic<bool>& m_flag;
};

class Gateway : public orvo::GuardedObject
{
public:
    enum Result : std::uint32_t
    {
        QuietWaitStreaming = 0x4000,
        BatchShortReply = 25,
        StoppedIncomplete = 55,
    };
    static constexpr unsigned kDefaultTimeoutMs = 300;
    static constexpr unsigned kMinimumTimeoutMs = 10;

    Gateway(std::shared_ptr<OrvoCommsFactory> factory, std::shared_ptr<orvo::orvcap::Sink> capture);
    ~Gateway() override;
    Gateway(const Gateway&) = delete;
    Gateway& operator=(const Gateway&) = delete;

    /// Closes any port and opens a fresh one from the factory; throws orvo::Exception "Failed to
    /// create port" when the factory makes none.
    std::uint32_t open();
    /// The port's own reopen; open without a port.
    std::uint32_t reopen();
    void close();
    bool hasPort() const;
    /// 2 without a port or when the device is gone, else 0.
    int portFault();
    void setCanRun(bool on) { m_canRun.store(on, std::memory_order_release); }
    bool canRun() const { return m_canRun.load(std::memory_order_acquire); }

    ProtocolInfo protocol() const;
    /// Stores the record; its short form and the read batching follow the link kind.
    void setProtocol(const ProtocolInfo& info);
    bool readBatching() const { return m_readBatching.load(); }
    void setReadBatching(bool on) { m_readBatching.store(on); }

    /// The port's rate as last set (any thread); 0 without a port or for links without a rate.
    int portRate() const { return m_rate.load(); }
    /// Sets a different rate, then lets the line settle for a second and purges; nothing for a
    /// link without a rate of its own.
    void setPortRate(int rate);
    /// 0 takes the default; scaled by the factory's multiplier and raised to the minimum.
    void setReadTimeout(unsigned ms);
    unsigned defaultTimeout() const { return m_defaultTimeout; }
    unsigned minimumTimeout() const { return m_minimumTimeout; }
    orvo::String portName() const;
    /// The port's name prefix ("COM", "FTDI", ...); empty without a port.
    orvo::String namePrefix() const;
    bool address(std::string& host, std::uint16_t& port);
    std::uint32_t setAddress(const std::string& host, std::uint16_t port);

    // Facts read from the port at each open.
    bool smallBlocks() const { return m_smallBlocks.load(); }
    bool canBatch() const { return m_canBatch.load(); }
    bool windowedReceive() const { return m_windowedReceive.load(); }
    int receiveWindow() const { return m_receiveWindow.load(); }
    bool isEthernet() const { return m_ethernet.load(); }
    /// -1 without a port.
    int portKind();
    /// 0 means no limit.
    unsigned largestTransfer();

    bool canDownloadFile(int kind) const;
    bool canUploadFile(int kind) const;
    orvo::RCPtr<PortCustomFileIStream> openFileInput(int kind);
    orvo::RCPtr<PortCustomFileOStream> openFileOutput(int kind);

    /// Also stores the result in the packet's error.
    std::uint32_t exchange(Operation& packet, unsigned timeoutMs);
    std::uint32_t exchangeBatch(Operation* const* packets, std::size_t count);

    /// The port itself, for the engine thread.
    Port* port() { return m_port.get(); }

private:
    void applyProtocolFlags(ProtocolInfo& info) const;
    void setTraceTag(std::uint16_t tag);
    std::uint32_t writeFrame(const std::vector<std::uint8_t>& bytes);
    std::uint32_t readBytes(std::vector<std::uint8_t>& bytes, unsigned count);
    std::uint32_t receive(Operation& packet, const ProtocolInfo& info);
    std::uint32_t quietWait(Operation& packet, const ProtocolInfo& info);
    void purgeAfterFailure(unsigned ms, bool flag);

    std::shared_ptr<OrvoCommsFactory> m_factory;
    std::shared_ptr<orvo::orvcap::Sink> m_capture;
    std::unique_ptr<Port> m_port;
    mutable std::mutex m_lock; ///< the port pointer, the protocol record and the file-kind sets
    ProtocolInfo m_protocol;
    std::vector<std::uint8_t> m_request;
    std::vector<std::uint8_t> m_batch;
    std::vector<std::uint8_t> m_check;
    std::vector<std::uint8_t> m_received;
    std::atomic<bool> m_smallBlocks{false};
    std::atomic<bool> m_canBatch{false};
    std::atomic<bool> m_windowedReceive{false};
    std::atomic<int> m_receiveWindow{1};
    std::atomic<bool> m_ethernet{false};
    std::atomic<int> m_rate{0};
    std::atomic<bool> m_canRun{true};
    std::atomic<bool> m_readBatching{false};
    AtomicCanRunChecker m_checker{m_canRun};
    double m_multiplier = 1.0;
    std::set<int> m_downloadKinds;
    std::set<int> m_uploadKinds;
    unsigned m_defaultTimeout = kDefaultTimeoutMs;
    unsigned m_minimumTimeout = kMinimumTimeoutMs;
    std::uint16_t m_traceTag = 0;
};

} // namespace orvocom::comms
