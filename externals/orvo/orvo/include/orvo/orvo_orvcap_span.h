#pragma once
// A range of capture records copied out of an orvcap::File, back to back in their serialised
// form. Records the ring has overwritten come as 24-byte placeholders of kind Expired, tag 1.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "orvo/orvo_orvcap_sink.h"

namespace orvo::orvcap {

class File;

/// Tag of a placeholder whose payload has expired.
inline constexpr std::uint16_t kExpiredTag = 1;
/// Tag of a hidden payload.
inline constexpr std::uint16_t kHiddenTag = 2;

/// One serialised record; payload points into the span's buffer.
struct RecordView
{
    std::uint32_t length = 0;
    RecordKind kind = RecordKind::Expired;
    std::uint16_t tag = 0;
    std::uint64_t time = 0;
    bool hasCanId = false;
    std::uint32_t canId = 0;
    const std::uint8_t* payload = nullptr;
    std::uint32_t payloadLength = 0;
};

class Span
{
public:
    /// Fills the span with records first..end-1; end is clamped to the records written.
    /// InternalException "Span::setEnd: Invalid value for end" when first lies beyond them.
    void setEnd(File& file, std::uint64_t first, std::uint64_t end);

    std::uint64_t first() const
    {
        return m_first;
    }
    std::uint64_t end() const
    {
        return m_end;
    }
    const std::vector<std::uint8_t>& buffer() const
    {
        return m_buffer;
    }
    const std::vector<std::uint32_t>& offsets() const
    {
        return m_offsets;
    }
    std::size_t size() const
    {
        return m_offsets.size();
    }
    RecordView record(std::size_t index) const;

private:
    friend class File;
    void rebuildOffsets();

    std::uint64_t m_first = 0;
    std::uint64_t m_end = 0;
    bool m_filled = false;
    std::vector<std::uint8_t> m_buffer;
    std::vector<std::uint32_t> m_offsets;
};

} // namespace orvo::orvcap
