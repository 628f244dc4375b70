#include "orvo/orvo_streamhash.h"

#include <algorithm>
#include <vector>

#include "orvo/orvo_digest.h"

namespace orvo {

namespace {

constexpr std::uint32_t kChunk = 8192;

template <class Ctx, class Update>
void feed(TStream& stream, std::uint64_t length, Ctx& ctx, Update update)
{
    std::vector<std::uint8_t> buffer(kChunk);
    while (length) {
        const auto n = std::uint32_t(std::min<std::uint64_t>(length, kChunk));
        stream.read(buffer.data(), n);
        update(ctx, buffer.data(), n);
        length -= n;
    }
}

std::uint64_t remainingBytes(const TStream& stream)
{
    const std::int64_t r = stream.remaining();
    return r > 0 ? std::uint64_t(r) : 0;
}

template <class Ctx, class Init, class Update, class Final>
void digest(TStream& stream, std::uint64_t length, std::uint8_t* out, Init init, Update update, Final final)
{
    Ctx ctx;
    init(ctx);
    feed(stream, length, ctx, update);
    final(ctx, out);
}

} // namespace

void StreamHash::sha256(TStream& stream, std::uint32_t length, std::uint8_t out[32])
{
    digest<Sha256Context>(stream, length, out, Sha256Init, Sha256Update, Sha256Final);
}

void StreamHash::sha1(TStream& stream, std::uint32_t length, std::uint8_t out[20])
{
    digest<Sha1Context>(stream, length, out, Sha1Init, Sha1Update, Sha1Final);
}

void StreamHash::sha256(TStream& stream, std::uint8_t out[32])
{
    digest<Sha256Context>(stream, remainingBytes(stream), out, Sha256Init, Sha256Update, Sha256Final);
}

void StreamHash::sha1(TStream& stream, std::uint8_t out[20])
{
    digest<Sha1Context>(stream, remainingBytes(stream), out, Sha1Init, Sha1Update, Sha1Final);
}

} // namespace orvo
