#pragma once
// SHA-1 and SHA-256 (FIPS 180-4) as plain state structs, and the library's keyed SHA-256:
// SHA-256(O || SHA-256(O || message)) with O = key block XOR 0x5c. That is deliberately not
// RFC 2104 HMAC; archives written with it must be checked the same way.

#include <cstddef>
#include <cstdint>

namespace orvo {

struct Sha1Context
{
    std::uint32_t h[5];
    std::uint32_t bitsLow;
    std::uint32_t bitsHigh;
    std::uint8_t bufferCount;
    std::uint8_t buffer[64];
};

struct Sha256Context
{
    std::uint32_t h[8];
    /// Message bytes already compressed; 64 bits so that inputs past 4 GiB pad correctly.
    std::uint64_t compressed;
    std::uint8_t bufferCount;
    std::uint8_t buffer[64];
};

void Sha1Init(Sha1Context& ctx);
void Sha1Update(Sha1Context& ctx, const void* bytes, std::size_t length);
/// Pads and writes the digest; the state must be initialised again before reuse.
void Sha1Final(Sha1Context& ctx, std::uint8_t out[20]);
void Sha1(const void* bytes, std::size_t length, std::uint8_t out[20]);

void Sha256Init(Sha256Context& ctx);
void Sha256Update(Sha256Context& ctx, const void* bytes, std::size_t length);
void Sha256Final(Sha256Context& ctx, std::uint8_t out[32]);
void Sha256(const void* bytes, std::size_t length, std::uint8_t out[32]);

/// Whether the SHA-256 compression runs on the processor's SHA instructions.
bool Sha256UsesShaExtensions();
/// Tests and benchmarks switch to the portable code with false; true only where the CPU has them.
void SetShaExtensionsEnabled(bool enabled);

struct HmacSha256
{
    Sha256Context state;
    std::uint32_t inner[8];
    std::uint32_t outer[8];

    /// Keys longer than the 64-byte block are first replaced by their SHA-256.
    static void setKey(HmacSha256& ctx, const void* key, std::size_t keyLength);
    static void finish(HmacSha256& ctx, std::uint8_t out[32]);
};

} // namespace orvo
