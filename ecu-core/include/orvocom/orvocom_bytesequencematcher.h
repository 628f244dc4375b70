#pragma once
// Finds a marker text in bytes fed one at a time. A byte that breaks a partial match resets the
// count without being compared with the marker's first byte again, so a marker that follows the
// start of a broken match ("O" then "ORVO FW") is not seen; firmware images are scanned this way.

#include <cstdint>
#include <string>

namespace orvocom {

class ByteSequenceMatcher
{
public:
    explicit ByteSequenceMatcher(std::string marker) : m_marker(std::move(marker)) {}

    /// True on the marker's last byte; callers stop feeding then.
    bool feed(std::uint8_t byte)
    {
        if (m_count < m_marker.size() && byte == static_cast<std::uint8_t>(m_marker[m_count]))
            return ++m_count == m_marker.size();
        m_count = 0;
        return false;
    }
    std::uint32_t count() const { return std::uint32_t(m_count); }
    const std::string& marker() const { return m_marker; }

private:
    std::string m_marker;
    std::size_t m_count = 0;
};

} // namespace orvocom
