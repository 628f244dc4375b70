#include "orvocom/comms/orvocom_comms_securityrequest.h"

#include "orvocom/comms/orvocom_comms_securitystate.h"
#include "orvocom/orvocom_operation.h"

namespace orvocom::comms {

namespace {
constexpr int kSecstatAttempts = 3;
constexpr int kProbeAttempts = 13;
} // namespace

SecurityRequest::SecurityRequest(OrvoComms& engine, SecurityState& state) : OrvoCommsRequest(engine), m_state(state)
{
}

bool SecurityRequest::hasWork()
{
    if (m_finished)
        return false;
    // Step 3 with nothing left to send and nothing outstanding still has to finish.
    return m_step == 0 || m_step == 1 || (m_step == 3 && (m_probe < m_state.probes.size() || m_outstanding == 0));
}

void SecurityRequest::finishUnlocked()
{
    m_state.locked = false;
    m_step = 4;
    report(orvo::translate("ECU is not locked."), CommsMsgInfo);
    finish(0);
}

bool SecurityRequest::buildPacket(Operation& packet)
{
    if (m_finished)
        return false;
    if (!m_state.securable)
    {
        m_step = 4;
        finish(0);
        return false;
    }
    if (!m_state.secstat.valid() && !m_state.probes.empty())
    {
        m_state.locked = false;
        m_step = 4;
        finish(0);
        return false;
    }
    if (m_step == 0)
    {
        report(orvo::translate("Checking Security..."), CommsMsgInfo);
        m_step = m_state.secstat.valid() && m_state.probes.empty() ? 1 : 3;
    }
    if (m_step == 1)
    {
        packet.command = Command(m_state.secstat.code(), CommandRead);
        packet.needsLink = false;
        m_step = 2;
        return true;
    }
    if (m_step == 3)
    {
        if (m_probe < m_state.probes.size())
        {
            packet.command = Command(m_state.probes[m_probe], CommandRead);
            packet.tag = int(m_probe);
            packet.needsLink = false;
            ++m_probe;
            ++m_outstanding;
            return true;
        }
        if (m_outstanding == 0)
            finishUnlocked();
    }
    return false;
}

void SecurityRequest::onReply(Operation& packet, bool& resend)
{
    resend = false;
    if (m_finished)
        return;
    if (packet.error != 0)
    {
        resend = true;
        if (m_step == 2)
        {
            if (packet.attempts > kSecstatAttempts)
            {
                resend = false;
                m_step = 3;
            }
        }
        else if (packet.attempts >= kProbeAttempts)
        {
            resend = false;
            m_state.locked = true;
            m_step = 4;
            finish(EcuErrorSecured);
        }
        return;
    }
    if (m_step == 2)
    {
        const std::int64_t value = m_state.secstat.value(packet.data.data(), packet.data.size());
        if (value & 0x80)
        {
            m_state.locked = true;
            m_step = 4;
            finish(EcuErrorSecured);
        }
        else
            m_step = 3;
        return;
    }
    if (m_step == 3)
    {
        if (m_outstanding > 0)
            --m_outstanding;
        if (m_outstanding == 0 && m_probe >= m_state.probes.size())
            finishUnlocked();
    }
}

} // namespace orvocom::comms
