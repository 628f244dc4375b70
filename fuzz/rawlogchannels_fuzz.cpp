// Raw internal logs of arbitrary bytes: once the header names a kind, channel records take their
// samples from the file frame after frame until it runs out. Every sample is the file's bytes
// where it stands, a sample cut short by the end of the file fails with a read error and leaves
// its record as it was, and nothing is read past the end.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_scratch.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_tstream.h"
#include "orvocom/orvocom_eculogfile.h"
#include "orvocom/orvocom_logchannelrecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzz::ScratchFolder folder;
    const orvo::String path = orvo::FromUtf8(folder.write("raw.log", data, size).string());
    try
    {
        orvocom::EcuLogFile log(path);
        const std::size_t start = orvocom::EcuLogFile::headerText(log.kind).size();
        // Up to eight channels of 1, 2 or 4 bytes, chosen by the last byte.
        const std::uint8_t pick = data[size - 1];
        std::vector<orvocom::LogChannelRecord> channels(1 + pick % 8);
        std::size_t frameBytes = 0;
        for (std::size_t i = 0; i < channels.size(); ++i)
        {
            channels[i].sampleSize = 1u << ((pick / 8 + i) % 3);
            frameBytes += channels[i].sampleSize;
        }
        const std::size_t frames = (size - start) / frameBytes + 1;
        for (orvocom::LogChannelRecord& c : channels)
            c.setBufferSize(std::uint32_t(frames * c.sampleSize));
        std::size_t at = start;
        bool ended = false;
        for (std::size_t f = 0; f < frames && !ended; ++f)
            for (orvocom::LogChannelRecord& c : channels)
            {
                const std::uint32_t before = c.filledBytes();
                try
                {
                    c.fillFrom(log.stream);
                }
                catch (const orvo::InternalException&)
                {
                    __builtin_trap(); // no room: the buffers were sized to outlast the file
                }
                catch (const orvo::EReadError&)
                {
                    if (at + c.sampleSize <= size || c.filledBytes() != before)
                        __builtin_trap();
                    ended = true;
                    break;
                }
                if (at + c.sampleSize > size ||
                    std::memcmp(c.sampleBuffer.data() + before, data + at, c.sampleSize) != 0)
                    __builtin_trap();
                at += c.sampleSize;
            }
        if (!ended)
            __builtin_trap(); // the buffers were sized to outlast the file
        log.stream.close();
    }
    catch (const orvo::Exception&)
    {
    }
    return 0;
}
