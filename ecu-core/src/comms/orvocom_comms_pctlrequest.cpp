#include "orvocom/comms/orvocom_comms_pctlrequest.h"

#include "orvo/platform/clock.h"
#include "orvocom/orvocom_ecuregister.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_operation.h"
#include "orvocom/orvocom_parameter.h"

namespace orvocom::comms {

namespace {
constexpr std::uint32_t kFailureWindowMs = 5000;
} // namespace

PctlRequest::PctlRequest(OrvoComms& engine, Kiv* kiv) : OrvoCommsRequest(engine)
{
    if (!kiv)
        return;
    m_pctl = ChannelValueConverter(kiv->getRegister(0));
    m_pack = ChannelValueConverter(kiv->getRegister(1));
    m_hasStatProgEe = kiv->findParameter(orvo::String("stat prog ee")) != nullptr;
}

std::uint32_t PctlRequest::elapsedMs() const
{
    return orvo::platform::tickCountMs() - m_startTick;
}

bool PctlRequest::buildPacket(Operation& packet)
{
    if (m_finished || !m_ready)
        return false;
    m_ready = false;
    if (m_step == 0)
        m_timeoutSeconds = m_hasStatProgEe ? 30.0 : 5.0;
    if (!m_pctl.valid())
    {
        report(orvo::translate("PCTL is not defined for this ECU"), CommsMsgInfo);
        finish(EcuErrorNotSupported);
        return false;
    }
    if (!m_pack.valid())
    {
        report(orvo::translate("PACK is not defined for this ECU"), CommsMsgInfo);
        finish(EcuErrorNotSupported);
        return false;
    }
    packet.tag = m_step;
    if (m_step == 0)
        m_startTick = orvo::platform::tickCountMs();
    switch (m_step)
    {
    case 0:
    case 2:
        report(orvo::translate("Checking PCTL"), CommsMsgDetail);
        packet.needsLink = false;
        packet.command = Command(m_pctl.code(), CommandRead);
        return true;
    case 1:
    {
        report(orvo::translate("Writing PCTL"), CommsMsgDetail);
        packet.needsLink = true;
        std::vector<std::uint8_t> bytes = m_pctl.encode(kValue);
        if (bytes.size() > 4)
            bytes.resize(4);
        Command c(m_pctl.code(), CommandWrite);
        c.code.size = std::uint32_t(bytes.size());
        c.data.assign(bytes.data(), bytes.size());
        packet.command = c;
        return true;
    }
    case 3:
        report(orvo::translate("Checking PACK"), CommsMsgDetail);
        packet.needsLink = false;
        packet.command = Command(m_pack.code(), CommandRead);
        return true;
    default: finish(EcuErrorException); return false;
    }
}

void PctlRequest::advance()
{
    ++m_step;
    progress(m_step * 0.25);
    m_ready = true;
}

void PctlRequest::onReply(Operation& packet, bool& resend)
{
    resend = false;
    if (m_finished)
        return;
    if (packet.error != 0)
    {
        if (elapsedMs() > kFailureWindowMs)
            finish(EcuErrorNotSupported);
        else
            resend = true;
    }
    else
    {
        switch (m_step)
        {
        case 0:
        case 2:
            if (m_pctl.value(packet.data.data(), packet.data.size()) != 0)
                m_ready = true;
            else
                advance();
            break;
        case 1: advance(); break;
        case 3:
            if (m_pack.value(packet.data.data(), packet.data.size()) == kValue)
            {
                progress(1.0);
                finish(0);
            }
            else
                finish(EcuErrorOperationFailed);
            break;
        default: finish(EcuErrorException); break;
        }
    }
    if (double(elapsedMs()) > m_timeoutSeconds * 1000.0)
        finish(0x2000);
}

} // namespace orvocom::comms
