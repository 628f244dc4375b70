#include "orvo/orvo_monitoredport.h"

#include <string>
#include <utility>

namespace orvo {

namespace {
constexpr char kErrorPayload[] = "ERROR";
} // namespace

MonitoredPort::MonitoredPort() = default;

MonitoredPort::~MonitoredPort() = default;

void MonitoredPort::setCaptureSink(std::shared_ptr<orvcap::Sink> sink)
{
    CriticalSection::Scope lock(m_traceLock);
    m_sink = std::move(sink);
}

std::shared_ptr<orvcap::Sink> MonitoredPort::sinkAndTime(std::uint64_t& time)
{
    std::shared_ptr<orvcap::Sink> sink;
    {
        CriticalSection::Scope lock(m_traceLock);
        sink = m_sink;
    }
    if (!sink)
        return sink;
    CriticalSection::Scope lock(m_traceLock);
    time = static_cast<std::uint64_t>(m_clock.updateTimeOfDay());
    return sink;
}

void MonitoredPort::traceData(bool received, const void* data, unsigned length, CommsErrors errors)
{
    traceEvent(protocolTag, FrameIdentifier{}, received, data, length, errors);
}

void MonitoredPort::traceNativeProtocol(int, bool received, const void* data, unsigned length, CommsErrors errors)
{
    traceEvent(kNativeProtocolTag, FrameIdentifier{}, received, data, length, errors);
}

void MonitoredPort::traceEvent(std::uint16_t tag, FrameIdentifier frame, bool received, const void* data,
                               unsigned length, CommsErrors errors)
{
    orvcap::TraceRecord record;
    const std::shared_ptr<orvcap::Sink> sink = sinkAndTime(record.time);
    if (!sink)
        return;
    record.kind = received ? orvcap::RecordKind::Received : orvcap::RecordKind::Transmitted;
    record.tag = tag;
    record.canId = frame.id;
    record.hasCanId = frame.present;
    orvcap::PayloadPiece piece{data, length};
    if (errors)
    {
        record.kind = received ? orvcap::RecordKind::ReceiveFailed : orvcap::RecordKind::TransmitFailed;
        record.tag = orvcap::kTextTag;
        piece = {kErrorPayload, sizeof kErrorPayload - 1};
    }
    sink->write(record, &piece, 1);
}

void MonitoredPort::traceText(const String& text, CommsErrors errors)
{
    orvcap::TraceRecord record;
    const std::shared_ptr<orvcap::Sink> sink = sinkAndTime(record.time);
    if (!sink)
        return;
    record.kind = errors ? orvcap::RecordKind::Error : orvcap::RecordKind::Information;
    record.tag = orvcap::kTextTag;
    const std::string utf8 = ToUtf8(text);
    const orvcap::PayloadPiece piece{utf8.data(), utf8.size()};
    sink->write(record, &piece, 1);
}

} // namespace orvo
