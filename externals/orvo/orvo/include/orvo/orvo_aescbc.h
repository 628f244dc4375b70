#pragma once
// AES in cipher-block-chaining mode with 128- or 256-bit keys over OpenSSL, without padding:
// callers hand whole 16-byte blocks (a length is rounded up to whole blocks, so buffers must be
// sized in blocks). Successive calls continue one chain. Also the random bytes of salts and
// initialisation vectors.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvo {

class AesCbc
{
public:
    enum KeySize : int { Key128 = 0, Key256 = 1 };

    AesCbc();
    ~AesCbc();
    AesCbc(const AesCbc&) = delete;
    AesCbc& operator=(const AesCbc&) = delete;

    /// 16 key bytes for Key128, 32 for Key256; a 16-byte initialisation vector. Any other
    /// selector leaves the context untouched.
    void setKey(const std::uint8_t* key, const std::uint8_t iv[16], int keySize);
    /// Needed once after setKey before decrypt.
    void prepareDecryption();
    /// ceil(length / 16) blocks; in place allowed. Nothing happens before setKey.
    void encrypt(const std::uint8_t* in, std::uint8_t* out, std::size_t length);
    /// Throws orvo::Exception without prepareDecryption: the result would not be the plaintext.
    void decrypt(const std::uint8_t* in, std::uint8_t* out, std::size_t length);

    int rounds() const { return m_rounds; }
    const std::uint8_t* chainValue() const { return m_chain; }

private:
    void run(bool encrypting, const std::uint8_t* in, std::uint8_t* out, std::size_t length);

    int m_rounds = 0;
    int m_keyWords = 0;
    std::uint8_t m_key[32] = {};
    std::uint8_t m_chain[16] = {};
    void* m_context = nullptr; ///< the cipher context of the current direction
    bool m_decrypting = false;
};

/// Fills the vector from the kernel's generator, else byte by byte from std::random_device.
void fillRandomBytes(std::vector<std::uint8_t>& bytes);

} // namespace orvo
