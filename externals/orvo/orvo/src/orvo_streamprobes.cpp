#include "orvo/orvo_streamprobes.h"

#include "orvo/orvo_tstream.h"

namespace orvo {

bool SeekStream(TStream& stream, std::int64_t offset)
{
    return stream.seek(offset, 0);
}

bool TryReadByte(TStream& stream, std::uint8_t& byte)
{
    try {
        stream.read(&byte, 1);
    } catch (const Exception&) {
        return false;
    }
    return true;
}

} // namespace orvo
