#pragma once
// The 8-byte header that starts every datagram of the Ethernet ECU link, in both directions,
// and the classification of a received datagram against the link's current sequence number.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvocom {

class OrvEthernetDatagram
{
public:
    static constexpr std::size_t kHeaderSize = 8;
    /// Largest datagram received, header included.
    static constexpr std::size_t kMaxSize = 576;

    enum Type : std::uint8_t
    {
        TypeHello = 0xFE,
        TypeData = 0xFF,
        TypeCommand = 0xFB,
    };

    enum class Kind
    {
        Short,        ///< under 8 bytes: ignored entirely
        NotReply,     ///< bit 7 of the type clear
        BadChecksum,
        HelloAnswer,  ///< bit 0 of the type clear
        Current,      ///< a reply carrying the current sequence number
        Stale,        ///< a reply to an earlier request
        Foreign,      ///< a reply whose sequence is far from the current one
    };

    struct Header
    {
        std::uint8_t type = 0;
        std::uint16_t replyLength = 0;
        std::uint32_t sequence = 0;
        std::uint8_t check = 0;
    };

    /// XOR of the first seven bytes.
    static std::uint8_t checksum(const std::uint8_t* header);
    /// Replaces `out` with the header (checksum last) followed by the payload.
    static void encode(std::uint8_t type, std::uint16_t replyLength, std::uint32_t sequence,
                       const void* payload, std::size_t length, std::vector<std::uint8_t>& out);
    /// Needs at least kHeaderSize bytes.
    static Header decodeHeader(const std::uint8_t* data);
    static Kind classify(const std::uint8_t* data, std::size_t length, std::uint32_t currentSequence);
    /// Whether a reply with sequence s answers a request earlier than current c.
    static bool isStale(std::uint32_t s, std::uint32_t c);
};

} // namespace orvocom
