#include "orvocom/comms/orvocom_comms_identifyrequest.h"

#include <algorithm>

#include "orvo/orvo_logging.h"
#include "orvo/platform/clock.h"
#include "orvocom/comms/orvocom_comms_datalistenerhandler.h"
#include "orvocom/comms/orvocom_comms_orvocomms.h"
#include "orvocom/orvocom_commsapi.h"
#include "orvocom/orvocom_operation.h"

namespace orvocom::comms {

namespace {

constexpr std::uint32_t kQuietStartMs = 5000;
constexpr int kAttemptsPerRate = 2;

orvo::String bytesText(const std::uint8_t* bytes, std::size_t count)
{
    std::string narrow;
    for (std::size_t i = 0; i < count && bytes[i] != 0; ++i)
        narrow.push_back(char(bytes[i]));
    return orvo::String(orvo::FromAnsi(narrow.c_str()));
}

bool endsWith(const orvo::String& text, const char* suffix)
{
    const orvo::String s(suffix);
    return text.length() >= s.length() && text.substr(text.length() - s.length()) == s;
}

} // namespace

const std::vector<int>& IdentifyRequest::baudTable()
{
    static const std::vector<int> table = {9600, 38400, 115200, 57600, 14400, 19200, 28800};
    return table;
}

int IdentifyRequest::nextCandidate(int justTried, int firstTried, std::set<int>& tried, const RateAllowed& allowed)
{
    tried.insert(justTried);
    for (int rate : baudTable())
        if (tried.count(rate) == 0 && (!allowed || allowed(rate)))
            return rate;
    tried.clear();
    return firstTried;
}

IdentifyRequest::IdentifyRequest(OrvoComms& engine, Callback callback)
    : OrvoCommsRequest(engine), m_callback(std::move(callback))
{
}

void IdentifyRequest::cancel()
{
    m_cancelled = true;
    OrvoCommsRequest::cancel();
}

bool IdentifyRequest::hasWork()
{
    return !m_finished && !m_cancelled && m_requested < kBytes;
}

bool IdentifyRequest::buildPacket(Operation& packet)
{
    if (m_cancelled || m_finished)
        return false;
    if (!m_started)
    {
        m_started = true;
        report(orvo::translate("Identifying ECU"), CommsMsgInfo);
        m_startTick = orvo::platform::tickCountMs();
        if (DataListenerHandler* listener = engine().dataListener())
            listener->restart();
        m_currentRate = engine().currentBaudRate();
        m_firstRate = m_currentRate;
        m_nextRate = m_currentRate;
    }
    if (engine().forcedBaudRate() != 0)
        m_nextRate = engine().forcedBaudRate();
    if (m_requested <= 2 && m_outstanding >= 1)
        return false;
    if (m_requested >= kBytes)
        return false;
    Command c = Command::identity();
    c.code.address += std::uint32_t(m_requested);
    packet.command = c;
    packet.timeoutMs = 20;
    packet.needsLink = false;
    packet.tag = int(m_requested);
    packet.baud = m_nextRate;
    ++m_requested;
    ++m_outstanding;
    return true;
}

void IdentifyRequest::onReply(Operation& packet, bool& resend)
{
    resend = false;
    if (m_cancelled || m_finished)
        return;
    if (packet.baud != m_currentRate)
    {
        const orvo::String text = orvo::String(orvo::translate("Baud rate set at %0")).arg(packet.baud).str();
        report(text, CommsMsgInfo);
        report(text, CommsMsgDetail);
        orvo::logging::logInfo(text);
        m_currentRate = packet.baud;
    }
    if (packet.error != 0)
    {
        resend = true;
        const int forced = engine().forcedBaudRate();
        if (forced != 0)
            packet.baud = forced;
        else if (engine().autoBaud() && m_currentRate != 0)
        {
            // A link without a rate of its own has nothing to hunt.
            if (!m_nextChosen || packet.attempts > kAttemptsPerRate)
            {
                packet.attempts = 0;
                m_nextChosen = true;
                if (m_nextRate == m_currentRate)
                    m_nextRate = nextCandidate(m_currentRate, m_firstRate, m_tried,
                                               [](int rate) { return CommsApi::isBaudRateAllowed(rate); });
            }
            packet.baud = m_nextRate;
        }
        if ((packet.error & 0x2000) && orvo::platform::tickCountMs() - m_startTick < kQuietStartMs)
            packet.error = 0;
        return;
    }
    if (m_outstanding > 0)
        --m_outstanding;
    const std::size_t at = packet.tag < 0 ? 0 : std::size_t(packet.tag);
    for (std::size_t i = 0; i < packet.data.size() && at + i < kBytes; ++i)
        m_bytes[at + i] = packet.data[i];
    ++m_received;
    progress(double(m_requested - std::size_t(m_outstanding)) / double(kBytes));
    if (m_received < kBytes)
        return;
    report(orvo::String(orvo::translate("Identified ECU: ")) + bytesText(m_bytes.data(), 13), CommsMsgInfo);
    finish(0);
}

void IdentifyRequest::finish(EcuError code)
{
    if (m_finished)
        return;
    if (code == 0 || code == EcuErrorNothingToDownload)
    {
        try
        {
            std::string name(m_bytes.begin(), m_bytes.begin() + 8);
            std::string version(m_bytes.begin() + 8, m_bytes.begin() + 13);
            m_identity = EcuIdentity();
            m_identity.setString("Name", orvo::FromAnsi(name.c_str()));
            m_identity.setString("Version", orvo::FromAnsi(version.c_str()));
            m_identity.setBool("LegacyIdentity", true);
            m_identity.setString("DefinitionType", orvo::String("kiv"));
            m_identity.setBool("HasCalBlockTransfer", (m_bytes[20] >> 4) == 9 && (m_bytes[20] & 1) != 0);
            if (m_callback)
                m_callback(m_bytes, m_identity);
        }
        catch (const std::exception& e)
        {
            report(orvo::FromUtf8(e.what()), CommsMsgError);
            code = 0x1000000E;
        }
    }
    OrvoCommsRequest::finish(code);
}

} // namespace orvocom::comms
