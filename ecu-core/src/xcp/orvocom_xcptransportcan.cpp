#include "orvocom/xcp/orvocom_xcptransportcan.h"

#include <algorithm>
#include <cstring>

#include "orvocom/xcp/orvocom_xcppacketslot.h"
#include "orvocom/xcp/orvocom_xcpsettings.h"

namespace orvocom {

EcuError xcpCanStatusToError(std::uint32_t status, EcuError base)
{
    if (status == 0)
        return 0;
    EcuError r = base;
    if (status & (0x1u | 0x4u | 0x8u | 0x10u | 0x80u))
        r |= 0x800;
    if (status & 0x2u)
        r |= 0x1000;
    if (status & 0x20u)
        r = 1;
    if (status & 0x100u)
        r = (r & 0xF1) | 0x0E;
    if (status & 0x200u)
        r = (r & 0xFD) | 0x02;
    if (status & (0x400u | 0x800u))
        r = (r & 0xFB) | 0x04;
    if (status & 0x1400u)
        r |= 0x800;
    if (status & 0x1800u)
        r |= 0x800;
    if (status & (0x1C00u | 0x2000u | 0x4000u | 0x8000u | 0x10000u | 0x20000u))
        r |= 0x10000000;
    if (status & 0x4000000u)
        r = (r & 0xFD) | 0x02;
    return r;
}

XcpTransportCAN::XcpTransportCAN(orvo::RefCountedGuardedPtr<orvo::CanPort> port, const XcpCanSettings& settings)
    : m_port(std::move(port)), m_settings(settings), m_pad(settings.padFrames)
{
    if (m_port)
        m_port->protocolTag = 11;
}

XcpTransportCAN::~XcpTransportCAN()
{
    if (m_port)
        m_port->close();
}

void XcpTransportCAN::applySettings(const XcpSettings& settings)
{
    m_pad = settings.padFrames;
}

void XcpTransportCAN::attachTrace(std::shared_ptr<orvo::orvcap::Sink> sink)
{
    if (m_port)
        m_port->setCaptureSink(std::move(sink));
}

bool XcpTransportCAN::isOpen() const
{
    return m_port && m_port->isOpen();
}

EcuError XcpTransportCAN::open()
{
    if (!m_port)
        return EcuErrorInvalidPort;
    return xcpCanStatusToError(m_port->open(m_settings.bitRate), 0);
}

EcuError XcpTransportCAN::close()
{
    if (m_port)
    {
        m_port->setCaptureSink({});
        m_port->close();
    }
    return 0;
}

EcuError XcpTransportCAN::write(const XcpPacketSlot& slot)
{
    if (slot.command.size() > m_maxDataLength)
        return 56;
    m_maxDataLength = std::min<std::uint8_t>(m_maxDataLength, 64);
    if (!m_port)
        return EcuErrorTx | EcuErrorInvalidPort;

    std::uint32_t id = m_settings.hostId.value();
    if (slot.canId)
        id = slot.canId->value();
    else if (slot.canIdOffset != 0 && m_settings.incrementalCanId)
    {
        const bool extended = (id & orvo::CanId::kExtendedFlag) != 0;
        const std::uint32_t mask = extended ? orvo::CanId::kExtendedMask : orvo::CanId::kStandardMask;
        const std::uint32_t flags = id & ~orvo::CanId::kExtendedMask;
        id = flags | (((id & orvo::CanId::kExtendedMask) + slot.canIdOffset) & mask);
    }

    orvo::CanFrame frame;
    if (id & orvo::CanId::kRemoteFlag)
        frame.type = orvo::CanMsgRemote;
    else if (id & orvo::CanId::kExtendedFlag)
        frame.type = orvo::CanMsgExtended;
    frame.id = (id & orvo::CanId::kExtendedFlag) ? (id & orvo::CanId::kExtendedMask) : (id & orvo::CanId::kStandardMask);
    const std::size_t length = (!m_pad || slot.expectsNoResponse()) ? slot.command.size() : m_maxDataLength;
    frame.length = std::uint8_t(length);
    std::memcpy(frame.data, slot.command.data(), slot.command.size());
    return xcpCanStatusToError(m_port->writeFrame(frame), EcuErrorTx);
}

EcuError XcpTransportCAN::read(XcpReceivedPacket& packet)
{
    if (!m_port)
        return EcuErrorRx | EcuErrorInvalidPort;
    orvo::CanFrame frame;
    std::uint64_t stamp = 0;
    const std::uint32_t status = m_port->readFrame(&frame, &stamp, packet.doNotWait ? 0 : 1);
    if (status == 0)
    {
        packet.timestamp = stamp;
        std::uint32_t word = frame.id & orvo::CanId::kStandardMask;
        if (frame.type & orvo::CanMsgExtended)
            word = (frame.id & orvo::CanId::kExtendedMask) | orvo::CanId::kExtendedFlag;
        if (frame.type & orvo::CanMsgRemote)
            word |= orvo::CanId::kRemoteFlag;
        if (!packet.acceptAnyIdentifier && word != m_settings.clientId.value())
            return 1;
        packet.bytes.assign(frame.data, std::min<std::size_t>(frame.length, sizeof frame.data));
        packet.canId = orvo::CanId(word);
    }
    return xcpCanStatusToError(status, EcuErrorRx);
}

void XcpTransportCAN::cancelRead()
{
    if (m_port)
        m_port->cancelRead();
}

void XcpTransportCAN::discardInput()
{
    if (m_port)
        m_port->flush();
}

void XcpTransportCAN::setTraceTag(std::uint16_t tag)
{
    if (m_port)
        m_port->protocolTag = tag;
}

} // namespace orvocom
