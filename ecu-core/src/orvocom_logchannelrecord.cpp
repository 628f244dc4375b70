#include "orvocom/orvocom_logchannelrecord.h"

#include "orvo/orvo_exception.h"
#include "orvo/orvo_tfilestream.h"

namespace orvocom {

LogChannelRecord::LogChannelRecord(const LogChannelListEntry& entry)
    : channelCode(entry.code), listByte(entry.listByte), rateFactor(entry.rateFactor)
{
}

void LogChannelRecord::setBufferSize(std::uint32_t n)
{
    sampleBuffer.resize(n);
    if (n > 0)
        fillPosition = 0;
    else
        fillPosition.reset();
}

void LogChannelRecord::fillFrom(orvo::TFileStream& file)
{
    if (!fillPosition || std::uint64_t(*fillPosition) + sampleSize > sampleBuffer.size())
        throw orvo::InternalException(orvo::String("LogChannelRecord: no room for a sample"));
    file.fileHandle().readAll(sampleBuffer.data() + *fillPosition, sampleSize);
    *fillPosition += sampleSize;
}

std::uint32_t LogChannelRecord::filledBytes() const
{
    return fillPosition.value_or(0);
}

void LogChannelRecord::trimToFilled()
{
    if (fillPosition && *fillPosition < sampleBuffer.size())
        sampleBuffer.resize(*fillPosition);
}

std::uint32_t LogChannelRecord::duration() const
{
    std::uint64_t samples = 0;
    if (!fillPosition)
        samples = values.valueCount();
    else if (sampleSize != 0)
        samples = filledBytes() / sampleSize;
    const std::uint64_t period = samplePeriod != 0 ? samplePeriod : fallbackPeriod;
    return std::uint32_t(period * samples / 1000);
}

} // namespace orvocom
