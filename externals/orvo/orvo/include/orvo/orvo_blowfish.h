#pragma once
// Blowfish with every 8-byte block enciphered on its own: the initial value is kept but changes
// nothing, and files written this way must be read the same way. Length errors are
// std::length_error, not orvo::Exception.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "orvo/orvo_string.h"

namespace orvo {

class Blowfish
{
public:
    /// Keys longer than 56 bytes are cut to 56; an empty key throws "Incorrect key length".
    Blowfish(const void* key, std::size_t keyLength, const std::uint8_t initialValue[8]);

    void setKey(const void* key, std::size_t keyLength, const std::uint8_t initialValue[8]);

    // Lengths must be non-zero multiples of 8, else "Incorrect buffer length" and nothing is written.
    void encrypt(void* buffer, std::uint32_t length) const;
    void decrypt(void* buffer, std::uint32_t length) const;
    void encryptTo(const void* source, void* destination, std::uint32_t length) const;
    void decryptTo(const void* source, void* destination, std::uint32_t length) const;

    void encryptBlock(std::uint32_t& left, std::uint32_t& right) const;
    void decryptBlock(std::uint32_t& left, std::uint32_t& right) const;

    /// The data followed by a 32-byte filler block whose last byte is 0.
    void encryptFramed(const void* source, std::uint32_t length, std::vector<std::uint8_t>& destination) const;
    void encryptFramed(const std::vector<std::uint8_t>& source, std::vector<std::uint8_t>& destination) const;
    /// Removes the filler; a message too short for it gives an empty result.
    void decryptFramed(const void* source, std::uint32_t length, std::vector<std::uint8_t>& destination) const;
    void decryptFramed(const std::vector<std::uint8_t>& source, std::vector<std::uint8_t>& destination) const;

    /// UTF-8 with one terminating zero byte, framed.
    void encryptString(const String& text, std::vector<std::uint8_t>& destination) const;
    void decryptString(const std::vector<std::uint8_t>& source, String& text) const;

    std::uint8_t initialValue[8];
    std::uint8_t chainValue[8];
    std::uint32_t p[18];
    std::uint32_t s[4][256];

private:
    std::uint32_t f(std::uint32_t x) const
    {
        return ((s[0][x >> 24] + s[1][(x >> 16) & 0xFF]) ^ s[2][(x >> 8) & 0xFF]) + s[3][x & 0xFF];
    }
};

} // namespace orvo
