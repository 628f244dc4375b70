#include "orvo/orvo_aescbc.h"

#include "orvo/orvo_exception.h"
#include "orvo/platform/random.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>

namespace orvo {

namespace {

EVP_CIPHER_CTX* ctx(void* p)
{
    return static_cast<EVP_CIPHER_CTX*>(p);
}

const EVP_CIPHER* cipherFor(int keyWords)
{
    return keyWords == 8 ? EVP_aes_256_cbc() : EVP_aes_128_cbc();
}

} // namespace

AesCbc::AesCbc() = default;

AesCbc::~AesCbc()
{
    if (m_context)
        EVP_CIPHER_CTX_free(ctx(m_context));
    OPENSSL_cleanse(m_key, sizeof m_key);
}

void AesCbc::setKey(const std::uint8_t* key, const std::uint8_t iv[16], int keySize)
{
    if (keySize != Key128 && keySize != Key256)
        return;
    m_keyWords = keySize == Key256 ? 8 : 4;
    m_rounds = keySize == Key256 ? 14 : 10;
    std::memset(m_key, 0, sizeof m_key);
    std::memcpy(m_key, key, std::size_t(m_keyWords) * 4);
    std::memcpy(m_chain, iv, 16);
    m_decrypting = false;
    if (!m_context)
        m_context = EVP_CIPHER_CTX_new();
    if (!m_context || EVP_EncryptInit_ex(ctx(m_context), cipherFor(m_keyWords), nullptr, m_key, m_chain) != 1)
        throw Exception(String("AES initialisation failed"));
    EVP_CIPHER_CTX_set_padding(ctx(m_context), 0);
}

void AesCbc::prepareDecryption()
{
    if (m_rounds < 2 || !m_context)
        return;
    if (EVP_DecryptInit_ex(ctx(m_context), cipherFor(m_keyWords), nullptr, m_key, m_chain) != 1)
        throw Exception(String("AES initialisation failed"));
    EVP_CIPHER_CTX_set_padding(ctx(m_context), 0);
    m_decrypting = true;
}

void AesCbc::run(bool encrypting, const std::uint8_t* in, std::uint8_t* out, std::size_t length)
{
    if (!m_context || length == 0)
        return;
    const std::size_t total = (length + 15) / 16 * 16;
    std::uint8_t lastCipher[16];
    std::size_t done = 0;
    while (done < total) {
        const std::size_t n = std::min<std::size_t>(total - done, std::size_t(1) << 30);
        // The chain value is the last ciphertext block, which decryption in place overwrites.
        if (!encrypting)
            std::memcpy(lastCipher, in + done + n - 16, 16);
        int written = 0;
        if (EVP_CipherUpdate(ctx(m_context), out + done, &written, in + done, int(n)) != 1 ||
            std::size_t(written) != n)
            throw Exception(String("AES failed"));
        if (encrypting)
            std::memcpy(lastCipher, out + done + n - 16, 16);
        done += n;
    }
    std::memcpy(m_chain, lastCipher, 16);
}

void AesCbc::encrypt(const std::uint8_t* in, std::uint8_t* out, std::size_t length)
{
    if (m_decrypting)
        throw Exception(String("AES context prepared for decryption"));
    run(true, in, out, length);
}

void AesCbc::decrypt(const std::uint8_t* in, std::uint8_t* out, std::size_t length)
{
    if (!m_decrypting)
        throw Exception(String("AES decryption not prepared"));
    run(false, in, out, length);
}

void fillRandomBytes(std::vector<std::uint8_t>& bytes)
{
    if (bytes.empty() || platform::randomBytes(bytes.data(), bytes.size()))
        return;
    std::random_device device;
    for (auto& b : bytes)
        b = std::uint8_t(device());
}

} // namespace orvo
