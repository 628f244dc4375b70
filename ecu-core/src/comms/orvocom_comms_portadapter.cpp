#include "orvocom/comms/orvocom_comms_portadapter.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

namespace orvocom::comms {

PortAdapter::PortAdapter()
{
    m_trace.protocolTag = orvo::MonitoredPort::kNativeProtocolTag;
}

PortAdapter::~PortAdapter()
{
    std::unique_ptr<orvo::platform::Event> event = std::exchange(m_event, nullptr);
}

std::uint32_t PortAdapter::open()
{
    return PortOk;
}

std::uint32_t PortAdapter::close()
{
    return PortOk;
}

std::uint32_t PortAdapter::read(void* buffer, unsigned length, unsigned* count, orvo::PortCanRunChecker&)
{
    onBeforeRead();
    std::unique_lock lock(m_mutex);
    m_wanted = length;
    if (m_rxQueue.size() < length)
        m_dataAvailable.wait_for(lock, std::chrono::milliseconds(25) * length,
                                 [&] { return m_rxQueue.size() >= m_wanted; });
    const std::size_t queued = m_rxQueue.size();
    const std::size_t copied = std::min<std::size_t>(length, queued);
    if (copied)
        std::memcpy(buffer, m_rxQueue.data(), copied);
    m_rxQueue.erase(m_rxQueue.begin(), m_rxQueue.begin() + std::ptrdiff_t(copied));
    m_trace.traceData(true, buffer, unsigned(copied), orvo::ErrorNone);
    if (count)
        *count = unsigned(copied);
    if (queued > kQueueLimit)
        return PortOverflow;
    if (copied == length)
        return PortOk;
    return copied ? PortShortRead : PortTimeout;
}

std::uint32_t PortAdapter::readAppend(std::vector<std::uint8_t>& bytes, unsigned count,
                                      orvo::PortCanRunChecker& checker)
{
    const std::size_t start = bytes.size();
    bytes.resize(start + count);
    unsigned got = 0;
    const std::uint32_t result = read(bytes.data() + start, count, &got, checker);
    bytes.resize(start + std::min(got, count));
    return result;
}

std::uint32_t PortAdapter::writeAll(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.empty())
        return PortOk;
    return write(bytes.data(), unsigned(bytes.size()), nullptr);
}

std::uint32_t PortAdapter::write(const void* data, unsigned length, unsigned* count)
{
    std::size_t stored = 0;
    std::uint32_t result = PortOk;
    {
        std::lock_guard lock(m_mutex);
        if (m_txQueue.size() >= kQueueLimit)
        {
            result = PortOverflow;
        }
        else
        {
            const std::size_t room = kQueueLimit - m_txQueue.size();
            stored = std::min<std::size_t>(length, room);
            if (stored < length)
                result = PortOverflow;
            const auto* bytes = static_cast<const std::uint8_t*>(data);
            m_txQueue.insert(m_txQueue.end(), bytes, bytes + stored);
            m_trace.traceData(false, data, unsigned(stored), orvo::ErrorNone);
        }
        if (count)
            *count = unsigned(stored);
        m_requestAvailable.notify_all();
    }
    if (stored)
        onWritten();
    return result;
}

void PortAdapter::purge()
{
    std::lock_guard lock(m_mutex);
    m_rxQueue.clear();
}

void PortAdapter::purgeAndDrain(unsigned ms, bool flag, orvo::PortCanRunChecker&)
{
    if (!flag)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    purge();
}

void PortAdapter::setCaptureSink(std::shared_ptr<orvo::orvcap::Sink> sink)
{
    m_trace.setCaptureSink(sink);
    m_sink = std::move(sink);
}

bool PortAdapter::takeWritten(std::vector<std::uint8_t>& out, unsigned count)
{
    std::unique_lock lock(m_mutex);
    if (m_txQueue.empty())
        m_requestAvailable.wait_for(lock, std::chrono::milliseconds(100), [&] { return !m_txQueue.empty(); });
    const std::size_t moved = std::min<std::size_t>(count, m_txQueue.size());
    out.insert(out.end(), m_txQueue.begin(), m_txQueue.begin() + std::ptrdiff_t(moved));
    m_txQueue.erase(m_txQueue.begin(), m_txQueue.begin() + std::ptrdiff_t(moved));
    return moved == count;
}

bool PortAdapter::supplyReadData(const std::vector<std::uint8_t>& bytes)
{
    std::lock_guard lock(m_mutex);
    if (m_rxQueue.size() > kQueueLimit)
        return false;
    m_rxQueue.insert(m_rxQueue.end(), bytes.begin(), bytes.end());
    if (m_rxQueue.size() >= m_wanted)
        m_dataAvailable.notify_all();
    return m_rxQueue.size() <= kQueueLimit;
}

void PortAdapter::clearWritten()
{
    std::lock_guard lock(m_mutex);
    m_txQueue.clear();
}

} // namespace orvocom::comms
