#pragma once
// The protocol end point of the Ethernet ECU link: the ECU's address, the read time-out and its
// adaptive adjustment, the sequence base of new connections, tracing, and the link's own
// commands (file blocks, serial number, GPS beacon). Used from the engine's thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "orvo/orvo_monitoredport.h"
#include "orvocom/comms/orvocom_orvethernetfilelink.h"
#include "orvocom/comms/orvocom_orvethernettimings.h"

namespace orvocom {

class OrvEthernetAsync;
struct GpsBeaconStartLine;

class OrvEthernetPort : public orvo::MonitoredPort, public OrvEthernetFileLink
{
public:
    enum Command : std::uint8_t
    {
        CommandQueryFile = 0,
        CommandReadBlock = 1,
        CommandEraseFile = 2,
        CommandBeginWrite = 3,
        CommandWriteBlock = 4,
        CommandEndWrite = 5,
        CommandProgramSerial = 6,
        CommandStreamBlocks = 7,
        CommandProgramGpsStartLine = 8,
    };
    /// Largest block size an ECU may announce.
    static constexpr std::uint32_t kMaxBlockSize = 2048;

    OrvEthernetPort(const std::string& host, std::uint16_t port, const OrvEthernetTimings& timings = {});
    ~OrvEthernetPort() override;

    /// Connects and says hello; 0 also when no answer came, 2 when the link cannot be built.
    std::uint32_t open();
    std::uint32_t close();
    /// Reconnects to the new address with a sequence base 1000 above the last one.
    std::uint32_t changeAddress(const std::string& host, std::uint16_t port);
    /// The payload of at most one reply, waiting for the adaptive read time-out.
    std::uint32_t read(void* buffer, unsigned length, unsigned* count) override;
    /// One data datagram; 2 without a connection, 18 when the send failed.
    std::uint32_t write(const void* data, unsigned length, unsigned* count);
    void purge();
    void setExpectedReplyLength(unsigned length);

    std::uint32_t queryFile(std::uint8_t kind, std::uint64_t* size, std::uint32_t* blockSize) override;
    std::uint32_t readBlock(std::uint8_t kind, std::uint32_t index, void* buffer, unsigned length, unsigned* count) override;
    std::uint32_t eraseFile(std::uint8_t kind, std::uint32_t* code) override;
    std::uint32_t beginWrite(std::uint8_t kind, std::uint64_t size, std::uint32_t* blockSize) override;
    std::uint32_t writeBlock(std::uint8_t kind, std::uint32_t index, const void* data, unsigned length) override;
    std::uint32_t endWrite(std::uint8_t kind, bool abort) override;
    /// The ECU answers with one datagram per block: block index (u32) then the block's bytes.
    std::uint32_t requestBlocks(std::uint8_t kind, std::uint32_t first, std::uint16_t count, unsigned blockLength) override;
    std::uint32_t programSerial(std::uint32_t serial);
    std::uint32_t programGpsStartLine(const GpsBeaconStartLine& line);

    orvo::RefCountedGuardedObject* linkOwner() override
    {
        return this;
    }
    unsigned readTimeoutMs() const override
    {
        return m_readTimeoutMs;
    }
    void setReadTimeoutMs(unsigned ms) override
    {
        m_readTimeoutMs = ms;
    }

    const std::string& host() const
    {
        return m_host;
    }
    std::uint16_t port() const
    {
        return m_port;
    }
    unsigned readTimeout() const
    {
        return m_readTimeoutMs;
    }
    void setReadTimeout(unsigned ms)
    {
        m_readTimeoutMs = ms;
    }
    std::int32_t timeoutAdjust() const
    {
        return m_timeoutAdjust;
    }
    void setTimeoutAdjust(std::int32_t ms)
    {
        m_timeoutAdjust = ms;
    }
    /// The wait of the next read, before a late reply lengthens it: the read time-out (less
    /// 200 ms above 300 ms) plus the adjustment (at most 5000 ms), and at least 1 ms.
    unsigned readWaitMs() const;
    std::uint32_t sequenceBase() const
    {
        return m_sequenceBase;
    }
    /// Null while closed.
    OrvEthernetAsync* connection() const
    {
        return m_connection.get();
    }

private:
    std::uint32_t command(const std::uint8_t* bytes, unsigned length, std::uint16_t replyLength);
    /// One read, with the read time-out raised to the slow-command time-out when `slow`.
    std::uint32_t readReply(void* buffer, unsigned length, unsigned* count, bool slow);

    std::string m_host;
    std::uint16_t m_port;
    unsigned m_readTimeoutMs = 100;
    std::int32_t m_timeoutAdjust = 0;
    std::uint32_t m_sequenceBase = 0;
    OrvEthernetTimings m_timings;
    std::unique_ptr<OrvEthernetAsync> m_connection;
};

} // namespace orvocom
