#pragma once
// Reader of the logger's combined log-and-setup file: a 44-byte header ("ECU LOG AND SETUP
// 00v01" and a zero byte, the setup's offset, a count, the log's offset), the setup, the log.

#include <cstdint>

namespace orvo {
class TStream;
}

namespace orvda {

class CombinedLogSetupReader
{
public:
    static constexpr std::uint32_t kHeaderSize = 44;

    /// Reads the header from the stream's start. Throws orvo::Exception "Invalid file (not a
    /// combined log + setup)." without the magic, "File does not appear to contain a valid
    /// setup area." when the offsets do not describe a setup inside the file.
    explicit CombinedLogSetupReader(orvo::TStream& stream);

    std::uint64_t setupOffset() const
    {
        return m_setupOffset;
    }
    std::uint64_t setupSize() const
    {
        return m_logOffset - m_setupOffset;
    }
    std::uint64_t logOffset() const
    {
        return m_logOffset;
    }
    std::uint64_t logSize() const
    {
        return m_size - m_logOffset;
    }

private:
    std::uint64_t m_setupOffset = 0;
    std::uint64_t m_logOffset = 0;
    std::uint64_t m_size = 0;
};

} // namespace orvda
