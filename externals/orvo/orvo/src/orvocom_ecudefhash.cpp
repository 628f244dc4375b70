#include "orvo/orvocom_ecudefhash.h"

#include <algorithm>
#include <cstring>

#include "orvo/orvo_digest.h"
#include "orvo/orvo_streamhash.h"

namespace orvocom {

std::uint32_t EcuDefHash_None::digestFieldSize() const
{
    return 0;
}

std::vector<std::uint8_t> EcuDefHash_None::compute(orvo::TStream&, std::uint32_t) const
{
    return {};
}

std::uint32_t EcuDefHash_SHA1::digestFieldSize() const
{
    return 32;
}

std::vector<std::uint8_t> EcuDefHash_SHA1::compute(orvo::TStream& stream, std::uint32_t length) const
{
    orvo::TStreamSlice slice(stream, length);
    std::vector<std::uint8_t> digest(20);
    orvo::StreamHash::sha1(slice, digest.data());
    return digest;
}

std::uint32_t EcuDefHash_SHA256::digestFieldSize() const
{
    return 32;
}

std::vector<std::uint8_t> EcuDefHash_SHA256::compute(orvo::TStream& stream, std::uint32_t length) const
{
    orvo::TStreamSlice slice(stream, length);
    std::vector<std::uint8_t> digest(32);
    orvo::StreamHash::sha256(slice, digest.data());
    return digest;
}

std::uint32_t EcuDefHMAC_None::digestFieldSize() const
{
    return 0;
}

std::vector<std::uint8_t> EcuDefHMAC_None::compute(const std::string&, orvo::TStream&, std::uint32_t) const
{
    return {};
}

std::uint32_t EcuDefHMAC_SHA256::digestFieldSize() const
{
    return 32;
}

std::vector<std::uint8_t> EcuDefHMAC_SHA256::compute(const std::string& key, orvo::TStream& stream, std::uint32_t length) const
{
    orvo::HmacSha256 ctx;
    orvo::HmacSha256::setKey(ctx, key.data(), key.size());
    std::vector<std::uint8_t> buffer(8192);
    while (length) {
        const std::uint32_t n = std::min<std::uint32_t>(length, 8192);
        stream.read(buffer.data(), n);
        orvo::Sha256Update(ctx.state, buffer.data(), n);
        length -= n;
    }
    std::vector<std::uint8_t> digest(32);
    orvo::HmacSha256::finish(ctx, digest.data());
    return digest;
}

void copyDigestField(const std::vector<std::uint8_t>& digest, std::uint8_t field[32])
{
    std::memset(field, 0, 32);
    std::memcpy(field, digest.data(), std::min<std::size_t>(digest.size(), 32));
}

void copyDigest16(const std::vector<std::uint8_t>& bytes, std::uint8_t record[16])
{
    std::memset(record, 0, 16);
    std::memcpy(record, bytes.data(), std::min<std::size_t>(bytes.size(), 16));
}

} // namespace orvocom
