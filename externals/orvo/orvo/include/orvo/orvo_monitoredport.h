#pragma once
// Root of traffic tracing for every port: stamps each transfer, failure and text line with the
// port's microsecond time of day and hands it to the capture sink, when one is attached.

#include <cstdint>
#include <memory>

#include "orvo/orvo_commserror.h"
#include "orvo/orvo_criticalsection.h"
#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_orvcap_sink.h"
#include "orvo/orvo_precisionclock.h"
#include "orvo/orvo_string.h"

namespace orvo {

/// A CAN frame identifier and whether the event carries one.
struct FrameIdentifier
{
    std::uint32_t id = 0;
    bool present = false;
};

class MonitoredPort : public RefCountedGuardedObject
{
public:
    /// Tag of the maker's native ECU protocol.
    static constexpr std::uint16_t kNativeProtocolTag = 10;

    MonitoredPort();
    ~MonitoredPort() override;
    MonitoredPort(const MonitoredPort&) = delete;
    MonitoredPort& operator=(const MonitoredPort&) = delete;

    /// May be empty; may be changed at any time from any thread.
    void setCaptureSink(std::shared_ptr<orvcap::Sink> sink);

    void traceData(bool received, const void* data, unsigned length, CommsErrors errors);
    void traceNativeProtocol(int unused, bool received, const void* data, unsigned length, CommsErrors errors);
    void traceEvent(std::uint16_t tag, FrameIdentifier frame, bool received, const void* data, unsigned length,
                    CommsErrors errors);
    void traceText(const String& text, CommsErrors errors);

    /// Copied into every data event; set by the owner before traffic starts.
    std::uint16_t protocolTag = 0;

private:
    std::shared_ptr<orvcap::Sink> sinkAndTime(std::uint64_t& time);

    CriticalSection m_traceLock;
    PrecisionClock m_clock;
    std::shared_ptr<orvcap::Sink> m_sink;
};

} // namespace orvo
