#pragma once
// One logged channel of a raw internal log while it is processed: where the channel came from
// in the raw log's channel list, its raw samples read straight from the file into one buffer,
// and its decoded values in a disk-buffered store. Log-processing thread only.

#include <cstdint>
#include <optional>
#include <vector>

#include "orvocom/orvocom_diskbufferedchannel.h"

namespace orvo {
class TFileStream;
}

namespace orvocom {

/// One entry of a raw log's channel list: a 16-bit code and two bytes.
struct LogChannelListEntry
{
    std::uint16_t code = 0;
    std::uint8_t listByte = 0;
    std::uint8_t rateFactor = 0;
};

class LogChannelRecord
{
public:
    LogChannelRecord() = default;
    explicit LogChannelRecord(const LogChannelListEntry& entry);

    /// n bytes (new ones 0, the others kept); the fill position goes to 0, or to none for 0.
    void setBufferSize(std::uint32_t n);
    /// Reads exactly sampleSize bytes from the file's position into the buffer at the fill
    /// position, which then advances. EReadError "Failed to read from stream: End of stream" for
    /// a short read, orvo::InternalException without a fill position or room for the sample;
    /// the fill position stays then.
    void fillFrom(orvo::TFileStream& file);
    /// The fill position, or 0 without one.
    std::uint32_t filledBytes() const;
    /// Cuts the buffer back to the bytes filled.
    void trimToFilled();
    /// samplePeriod (else fallbackPeriod) times the samples held, over 1000, in its low 32 bits.
    std::uint32_t duration() const;

    std::uint16_t channelCode = 0;
    std::uint8_t listByte = 0;
    std::uint32_t rateFactor = 1;
    std::uint32_t sampleSize = 0;
    std::optional<std::uint32_t> fillPosition;
    std::vector<std::uint8_t> sampleBuffer;
    std::uint32_t reserved = 0;
    std::vector<std::uint8_t> secondBuffer;
    DiskBufferedChannel values;
    std::uint64_t samplePeriod = 0;
    std::uint8_t flag = 0;
    std::uint64_t fallbackPeriod = 0;
    std::uint64_t extra = 0;
    std::int32_t channelIndex = -1;
    std::uint32_t elementSize = 1;
    std::uint16_t valueType = 0;
};

} // namespace orvocom
