#include "orvocom/comms/orvocom_orvethernetdatagram.h"

#include <cstring>

namespace orvocom {

namespace {
constexpr std::uint32_t kStaleWindow = 0xFFFFFF;
}

std::uint8_t OrvEthernetDatagram::checksum(const std::uint8_t* header)
{
    std::uint8_t x = 0;
    for (std::size_t i = 0; i < 7; ++i)
        x ^= header[i];
    return x;
}

void OrvEthernetDatagram::encode(std::uint8_t type, std::uint16_t replyLength, std::uint32_t sequence,
                                 const void* payload, std::size_t length, std::vector<std::uint8_t>& out)
{
    out.resize(kHeaderSize + length);
    out[0] = type;
    out[1] = std::uint8_t(replyLength);
    out[2] = std::uint8_t(replyLength >> 8);
    for (int i = 0; i < 4; ++i)
        out[3 + i] = std::uint8_t(sequence >> (8 * i));
    out[7] = checksum(out.data());
    if (length != 0)
        std::memcpy(out.data() + kHeaderSize, payload, length);
}

OrvEthernetDatagram::Header OrvEthernetDatagram::decodeHeader(const std::uint8_t* data)
{
    Header h;
    h.type = data[0];
    h.replyLength = std::uint16_t(data[1] | (data[2] << 8));
    h.sequence = std::uint32_t(data[3]) | (std::uint32_t(data[4]) << 8) | (std::uint32_t(data[5]) << 16) |
                 (std::uint32_t(data[6]) << 24);
    h.check = data[7];
    return h;
}

bool OrvEthernetDatagram::isStale(std::uint32_t s, std::uint32_t c)
{
    if (s > c)
        return s - c <= kStaleWindow;
    if (s < c)
        return c - s < kStaleWindow || std::uint32_t(s - c) <= kStaleWindow;
    return false;
}

OrvEthernetDatagram::Kind OrvEthernetDatagram::classify(const std::uint8_t* data, std::size_t length,
                                                        std::uint32_t currentSequence)
{
    if (length < kHeaderSize)
        return Kind::Short;
    const Header h = decodeHeader(data);
    if ((h.type & 0x80) == 0)
        return Kind::NotReply;
    if (checksum(data) != h.check)
        return Kind::BadChecksum;
    if ((h.type & 0x01) == 0)
        return Kind::HelloAnswer;
    if (h.sequence == currentSequence)
        return Kind::Current;
    return isStale(h.sequence, currentSequence) ? Kind::Stale : Kind::Foreign;
}

} // namespace orvocom
