#include "orvocom/comms/orvocom_comms_writecache.h"

#include "orvocom/comms/orvocom_comms_orvocomms.h"
#include "orvocom/orvocom_operation.h"

namespace orvocom::comms {

WriteCache::WriteCache(OrvoComms& engine) : OrvoCommsRequest(engine)
{
}

bool WriteCache::buildPacket(Operation& packet)
{
    const std::optional<WriteStore::Sendable> next = m_store.firstSendable();
    if (!next)
        return false;
    // The flags keep blocks apart in the store; they are not sent.
    Command c(EcuDataRef{std::uint32_t(next->key), next->length, 0}, CommandWrite);
    const ProtocolInfo info = engine().protocol();
    info.protocol->limitSize(info, c);
    if (c.code.size == 0 || next->length < c.code.size)
        return false;
    const std::vector<std::uint8_t> bytes = m_store.takeForSending(next->key, c.code.size);
    c.data.assign(bytes.data(), bytes.size());
    packet.command = c;
    packet.needsLink = true;
    return true;
}

void WriteCache::onReply(Operation& packet, bool& resend)
{
    resend = false;
    const EcuDataRef code = packet.command.code;
    if (packet.error != 0)
    {
        if (packet.attempts > kAttempts)
        {
            m_store.retire(code.address, code.size, false);
            packet.error = kDropped;
        }
        else
            resend = true;
    }
    else
    {
        const ProtocolInfo info = engine().protocol();
        SmallBuffer echo;
        info.protocol->decode(info, packet.frame.data(), packet.frame.size(), nullptr, &echo);
        m_reply.assign(echo.begin(), echo.end());
        packet.frame.swap(m_reply);
        m_store.retire(code.address, code.size, true);
        const EcuDataRef written{code.address, std::uint32_t(packet.frame.size()), 0};
        m_store.written.emit(written, packet.frame.empty() ? nullptr : packet.frame.data());
    }
    if (packet.error != 0 && !resend)
    {
        report(orvo::String(orvo::translate("Write failed to address 0x%0, size %1")).argHex8(code.address).arg(code.size).str(),
               CommsMsgError);
        engine().requestWriteFailure(id(), packet.error, packet);
    }
    if (packet.error != 0)
        engine().keepAlive().recheckLink();
}

} // namespace orvocom::comms
