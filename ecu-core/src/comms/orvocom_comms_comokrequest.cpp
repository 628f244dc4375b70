#include "orvocom/comms/orvocom_comms_comokrequest.h"

#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_operation.h"
#include "orvocom/orvocom_parameter.h"

namespace orvocom::comms {

ComokRequest::ComokRequest(OrvoComms& engine, std::mutex& channelLock)
    : OrvoCommsRequest(engine), m_channelLock(channelLock)
{
}

void ComokRequest::configure(Kiv* kiv)
{
    ChannelValueConverter converter(kiv ? kiv->findParameter(orvo::String("COMOK")) : nullptr);
    std::lock_guard lock(m_channelLock);
    m_converter = converter;
    m_hasCommand = converter.valid();
    if (m_hasCommand)
        m_command = Command(converter.code(), CommandRead);
    m_outstanding = 0;
    m_lastValue = 0;
    m_enabled = m_hasCommand;
    m_linkEstablished = m_hasCommand ? 0 : 1;
}

void ComokRequest::reset()
{
    std::lock_guard lock(m_channelLock);
    m_outstanding = 0;
    m_lastValue = 0;
    m_enabled = false;
    m_linkEstablished = 1;
    m_converter = ChannelValueConverter();
    m_hasCommand = false;
    m_command = Command();
}

void ComokRequest::recheckLink()
{
    if (m_enabled.load())
        m_linkEstablished = 0;
}

bool ComokRequest::buildPacket(Operation&)
{
    return false;
}

void ComokRequest::onReply(Operation&, bool& resend)
{
    resend = false;
}

bool ComokRequest::hasWork()
{
    return m_linkEstablished.load() == 0;
}

bool ComokRequest::hasStreamWork()
{
    return m_enabled.load();
}

bool ComokRequest::buildStreamPacket(Operation& packet)
{
    if (!m_enabled.load() || m_linkEstablished.load() != 0)
        return false;
    std::lock_guard lock(m_channelLock);
    if (!m_hasCommand)
    {
        m_linkEstablished = 1;
        return false;
    }
    if (m_outstanding.load() > kMaxOutstanding)
        return false;
    packet.command = m_command;
    int last = m_lastValue.load();
    if (last == 0)
    {
        packet.tag = -1;
        m_lastValue = 255;
    }
    else
        packet.tag = last;
    packet.generation = 0;
    packet.reserved = 0;
    ++m_outstanding;
    return true;
}

void ComokRequest::onSent(Operation& packet, bool& retry, bool&)
{
    retry = false;
    if (m_outstanding.load() > 0)
        --m_outstanding;
    if (packet.error != 0)
        return;
    int value = 0;
    {
        std::lock_guard lock(m_channelLock);
        // The raw value: the definition's scaling belongs to the GUI thread, and the ECU reports
        // an established link as 0.
        value = int(m_converter.rawValue(packet.data.data(), packet.data.size()));
    }
    m_lastValue = value;
    if (value == 0)
    {
        m_linkEstablished = 1;
        packet.reserved = 0;
        packet.generation = 1;
    }
}

} // namespace orvocom::comms
