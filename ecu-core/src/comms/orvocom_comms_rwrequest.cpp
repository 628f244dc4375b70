#include "orvocom/comms/orvocom_comms_rwrequest.h"

#include <algorithm>

#include "orvocom/comms/orvocom_comms_orvocomms.h"
#include "orvocom/orvocom_operation.h"

namespace orvocom::comms {

RwRequest::RwRequest(OrvoComms& engine, const Command& command, int largestChunk)
    : OrvoCommsRequest(engine), m_template(command), m_largestChunk(largestChunk)
{
    m_result.resize(command.kind == CommandRaw ? 0 : command.code.size);
}

bool RwRequest::hasWork()
{
    if (m_finished)
        return false;
    if (m_template.kind == CommandRaw || m_template.code.size == 0)
        return !m_built;
    return m_offset < m_template.code.size;
}

bool RwRequest::buildPacket(Operation& packet)
{
    if (!hasWork())
        return false;
    if (m_template.kind != CommandRaw && m_template.code.size == 0)
    {
        // Nothing to move: the request is done at once.
        m_built = true;
        EcuOperation record;
        record.command = m_template;
        record.error = 0;
        emitResult(record);
        finish(0);
        return false;
    }
    if (m_template.kind == CommandRaw)
    {
        m_built = true;
        packet.command = m_template;
        packet.needsLink = false;
        packet.generation = 0;
        packet.reserved = 0;
        ++m_outstanding;
        return true;
    }
    Command c = m_template;
    c.data.clear();
    c.code.address = m_template.code.address + m_offset;
    std::uint32_t size = m_template.code.size - m_offset;
    if (m_largestChunk >= 0)
        size = std::min<std::uint32_t>(size, std::uint32_t(std::max(m_largestChunk, 1)));
    c.code.size = size;
    const ProtocolInfo info = engine().protocol();
    info.protocol->limitSize(info, c);
    if (c.code.size == 0)
        c.code.size = 1;
    if (m_offset == 0)
        m_partial = c.code.size != m_template.code.size;
    if (!m_template.data.empty())
    {
        const std::size_t from = std::min<std::size_t>(m_offset, m_template.data.size());
        const std::size_t n = std::min<std::size_t>(c.code.size, m_template.data.size() - from);
        c.data.assign(m_template.data.data() + from, n);
    }
    packet.command = c;
    packet.generation = int(m_offset);
    packet.reserved = 0;
    packet.needsLink = c.kind != CommandRead;
    m_offset += c.code.size;
    ++m_outstanding;
    return true;
}

void RwRequest::onReply(Operation& packet, bool& resend)
{
    resend = false;
    if (m_finished)
        return;
    if (packet.error != 0)
    {
        if (m_attemptLimit < 0 || packet.attempts < m_attemptLimit)
            resend = true;
        else
            finish(packet.error);
        return;
    }
    if (m_outstanding > 0)
        --m_outstanding;
    if (m_partial)
    {
        const std::size_t at = std::size_t(std::max(packet.generation, 0));
        for (std::size_t i = 0; i < packet.data.size() && at + i < m_result.size(); ++i)
            m_result[at + i] = packet.data[i];
    }
    else
        m_result = packet.data;
    if (m_template.code.size != 0)
        progress(double(std::max(packet.generation, 0)) / double(m_template.code.size));
    if (hasWork() || m_outstanding > 0)
        return;
    EcuOperation record;
    record.command = m_template;
    record.data = m_result;
    record.frame = packet.frame;
    record.error = 0;
    record.sentAt = packet.sentAt;
    emitResult(record);
    finish(0);
}

} // namespace orvocom::comms
