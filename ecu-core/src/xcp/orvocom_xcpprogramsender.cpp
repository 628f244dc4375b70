#include "orvocom/xcp/orvocom_xcpprogramsender.h"

#include <algorithm>
#include <stdexcept>

#include "orvo/orvo_exception.h"
#include "orvocom/xcp/orvocom_xcpcommandtables.h"
#include "orvocom/xcp/orvocom_xcppacketslot.h"
#include "orvocom/xcp/orvocom_xcprequest.h"
#include "orvocom/xcp/orvocom_xcpsession.h"
#include "orvocom/xcp/orvocom_xcpsettings.h"

namespace orvocom {

namespace {

constexpr std::uint8_t kPgmCmdSetMta = 0xF6;
constexpr std::uint8_t kCmdProgram = 0xD0;
constexpr std::uint8_t kCmdProgramNext = 0xCA;
constexpr std::uint8_t kCmdProgramMax = 0xC9;

bool isTransientPgmError(std::uint8_t e)
{
    return e == 0x00 || e == 0x10 || e == 0x11 || e == 0x12 || e == 0x29;
}

} // namespace

std::uint32_t XcpProgramSender::remaining() const
{
    return m_offset < m_data.size() ? std::uint32_t(m_data.size() - m_offset) : 0;
}

std::uint32_t XcpProgramSender::programBytes() const
{
    const unsigned cto = std::max<unsigned>(m_maxCto, 8);
    return m_ag * ((cto - 2) / m_ag);
}

std::uint32_t XcpProgramSender::programMaxBytes() const
{
    const unsigned cto = std::max<unsigned>(m_maxCto, 8);
    return m_ag * ((cto - 1) / m_ag);
}

void XcpProgramSender::reset(XcpRequest&)
{
    if (m_outstanding != 0)
        throw orvo::InternalException("Programming in progress");
    if (m_ag == 0)
        m_ag = std::uint8_t(m_session.connectionInfo().ag());
    if (m_maxCto == 0)
        m_maxCto = m_session.connectionInfo().maxCto;
    m_offset = 0;
    m_blockOffset = 0;
    m_blockInProgress = false;
    m_state = Idle;
    m_failure = 0;
}

XcpPacketSlot* XcpProgramSender::slot(XcpRequest& request)
{
    XcpPacketSlot* s = m_session.allocPacket(&request);
    if (s)
    {
        s->timeoutMs = m_session.settings().timeouts[4];
        s->userWord = m_offset;
    }
    return s;
}

bool XcpProgramSender::XcpProgram(const EcuDataRef& range, std::vector<std::uint8_t> data, XcpRequest& request)
{
    if (!m_mta && !XcpLockMTA(m_mta, request))
        return false;
    reset(request);
    if (range.size != data.size())
        throw orvo::InternalException("XcpProgram: ref size vs buffer size mismatch");
    const EcuDataRef target = m_session.translate(range);
    XcpPacketSlot* s = m_session.allocPacket(&request);
    if (!s)
        return false;
    reset(request);
    m_data = std::move(data);
    buildSetMtaCommand(std::uint8_t(target.addressExtension & 0xFF), target.address, m_session.connectionInfo(),
                       s->command);
    m_outstanding = 1;
    m_state = Running;
    fill(request);
    return true;
}

bool XcpProgramSender::startAtMta(std::vector<std::uint8_t> data, XcpRequest& request)
{
    if (!m_mta && !XcpLockMTA(m_mta, request))
        return false;
    reset(request);
    m_data = std::move(data);
    m_state = Running;
    fill(request);
    if (m_outstanding == 0)
    {
        XcpUnlockMTA(m_mta);
        m_state = Done;
    }
    return true;
}

void XcpProgramSender::fill(XcpRequest& request)
{
    m_offset = 0;
    while (queueNext(request))
        m_state = Running;
}

bool XcpProgramSender::queueNext(XcpRequest& request)
{
    if (m_blockInProgress)
        return false;
    const std::uint32_t left = remaining();
    if (left == 0)
        return false;
    const std::uint32_t p = programBytes();
    const std::uint32_t pmax = programMaxBytes();
    const bool maxSupported = m_session.isCommandSupported(kCmdProgramMax);
    if (left == pmax && maxSupported)
        return queueProgramMax(request);
    if (left >= p)
    {
        if (m_masterBlock && m_session.isCommandSupported(kCmdProgramNext))
            return queueMasterBlock(request);
        if (left > pmax && maxSupported)
            return queueProgramMax(request);
    }
    return queueProgram(request);
}

bool XcpProgramSender::queueProgram(XcpRequest& request)
{
    XcpPacketSlot* s = slot(request);
    if (!s)
        return false;
    const std::uint32_t n = std::min(remaining(), programBytes());
    const std::uint32_t padded = std::max<std::uint32_t>(n, m_ag);
    const std::uint32_t align = m_ag == 4 ? 2 : 0;
    XcpPacketBuilder(s->command, 2 + align + padded, m_session.connectionInfo().bigEndian())
        .byte(kCmdProgram)
        .byte(int(padded / m_ag))
        .zeros(align)
        .bytes(m_data.data() + m_offset, n);
    m_offset += padded;
    ++m_outstanding;
    return true;
}

bool XcpProgramSender::queueProgramMax(XcpRequest& request)
{
    XcpPacketSlot* s = slot(request);
    if (!s)
        return false;
    const std::uint32_t n = std::min(remaining(), programMaxBytes());
    const std::uint32_t padded = std::max<std::uint32_t>(n, m_ag);
    XcpPacketBuilder(s->command, m_ag + padded, m_session.connectionInfo().bigEndian())
        .byte(kCmdProgramMax)
        .zeros(m_ag - 1u)
        .bytes(m_data.data() + m_offset, n);
    m_offset += padded;
    ++m_outstanding;
    return true;
}

bool XcpProgramSender::queueMasterBlock(XcpRequest& request)
{
    const std::uint32_t p = programBytes();
    const std::uint32_t slots = std::uint32_t(m_session.freeSlotCount());
    const std::uint32_t span = std::min(remaining(), p * std::min<std::uint32_t>(m_maxBs, slots));
    const std::uint32_t t = m_ag * std::min<std::uint32_t>(span / m_ag, 255);
    if (t == 0)
        return false;
    m_blockOffset = m_offset;
    m_blockInProgress = true;
    const std::uint32_t align = m_ag == 4 ? 2 : 0;
    const std::uint32_t per = std::max<std::uint32_t>(p, m_ag);
    std::uint32_t left = t;
    for (std::uint16_t index = 0; left > 0; ++index)
    {
        XcpPacketSlot* s = m_session.allocPacket(&request);
        if (!s)
            throw std::runtime_error("Unexpected enqueue failure");
        s->timeoutMs = m_session.settings().timeouts[4];
        s->userWord = m_blockOffset;
        const std::uint32_t k = std::min(per, left);
        XcpPacketBuilder(s->command, 2 + align + k, m_session.connectionInfo().bigEndian())
            .byte(index == 0 ? kCmdProgram : kCmdProgramNext)
            .byte(int(left / m_ag))
            .zeros(align)
            .bytes(m_data.data() + m_blockOffset, std::min<std::uint32_t>(k, std::uint32_t(m_data.size() - m_blockOffset)));
        s->minSeparation = m_minSt;
        s->canIdOffset = index;
        if (left > k)
            s->flags |= XcpPacketSlot::NoResponse;
        m_blockOffset += k;
        left -= k;
        ++m_outstanding;
    }
    return true;
}

bool XcpProgramSender::onProgramResponse(XcpPacketSlot& slot, XcpRequest& request)
{
    if (m_outstanding == 0)
        return false;
    --m_outstanding;
    if (slot.completion != 0)
    {
        m_blockInProgress = false;
        if (m_state == Running)
            m_failure = slot.completion;
        if (slot.completion == EcuErrorSecured)
            m_session.queueUnlock(0x10);
        if (isTransientPgmError(slot.errorByte))
        {
            if (m_state != Failed)
                m_state = TransientError;
        }
        else
            m_state = Failed;
        // Flash writes queued behind a refused one would land at the wrong addresses.
        m_outstanding = std::uint16_t(m_outstanding - std::min<std::size_t>(m_outstanding, m_session.dropQueued(&request)));
    }
    else
    {
        const std::uint8_t cmd = slot.command.empty() ? 0 : slot.command[0];
        if (m_blockInProgress && cmd != kPgmCmdSetMta && m_outstanding == 0)
        {
            m_blockInProgress = false;
            m_offset = m_blockOffset;
        }
        while (m_state == Running && queueNext(request))
        {
        }
    }
    if (m_outstanding > 0)
        return true;
    XcpUnlockMTA(m_mta);
    m_state = m_state == Failed ? DoneFailed : m_state == TransientError ? DoneTransient : Done;
    return true;
}

} // namespace orvocom
