#include "orvo/orvo_canport.h"

namespace orvo {

const CanBitRate* nearestCanBitRate(std::span<const CanBitRate> table, std::uint64_t bitsPerSecond)
{
    if (table.empty())
        return nullptr;
    for (std::size_t i = 0; i < table.size(); ++i)
    {
        const CanBitRate& row = table[i];
        if (row.bitsPerSecond == bitsPerSecond)
            return &row;
        if (row.bitsPerSecond < bitsPerSecond)
        {
            if (i == 0)
                return &row;
            const CanBitRate& above = table[i - 1];
            const std::uint64_t below = bitsPerSecond - row.bitsPerSecond;
            const std::uint64_t over = above.bitsPerSecond - bitsPerSecond;
            return below <= over ? &row : &above;
        }
    }
    return &table.back();
}

CanPort::CanPort() = default;

CanPort::~CanPort() = default;

std::uint32_t CanPort::restartBus()
{
    return CanOk;
}

bool CanPort::isBusOk()
{
    return isOpen();
}

} // namespace orvo
