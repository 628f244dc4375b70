#include "orvocom/comms/orvocom_comms_xfercalrequest.h"

#include "orvo/orvo_stringarg.h"
#include "orvo/orvocom_icalibration.h"
#include "orvocom/comms/orvocom_comms_orvocomms.h"
#include "orvocom/orvocom_operation.h"

namespace orvocom::comms {

namespace {
const char* const kStartTexts[] = {"Writing calibration...", "Reading calibration...", "Clearing calibration...",
                                   "Clearing calibration..."};
const char* const kDoneTexts[] = {"Write calibration completed.", "Read calibration completed.",
                                  "Clear calibration completed.", "Clear calibration completed."};
const char* const kAbortTexts[] = {"Write calibration aborted.", "Read calibration aborted.",
                                   "Clear calibration aborted.", "Clear calibration aborted."};
const char* const kErrorTexts[] = {"Write calibration completed with error code %0.",
                                   "Read calibration completed with error code %0.",
                                   "Clear calibration completed with error code %0.",
                                   "Clear calibration completed with error code %0."};
} // namespace

XferCalRequest::XferCalRequest(OrvoComms& engine, ICalibration* calibration, int mode)
    : OrvoCommsRequest(engine), m_stream(calibration), m_mode(mode < Write || mode > ClearWithFlag ? Read : mode),
      m_blocks(blockMode(engine.identityHeader().data()))
{
    m_total = m_stream.size();
}

XferCalRequest::~XferCalRequest() = default;

bool XferCalRequest::blockMode(const std::uint8_t* header)
{
    return header && (header[20] & 0xF0) == 0x90 && (header[20] & 0x01) != 0;
}

void XferCalRequest::cancel()
{
    if (m_handler && !m_finished)
        m_handler->cancel();
    else
        OrvoCommsRequest::cancel();
}

bool XferCalRequest::hasWork()
{
    if (m_finished)
        return false;
    if (m_blocks)
        return !m_handler || m_handler->hasWork();
    if (m_total == 0)
        return true;
    return m_stream.hasMore();
}

bool XferCalRequest::buildPacket(Operation& packet)
{
    if (m_finished)
        return false;
    if (m_total == 0)
    {
        finish(0);
        return false;
    }
    if (!m_started)
    {
        m_started = true;
        report(orvo::translate(kStartTexts[m_mode]), CommsMsgInfo);
        if (m_blocks)
        {
            m_handler = std::make_unique<BlockXferHandler>(std::uint16_t(toEcu() ? 6 : 5), 0, &m_stream, engine());
            const Gateway& gateway = engine().gateway();
            m_handler->setWindowed(!toEcu() && gateway.windowedReceive(), gateway.receiveWindow());
        }
    }
    if (m_blocks)
        return m_handler->buildPacket(packet, engine(), *this);

    std::uint32_t address = 0, remaining = 0;
    if (!m_stream.peek(address, remaining))
        return false;
    Command c(EcuDataRef{address, remaining, 0}, std::uint16_t(toEcu() ? CommandWrite : CommandRead), 1, !toEcu());
    const ProtocolInfo info = engine().protocol();
    info.protocol->limitSize(info, c);
    if (c.code.size == 0)
        c.code.size = 1;
    std::uint32_t length = 0;
    m_stream.nextRange(c.code.size, address, length);
    c.code.size = length;
    packet.tag = int(m_offset);
    m_offset += length;
    if (toEcu())
    {
        c.data.resize(length);
        if (ICalibration* cal = m_stream.calibration())
            cal->readBytes(c.code, c.data.data(), nullptr);
    }
    packet.command = c;
    ++m_outstanding;
    return true;
}

void XferCalRequest::onReply(Operation& packet, bool& resend)
{
    resend = false;
    if (m_finished)
        return;
    if (m_blocks)
    {
        if (m_handler)
            m_handler->onReply(packet, engine(), resend, *this);
        return;
    }
    if (packet.error != 0)
    {
        // A range is never skipped: a whole calibration or nothing.
        resend = true;
        return;
    }
    if (m_outstanding > 0)
        --m_outstanding;
    m_done += packet.command.code.size;
    if (!toEcu())
        if (ICalibration* cal = m_stream.calibration())
        {
            const std::uint32_t n = std::uint32_t(std::min<std::size_t>(packet.data.size(), packet.command.code.size));
            cal->writeBytes(EcuDataRef{packet.command.code.address, n, 0}, packet.data.data(), KeepState, true);
        }
    progress(double(m_done) / double(m_total));
    report(orvo::String(orvo::translate("%1 of %2 bytes")).arg(m_done).arg(m_total).str(), CommsMsgDetail);
    if (m_done >= m_total)
        finish(0);
}

bool XferCalRequest::buildStreamPacket(Operation& packet)
{
    return m_blocks && m_handler && !m_finished && m_handler->buildStreamPacket(packet, engine());
}

void XferCalRequest::onSent(Operation& packet, bool& retry, bool& discardRest)
{
    retry = discardRest = false;
    if (m_blocks && m_handler)
        m_handler->threadNotify(packet, engine(), retry, discardRest);
}

bool XferCalRequest::hasStreamWork()
{
    return m_blocks && m_handler && !m_finished && m_handler->hasStreamWork(engine());
}

bool XferCalRequest::suspendsKeepAlive(bool)
{
    return m_blocks && m_handler && m_handler->suspendsKeepAlive(engine());
}

void XferCalRequest::finish(EcuError code)
{
    if (m_finished)
        return;
    m_stream.close();
    if (code == 0)
        report(orvo::translate(kDoneTexts[m_mode]), CommsMsgInfo);
    else if ((code & 0x1000000) || (code & 0xFF) == 8)
        report(orvo::translate(kAbortTexts[m_mode]), CommsMsgInfo);
    else
        report(orvo::String(orvo::translate(kErrorTexts[m_mode])).argHex8(code).str(), CommsMsgInfo);
    OrvoCommsRequest::finish(code);
}

} // namespace orvocom::comms
