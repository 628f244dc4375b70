// CAN-over-UDP datagrams on arbitrary bytes: accepted or rejected, never a crash; every frame
// taken is a valid classic or FD frame, and a classic one survives a build and parse again.
#include <cstdint>
#include <cstdlib>
#include <deque>

#include "orvo/orvo_canportudp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::deque<orvo::CanFrame> frames;
    orvo::parseCanUdpDatagram(data, size, frames);
    for (const orvo::CanFrame& f : frames) {
        if (f.length > 64 || f.id > 0x1FFFFFFFu)
            std::abort();
        if (f.length > 8 || f.type == orvo::CanMsgRemote)
            continue;
        const auto again = orvo::buildCanUdpDatagram(f);
        std::deque<orvo::CanFrame> back;
        if (!orvo::parseCanUdpDatagram(again.data(), again.size(), back) || back.size() != 1)
            std::abort();
        const orvo::CanFrame& b = back.front();
        const std::uint32_t mask = f.type == orvo::CanMsgExtended ? 0x1FFFFFFFu : 0x7FFu;
        if (b.type != f.type || b.id != (f.id & mask) || b.length != f.length)
            std::abort();
    }
    return 0;
}
