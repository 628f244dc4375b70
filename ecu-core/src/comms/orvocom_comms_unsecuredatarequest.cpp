#include "orvocom/comms/orvocom_comms_unsecuredatarequest.h"

#include <algorithm>

#include "orvo/orvo_stringarg.h"
#include "orvo/orvocom_icalibration.h"
#include "orvocom/comms/orvocom_comms_command.h"
#include "orvocom/comms/orvocom_comms_orvocomms.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_operation.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_userscalar.h"

namespace orvocom::comms {

// --- unsecure data ---

std::vector<EcuDataRef> DownloadUnsecureDataRequest::merged(std::vector<EcuDataRef> ranges)
{
    ranges.erase(std::remove_if(ranges.begin(), ranges.end(), [](const EcuDataRef& r) { return r.size == 0; }),
                 ranges.end());
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const EcuDataRef& a, const EcuDataRef& b) { return a.address < b.address; });
    for (std::size_t i = ranges.size(); i-- > 1;)
    {
        EcuDataRef& own = ranges[i - 1];
        const EcuDataRef& next = ranges[i];
        const std::uint64_t ownEnd = std::uint64_t(own.address) + own.size;
        if (ownEnd < next.address)
            continue;
        const std::uint64_t end = std::max(ownEnd, std::uint64_t(next.address) + next.size);
        own.size = std::uint32_t(end - own.address);
        ranges.erase(ranges.begin() + std::ptrdiff_t(i));
    }
    return ranges;
}

DownloadUnsecureDataRequest::DownloadUnsecureDataRequest(OrvoComms& engine, ICalibration* target)
    : OrvoCommsRequest(engine), m_target(target)
{
    Kiv* kiv = target ? target->getKiv() : nullptr;
    std::vector<EcuDataRef> ranges;
    if (kiv)
    {
        ranges = kiv->unsecurePages();
        // A user scalar's value comes from two options; their bytes are readable unlocked too.
        for (std::int32_t i = 0; const UserScalar* scalar = kiv->getUserScalar(i); ++i)
            for (const Option* source : {scalar->getScalarOption(), scalar->getOffsetOption()})
                if (source && source->getComCode().hasAddress())
                    ranges.push_back(source->getComCode());
        if (const Option* rate = kiv->findOption(orvo::String("log rate")))
            ranges.push_back(rate->getComCode());
    }
    m_ranges = merged(std::move(ranges));
    for (const EcuDataRef& r : m_ranges)
        m_total += r.size;
}

bool DownloadUnsecureDataRequest::buildPacket(Operation& packet)
{
    if (m_finished)
        return false;
    if (m_total == 0)
    {
        finish(0);
        return false;
    }
    if (m_ranges.empty())
        return false;
    EcuDataRef& first = m_ranges.front();
    Command c(first, CommandRead, 1, true);
    const ProtocolInfo info = engine().protocol();
    info.protocol->limitSize(info, c);
    c.code.size = std::max<std::uint32_t>(std::min(c.code.size, first.size), 1);
    first.address += c.code.size;
    first.size -= c.code.size;
    if (first.size == 0)
        m_ranges.erase(m_ranges.begin());
    packet.command = c;
    packet.needsLink = true;
    return true;
}

void DownloadUnsecureDataRequest::onReply(Operation& packet, bool& resend)
{
    resend = false;
    if (m_finished)
        return;
    const EcuDataRef& code = packet.command.code;
    if (packet.error != 0)
    {
        engine().keepAlive().recheckLink();
        if (packet.attempts <= 4)
        {
            resend = true;
            return;
        }
        report(orvo::String(orvo::translate("Failed to read address 0x%0, size %1")).argHex(code.address).arg(code.size).str(),
               CommsMsgError);
        packet.error = 0x4000017;
        reportError(packet.error);
        emitResult(packet);
    }
    else if (ICalibration* target = m_target.get())
        target->writeBytes(EcuDataRef{code.address, std::uint32_t(std::min<std::size_t>(packet.data.size(), code.size)),
                                      code.addressExtension},
                           packet.data.data(), KeepState, true);
    m_done += code.size;
    progress(double(m_done) / double(m_total));
    if (m_done >= m_total)
        finish(0);
}

// --- rate switch ---

TransferRateSwitchRequest::TransferRateSwitchRequest(OrvoComms& engine, const RateSwitch& parameters)
    : OrvoCommsRequest(engine), m_parameters(parameters)
{
}

bool TransferRateSwitchRequest::buildStreamPacket(Operation& packet)
{
    if (m_hold.load() || m_done.load() || m_finished)
        return false;
    Command c(m_parameters.code, CommandWrite, 1, false);
    c.code.size = std::uint32_t(m_parameters.bytes.size());
    c.data = SmallBuffer(m_parameters.bytes);
    packet.command = c;
    packet.needsLink = false;
    m_hold = true;
    return true;
}

void TransferRateSwitchRequest::onSent(Operation& packet, bool& retry, bool& discardRest)
{
    retry = discardRest = false;
    if (m_step < 4)
    {
        if (m_step == 0)
        {
            retry = true;
            engine().switchRateNow(m_attempt % 2 == 0 ? m_parameters.rateA : m_parameters.rateB);
        }
        else if (packet.error == 0)
        {
            m_success = true;
            m_done = true;
            m_hold = false;
        }
        else
            retry = true;
        ++m_step;
        return;
    }
    if (m_attempt < 3)
    {
        ++m_attempt;
        m_step = 0;
        engine().switchRateNow(0);
        m_hold = false;
        return;
    }
    // The ECU never answered at a new rate: the link goes back to the rate it had, where the
    // ECU still listens.
    engine().switchRateNow(0);
    m_failure = true;
    m_done = true;
    m_hold = false;
    discardRest = true;
}

void TransferRateSwitchRequest::onReply(Operation&, bool& resend)
{
    resend = false;
    if (m_success.load())
        finish(0);
    else if (m_failure.load())
        finish(17);
}

} // namespace orvocom::comms
