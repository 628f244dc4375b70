#include "orvocom/xcp/orvocom_xcprequestunlock.h"

#include <algorithm>

#include "orvo/orvo_exception.h"
#include "orvocom/xcp/orvocom_xcppacketslot.h"
#include "orvocom/xcp/orvocom_xcpseedandkey.h"
#include "orvocom/xcp/orvocom_xcpsession.h"

namespace orvocom {

namespace {
constexpr std::uint8_t kCmdGetSeed = 0xF8;
constexpr std::uint8_t kCmdUnlock = 0xF7;
} // namespace

XcpRequestUnlock::XcpRequestUnlock(XcpSession& session, std::uint8_t resource)
    : XcpRequest(session, 0), m_resource(resource)
{
}

XcpPacketSlot& XcpRequestUnlock::newSlot()
{
    XcpPacketSlot* slot = m_session.allocPacket(this);
    if (!slot)
        throw orvo::Exception("XCP Unlock: could not enqueue");
    return *slot;
}

bool XcpRequestUnlock::issue()
{
    if (m_state != Idle)
        return false;
    m_seed.clear();
    m_seedSized = false;
    XcpPacketSlot* slot = m_session.allocPacket(this);
    if (!slot)
        return false;
    slot->command = XcpPacket{kCmdGetSeed, 0x00, m_resource};
    m_seedReceived = 0;
    m_state = ReadingSeed;
    return true;
}

void XcpRequestUnlock::onResponse(XcpPacketSlot& slot)
{
    if (m_state == Idle)
        return;
    if (slot.completion != 0)
        m_state = Failed;
    else if (m_state == ReadingSeed)
    {
        const XcpPacket& r = slot.response;
        const std::uint32_t remaining = r.size() > 1 ? r[1] : 0;
        if (remaining == 0)
            m_state = Done;
        else
        {
            if (!m_seedSized)
            {
                m_seed.assign(remaining, 0);
                m_seedSized = true;
            }
            if (remaining > m_seed.size())
                throw orvo::Exception("Invalid seed length from ECU");
            const std::uint32_t offset = std::uint32_t(m_seed.size()) - remaining;
            if (offset != m_seedReceived)
                throw orvo::Exception("Unexpected seed offset");
            const std::uint32_t part = std::min<std::uint32_t>(remaining, r.size() > 2 ? std::uint32_t(r.size() - 2) : 0);
            std::copy_n(r.data() + 2, part, m_seed.begin() + offset);
            m_seedReceived += part;
            if (m_seedReceived < m_seed.size())
                newSlot().command = XcpPacket{kCmdGetSeed, 0x01, m_resource};
            else
                computeKey();
        }
    }
    else if (m_state == SendingKey)
        sendKeyPart();

    if (m_state == Done)
        complete(0);
    else if (m_state == Failed)
        complete(slot.completion != 0 ? slot.completion : EcuError(EcuErrorOperationFailed));
}

void XcpRequestUnlock::computeKey()
{
    XcpSeedAndKey* handler = m_session.findSeedAndKeyHandler(m_resource);
    if (!handler)
    {
        m_state = Failed;
        reportError("Seed & Key handler for requested resource " + xcpHex2(m_resource) +
                    " not found or does not support the resource");
        return;
    }
    std::uint8_t key[256] = {};
    std::uint8_t keyLength = 255;
    const std::uint32_t code =
        handler->computeKeyFromSeed(m_resource, std::uint8_t(m_seed.size()), m_seed.data(), keyLength, key);
    if (code != 0)
    {
        m_state = Failed;
        reportError("Seed & Key handler failed to generate key for resource " + xcpHex2(m_resource) + ".  Code " +
                    std::to_string(code));
        return;
    }
    m_key.assign(key, key + keyLength);
    m_keySent = 0;
    m_state = SendingKey;
    sendKeyPart();
}

void XcpRequestUnlock::sendKeyPart()
{
    const std::uint32_t remaining = std::uint32_t(m_key.size()) - m_keySent;
    if (remaining == 0)
    {
        m_state = Done;
        return;
    }
    const unsigned maxCto = std::max<unsigned>(m_session.connectionInfo().maxCto, 8);
    const std::uint32_t part = std::min<std::uint32_t>(remaining, maxCto - 2);
    XcpPacketSlot& slot = newSlot();
    XcpPacketBuilder(slot.command, 2 + part, false)
        .byte(kCmdUnlock)
        .byte(int(remaining))
        .bytes(m_key.data() + m_keySent, part);
    m_keySent += part;
}

} // namespace orvocom
