#include "orvocom/comms/orvocom_comms_xferstream.h"

#include "orvo/orvo_tstream.h"
#include "orvocom/orvocom_smallbuffer.h"

namespace orvocom::comms {

XferStream::~XferStream() = default;

void XferStream::recordCorruptBlock(std::uint32_t, std::uint32_t) {}

MemoryXferStream::MemoryXferStream() : m_memory(std::make_unique<orvo::TDynamicMemStream>()) {}

MemoryXferStream::~MemoryXferStream() = default;

void MemoryXferStream::read(SmallBuffer& buffer, std::uint32_t)
{
    buffer.clear();
}

void MemoryXferStream::write(const std::uint8_t* data, std::uint32_t length)
{
    if (length != 0)
        m_memory->write(data, length);
}

void MemoryXferStream::seek(std::uint64_t position)
{
    m_memory->seek(std::int64_t(position), 0);
}

std::uint64_t MemoryXferStream::position()
{
    return m_memory->position();
}

const std::vector<std::uint8_t>& MemoryXferStream::bytes() const
{
    return m_memory->buffer();
}

} // namespace orvocom::comms
