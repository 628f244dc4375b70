// The Ethernet ECU link's datagram header and sequence check, and the announcement parser, on
// arbitrary bytes: a classification or a rejection, never a crash, and consistent answers.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "orvocom/comms/orvocom_orvethernetbroadcast.h"
#include "orvocom/comms/orvocom_orvethernetdatagram.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using orvocom::OrvEthernetDatagram;
    using Kind = OrvEthernetDatagram::Kind;

    // The first four bytes choose the link's current sequence, the rest is the datagram.
    std::uint32_t current = 0;
    if (size >= 4)
    {
        std::memcpy(&current, data, 4);
        data += 4;
        size -= 4;
    }
    const std::vector<std::uint8_t> datagram(data, data + size);
    const Kind kind = OrvEthernetDatagram::classify(datagram.data(), datagram.size(), current);
    if (size < OrvEthernetDatagram::kHeaderSize)
    {
        if (kind != Kind::Short)
            std::abort();
    }
    else
    {
        const auto h = OrvEthernetDatagram::decodeHeader(datagram.data());
        const bool checked = (h.type & 0x80) != 0 && OrvEthernetDatagram::checksum(datagram.data()) == h.check;
        if ((kind == Kind::Current) != (checked && (h.type & 1) && h.sequence == current))
            std::abort();
        if (kind == Kind::Stale && !OrvEthernetDatagram::isStale(h.sequence, current))
            std::abort();
        // Encoding the decoded header gives back the same eight bytes when the checksum held.
        std::vector<std::uint8_t> again;
        OrvEthernetDatagram::encode(h.type, h.replyLength, h.sequence, datagram.data() + 8, size - 8, again);
        if (checked && again != datagram)
            std::abort();
    }

    const auto announcement = orvocom::OrvEthernetBroadcast::parse(datagram.data(), datagram.size(), "10.0.0.1", 1, 0);
    const bool expected = size >= 30 && std::memcmp(datagram.data(), "ORVOCOM", 7) == 0;
    if (announcement.has_value() != expected)
        std::abort();
    if (announcement && (announcement->name.size() != 8 || announcement->version.size() != 5))
        std::abort();
    return 0;
}
