#include "orvo/orvo_streamhash.h"

#include <algorithm>
#include <vector>

#include "orvo/orvo_digest.h"

namespace orvo {

namespace {

constexpr std::uint32_t kChunk = 8192;

template <class Ctx, class Update>
void feed(TStream& stream, std::uint32_t length, Ctx& ctx, Update update)
{
    std::vector<std::uint8_t> buffer(kChunk);
    while (length) {
        const std::uint32_t n = std::min(length, kChunk);
        stream.read(buffer.data(), n);
        update(ctx, buffer.data(), n);
        length -= n;
    }
}

std::uint32_t remainingCut(const TStream& stream)
{
    const std::int64_t r = stream.remaining();
    return r > 0 ? std::uint32_t(r) : 0;
}

} // namespace

void StreamHash::sha256(TStream& stream, std::uint32_t length, std::uint8_t out[32])
{
    Sha256Context ctx;
    Sha256Init(ctx);
    feed(stream, length, ctx, Sha256Update);
    Sha256Final(ctx, out);
}

void StreamHash::sha1(TStream& stream, std::uint32_t length, std::uint8_t out[20])
{
    Sha1Context ctx;
    Sha1Init(ctx);
    feed(stream, length, ctx, Sha1Update);
    Sha1Final(ctx, out);
}

void StreamHash::sha256(TStream& stream, std::uint8_t out[32])
{
    sha256(stream, remainingCut(stream), out);
}

void StreamHash::sha1(TStream& stream, std::uint8_t out[20])
{
    sha1(stream, remainingCut(stream), out);
}

} // namespace orvo
