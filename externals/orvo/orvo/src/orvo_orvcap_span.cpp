#include "orvo/orvo_orvcap_span.h"

#include <mutex>

#include "orvo/orvo_bytes.h"
#include "orvo/orvo_orvcap_file.h"

namespace orvo::orvcap {

void Span::setEnd(File& file, std::uint64_t first, std::uint64_t end)
{
    if (m_filled && first == m_first && end == m_end)
        return;
    {
        std::lock_guard lock(file.mutex());
        file.fillSpan(*this, first, end);
    }
    m_first = first;
    m_filled = true;
    rebuildOffsets();
}

void Span::rebuildOffsets()
{
    m_offsets.clear();
    std::size_t at = 0;
    while (m_buffer.size() - at >= 20) {
        const std::uint32_t length = loadLE32(m_buffer.data() + at);
        if (length < 24 || length > m_buffer.size() - at)
            break;
        m_offsets.push_back(std::uint32_t(at));
        at += length;
    }
}

RecordView Span::record(std::size_t index) const
{
    RecordView v;
    const std::uint8_t* r = m_buffer.data() + m_offsets.at(index);
    v.length = loadLE32(r);
    v.kind = RecordKind(r[4]);
    v.hasCanId = r[5] == 1;
    v.tag = std::uint16_t(r[6] | r[7] << 8);
    v.time = std::uint64_t(loadLE32(r + 8)) | std::uint64_t(loadLE32(r + 12)) << 32;
    const std::uint32_t room = v.length - 24 - (v.hasCanId ? 4 : 0);
    v.payloadLength = std::min(loadLE32(r + 16), room);
    v.payload = r + 20;
    if (v.hasCanId)
        v.canId = loadLE32(r + 20 + v.payloadLength);
    return v;
}

} // namespace orvo::orvcap
