// xz decompression of arbitrary bytes into a stream that takes at most 16 MiB: the bytes, an
// LzmaException or the sink's refusal, never a crash or an unbounded allocation.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "orvo/orvo_lzmacompressor.h"
#include "orvo/orvo_lzmastream.h"
#include "orvo/orvo_tstream.h"

namespace {

constexpr std::uint64_t kOutputCap = 16u << 20;

// Keeps what is written up to the cap and refuses the write that would pass it.
class CappedSink : public orvo::TStream
{
public:
    bool seek(std::int64_t, int) override
    {
        return false;
    }
    void read(void*, std::uint32_t) override
    {
        throw orvo::EReadError(orvo::String("write-only"), orvo::streamerror::kReadFault);
    }
    void write(const void* buffer, std::uint32_t count) override
    {
        if (m_bytes.size() + count > kOutputCap)
            throw orvo::EWriteError(orvo::String("output cap"), orvo::streamerror::kWriteFault);
        const auto* p = static_cast<const std::uint8_t*>(buffer);
        m_bytes.insert(m_bytes.end(), p, p + count);
    }
    std::uint64_t size() const override
    {
        return m_bytes.size();
    }
    std::uint64_t position() const override
    {
        return m_bytes.size();
    }
private:
    std::vector<std::uint8_t> m_bytes;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    orvo::TConstMemRefStream source(data, std::uint32_t(size));
    CappedSink sink;
    try {
        orvo::lzmaDecompress(source, sink);
    } catch (const orvo::LzmaException&) {
    } catch (const orvo::EWriteError&) {
    }
    if (source.position() > size)
        std::abort();
    return 0;
}
