#pragma once
// Up to eight bytes exactly as they lie in ECU memory, byte 0 first, with their count.

#include <cstdint>

namespace orvocom {

class EcuRaw
{
public:
    EcuRaw() = default;
    /// The number's least significant byte becomes byte 0; a length above 8 throws
    /// std::domain_error "Invalid size for orvocom::EcuRaw".
    EcuRaw(std::uint64_t value, std::uint8_t length);
    EcuRaw(const std::uint8_t* bytes, std::uint8_t length);
    /// A received-bytes buffer that stores up to eight bytes in place.
    template <class Buffer>
    static EcuRaw fromBuffer(const Buffer& buffer)
        requires requires { buffer.data(); buffer.size(); }
    {
        checkSize(buffer.size());
        return EcuRaw(reinterpret_cast<const std::uint8_t*>(buffer.data()), std::uint8_t(buffer.size()));
    }

    static void checkSize(std::uint64_t length);

    std::uint64_t payload() const { return m_payload; }
    std::uint8_t length() const { return m_length; }
    bool empty() const { return m_length == 0; }
    std::uint8_t byte(unsigned i) const { return std::uint8_t(m_payload >> (8 * (i & 7))); }
    /// Copies the valid bytes out, byte 0 first.
    void copyTo(std::uint8_t* bytes) const;

    friend bool operator==(const EcuRaw&, const EcuRaw&) = default;

private:
    std::uint64_t m_payload = 0;
    std::uint8_t m_length = 0;
};

} // namespace orvocom
