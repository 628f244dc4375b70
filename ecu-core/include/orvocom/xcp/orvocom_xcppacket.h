#pragma once
// One XCP packet as bytes (no transport header): a command whose first byte is its code, or an
// answer whose first byte is the PID (0xFF positive, 0xFE error, 0xFD event, 0xFC service).

#include <cstddef>
#include <cstdint>

#include "orvocom/orvocom_smallbuffer.h"

namespace orvocom {

class XcpPacket : public SmallBuffer
{
public:
    static constexpr std::uint8_t kPidPositive = 0xFF;
    static constexpr std::uint8_t kPidError = 0xFE;
    static constexpr std::uint8_t kPidEvent = 0xFD;
    static constexpr std::uint8_t kPidService = 0xFC;

    using SmallBuffer::SmallBuffer;
    XcpPacket() = default;

    /// The first byte, or 0xC000 plus the second byte for the 0xC0 level-1 commands.
    std::uint16_t cmd() const;
    std::uint8_t errorCode() const;
    std::uint8_t eventCode() const;
    bool isError() const { return size() > 0 && (*this)[0] == kPidError; }
    bool isEvent() const { return size() > 0 && (*this)[0] == kPidEvent; }
    bool isService() const { return size() > 0 && (*this)[0] == kPidService; }
    bool isPositive() const { return size() > 0 && (*this)[0] == kPidPositive; }
};

/// Writes a command of fixed length; words in the ECU's byte order.
class XcpPacketBuilder
{
public:
    XcpPacketBuilder(XcpPacket& packet, std::size_t length, bool bigEndian);

    /// Values outside 0..255 throw orvo::narrow_cast_error.
    XcpPacketBuilder& byte(int value);
    XcpPacketBuilder& word(std::uint16_t value);
    XcpPacketBuilder& dword(std::uint32_t value);
    XcpPacketBuilder& bytes(const std::uint8_t* data, std::size_t count);
    XcpPacketBuilder& zeros(std::size_t count);
    std::size_t position() const { return m_position; }

private:
    void need(std::size_t count) const;

    XcpPacket& m_packet;
    std::size_t m_position = 0;
    bool m_bigEndian;
};

/// 16- and 32-bit fields of answers in the ECU's byte order.
std::uint16_t xcpWord(const std::uint8_t* p, bool bigEndian);
std::uint32_t xcpDword(const std::uint8_t* p, bool bigEndian);

} // namespace orvocom
