#pragma once
// One connection of the Ethernet ECU link: a UDP socket with a worker thread that runs every
// socket completion, the queue of received datagrams, the framing and the sequence check. The
// engine's thread alone sends, reads and purges; the worker receives, and sends only what the
// socket could not take at once.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orvocom/comms/orvocom_orvethernettimings.h"

namespace orvocom {

class OrvEthernetPort;
class OrvEthernetBroadcastListenerSvc;

class OrvEthernetAsync
{
public:
    /// Binds, resolves and starts the worker; throws orvo::Exception on any failure.
    OrvEthernetAsync(OrvEthernetPort* owner, const std::string& host, const std::string& port,
                     const OrvEthernetTimings& timings = {});
    ~OrvEthernetAsync();
    OrvEthernetAsync(const OrvEthernetAsync&) = delete;
    OrvEthernetAsync& operator=(const OrvEthernetAsync&) = delete;

    /// Once; later calls do nothing.
    void stop();

    /// 0 or 18 (write failed).
    std::uint32_t sendData(const void* data, unsigned length, unsigned* count);
    std::uint32_t sendCommand(const void* data, unsigned length, std::uint16_t replyLength);
    /// Sends a hello and handles its answer when one comes within the hello wait.
    void hello();
    /// Copies at most what one reply queued; a port result word.
    std::uint32_t read(void* buffer, unsigned length, unsigned* count, unsigned waitMs);
    /// Drops queued datagrams and unread payload bytes.
    void purge();

    std::uint16_t localPort() const
    {
        return m_localPort;
    }
    std::uint32_t sequence() const
    {
        return m_sequence;
    }
    void setSequence(std::uint32_t sequence)
    {
        m_sequence = sequence;
    }
    void setExpectedReplyLength(std::uint16_t length)
    {
        m_expectedReplyLength = length;
    }
    bool helloPending() const
    {
        return m_helloPending;
    }

    std::uint32_t lateCount() const
    {
        return m_lateCount;
    }
    void clearLateCount()
    {
        m_lateCount = 0;
    }
    std::uint32_t staleCount() const
    {
        return m_staleCount;
    }
    /// Datagrams dropped as too short, not a reply, damaged or foreign.
    std::uint32_t malformedCount() const
    {
        return m_malformedCount;
    }
    std::uint32_t helloCount() const
    {
        return m_helloCount;
    }
    std::uint32_t timeoutsSinceReply() const
    {
        return m_timeoutsSinceReply;
    }

private:
    struct Impl;

    std::uint32_t send(std::uint8_t type, std::uint16_t replyLength, std::uint32_t sequence, const void* payload,
                       unsigned length);
    /// Traces the first failure of a run, slows the later ones; 18.
    std::uint32_t sendFailed(int code, const std::string& message);
    void handleDatagram(const std::vector<std::uint8_t>& datagram);
    void helloAgain();
    /// The oldest received datagram, waiting up to waitMs when none is queued.
    bool takeDatagram(std::vector<std::uint8_t>& out, unsigned waitMs);
    void recycle(std::vector<std::uint8_t>&& buffer);
    std::size_t payloadQueued() const
    {
        return m_payload.size() - m_payloadRead;
    }
    void clearPayload()
    {
        m_payload.clear();
        m_payloadRead = 0;
    }

    std::unique_ptr<Impl> m_impl;
    OrvEthernetPort* m_owner;
    OrvEthernetTimings m_timings;
    std::string m_host;
    std::string m_portText;
    std::uint16_t m_localPort = 0;

    std::uint16_t m_expectedReplyLength = 0;
    std::uint32_t m_sequence = 0;
    bool m_helloPending = false;
    std::uint32_t m_badCount = 0;
    std::uint32_t m_staleCount = 0;
    std::uint32_t m_lateCount = 0;
    std::uint32_t m_malformedCount = 0;
    std::uint32_t m_helloCount = 0;
    std::uint32_t m_timeoutsSinceReply = 0;
    bool m_receivedAny = false;
    bool m_writeFailing = false;
    // The payload byte queue: bytes before m_payloadRead are taken. Emptied, it keeps its
    // room, so steady replies allocate nothing.
    std::vector<std::uint8_t> m_payload;
    std::size_t m_payloadRead = 0;
    std::shared_ptr<OrvEthernetBroadcastListenerSvc> m_listenerService;
};

} // namespace orvocom
