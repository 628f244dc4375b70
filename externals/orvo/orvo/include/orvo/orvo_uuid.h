#pragma once
// A 128-bit identifier in the system's UUID layout (32-bit field, two 16-bit fields, eight bytes,
// little-endian in memory).

#include <array>
#include <cstdint>
#include <string>

#include "orvo/orvo_string.h"

namespace orvo {

class Uuid
{
public:
    enum : unsigned { Generate = 1 };

    /// Bit 0 of the flags generates a new identifier; otherwise the nil value.
    explicit Uuid(unsigned flags = 0);

    /// True only when the system generator succeeded.
    bool generate();
    bool isNil() const;

    /// 8-4-4-4-12 lower-case hexadecimal; empty on failure.
    String toString() const;
    String toBracedString() const;
    std::string toNarrowString() const;
    /// Throws orvo::Exception "Could not create UUID" on a malformed text.
    static Uuid fromString(const std::string& text);

    /// The 16 bytes in memory order as 32 upper-case hexadecimal digits, as stored in files.
    std::string toPackedString() const;
    /// Exactly 32 characters, else orvo::Exception "Invalid packed uuid string"; a character
    /// that is not a hexadecimal digit counts as 0.
    static Uuid fromPackedString(const std::string& text);

    const std::array<std::uint8_t, 16>& bytes() const
    {
        return m_bytes;
    }

    friend bool operator==(const Uuid& a, const Uuid& b)
    {
        return a.m_bytes == b.m_bytes;
    }
    /// The first differing byte in memory order decides.
    friend bool operator<(const Uuid& a, const Uuid& b)
    {
        return a.m_bytes < b.m_bytes;
    }

private:
    std::array<std::uint8_t, 16> m_bytes{};
};

} // namespace orvo
