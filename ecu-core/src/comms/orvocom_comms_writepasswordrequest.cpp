#include "orvocom/comms/orvocom_comms_writepasswordrequest.h"

#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_operation.h"
#include "orvocom/orvocom_security.h"

namespace orvocom::comms {

namespace {
const char* startText(int mode)
{
    switch (mode)
    {
    case 0: return "Clearing password...";
    case 1: return "Setting password...";
    case 2: return "Unlocking ECU...";
    default: return "Destroying secure calibration...";
    }
}

const char* endText(int mode)
{
    switch (mode)
    {
    case 0: return "Cleared password.";
    case 1: return "Written password.";
    case 2: return "Unlocked ECU.";
    default: return "Destroyed secure calibration.";
    }
}
} // namespace

WritePasswordRequest::WritePasswordRequest(OrvoComms& engine, const Kiv* kiv, Mode mode, const std::string& password)
    : OrvoCommsRequest(engine), m_mode(mode), m_password(password)
{
    if (kiv)
    {
        const Security& security = kiv->security();
        m_securable = security.securable;
        for (int i = 0; i < kCharacters; ++i)
            m_codes[std::size_t(i)] = security.chars[std::size_t(i)].dataRef();
    }
    if (mode == ClearPassword || mode == DestroySecureCalibration)
        m_password.assign(kCharacters, char(0xFF));
}

bool WritePasswordRequest::hasWork()
{
    return !m_finished && m_index < kCharacters;
}

bool WritePasswordRequest::buildPacket(Operation& packet)
{
    if (m_finished)
        return false;
    if (!m_securable)
    {
        report(orvo::translate("ECU is not securable."), CommsMsgInfo);
        finish(0);
        return false;
    }
    if (m_busy || m_index >= kCharacters)
        return false;
    m_busy = true;
    if (m_index < 0)
    {
        m_index = 0;
        report(orvo::translate(startText(m_mode)), CommsMsgInfo);
    }
    const std::size_t i = std::size_t(m_index);
    EcuDataRef code = m_codes[i];
    code.size = 1;
    Command c(code, CommandWrite, 1, false);
    const std::uint8_t byte = i < m_password.size() ? std::uint8_t(m_password[i]) : kFill;
    c.data.assign(&byte, 1);
    packet.command = c;
    packet.needsLink = true;
    if (m_mode == DestroySecureCalibration && m_index == kCharacters - 1)
        packet.timeoutMs = 2000;
    packet.tag = m_index;
    ++m_index;
    return true;
}

void WritePasswordRequest::onReply(Operation& packet, bool& resend)
{
    resend = false;
    m_busy = false;
    if (m_finished)
        return;
    if (packet.error == 0)
    {
        progress(double(packet.tag + 1) / kCharacters);
        if (packet.tag == kCharacters - 1)
        {
            report(orvo::translate(endText(m_mode)), CommsMsgInfo);
            finish(0);
        }
        return;
    }
    if (m_mode == DestroySecureCalibration && packet.tag == kCharacters - 1 && (packet.error & 0x2000))
    {
        report(orvo::translate("Clear secure calibration timed out on last character."), CommsMsgInfo);
        finish(0);
        return;
    }
    if (m_retries < kRetries)
    {
        ++m_retries;
        m_index = 0;
        progress(0.0);
        return;
    }
    finish(0x12);
}

} // namespace orvocom::comms
