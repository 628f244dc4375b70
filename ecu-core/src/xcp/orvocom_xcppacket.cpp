#include "orvocom/xcp/orvocom_xcppacket.h"

#include <cstring>
#include <string>

#include "orvo/orvo_exception.h"

namespace orvocom {

std::uint16_t XcpPacket::cmd() const
{
    if (empty())
        throw orvo::InternalException("XcpPacket::cmd: empty packet");
    if ((*this)[0] == 0xC0 && size() >= 2)
        return std::uint16_t(0xC000 + (*this)[1]);
    return (*this)[0];
}

std::uint8_t XcpPacket::errorCode() const
{
    if (size() < 2 || (*this)[0] != kPidError)
        throw orvo::InternalException("XcpPacket::errorCode: invalid packet");
    return (*this)[1];
}

std::uint8_t XcpPacket::eventCode() const
{
    if (size() < 2 || (*this)[0] != kPidEvent)
        throw orvo::InternalException("XcpPacket::eventCode: invalid packet");
    return (*this)[1];
}

XcpPacketBuilder::XcpPacketBuilder(XcpPacket& packet, std::size_t length, bool bigEndian)
    : m_packet(packet), m_bigEndian(bigEndian)
{
    m_packet.resize(length);
    std::memset(m_packet.data(), 0, length);
}

void XcpPacketBuilder::need(std::size_t count) const
{
    if (m_position + count > m_packet.size())
        throw orvo::Exception("XcpPacketBuilder: packet overflow");
}

XcpPacketBuilder& XcpPacketBuilder::byte(int value)
{
    if (value < 0 || value > 255)
        throw orvo::narrow_cast_error("XcpPacketBuilder: byte value " + std::to_string(value));
    need(1);
    m_packet[m_position++] = std::uint8_t(value);
    return *this;
}

XcpPacketBuilder& XcpPacketBuilder::word(std::uint16_t value)
{
    need(2);
    std::uint8_t* p = m_packet.data() + m_position;
    p[m_bigEndian ? 0 : 1] = std::uint8_t(value >> 8);
    p[m_bigEndian ? 1 : 0] = std::uint8_t(value);
    m_position += 2;
    return *this;
}

XcpPacketBuilder& XcpPacketBuilder::dword(std::uint32_t value)
{
    need(4);
    std::uint8_t* p = m_packet.data() + m_position;
    for (int i = 0; i < 4; ++i)
        p[m_bigEndian ? 3 - i : i] = std::uint8_t(value >> (8 * i));
    m_position += 4;
    return *this;
}

XcpPacketBuilder& XcpPacketBuilder::bytes(const std::uint8_t* data, std::size_t count)
{
    need(count);
    if (count)
        std::memcpy(m_packet.data() + m_position, data, count);
    m_position += count;
    return *this;
}

XcpPacketBuilder& XcpPacketBuilder::zeros(std::size_t count)
{
    need(count);
    std::memset(m_packet.data() + m_position, 0, count);
    m_position += count;
    return *this;
}

std::uint16_t xcpWord(const std::uint8_t* p, bool bigEndian)
{
    return bigEndian ? std::uint16_t(p[0] << 8 | p[1]) : std::uint16_t(p[1] << 8 | p[0]);
}

std::uint32_t xcpDword(const std::uint8_t* p, bool bigEndian)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= std::uint32_t(p[bigEndian ? 3 - i : i]) << (8 * i);
    return v;
}

} // namespace orvocom
