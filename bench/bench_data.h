#pragma once
// Repeatable inputs shared by the benchmarks: the same bytes and the same random sequence every run.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvo::bench {

// A fixed 64-bit LCG: generated documents stay identical between runs and machines.
class Random
{
public:
    std::uint32_t next(std::uint32_t n)
    {
        m_seed = m_seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(m_seed >> 33) % n;
    }
    double unit() { return next(1u << 30) / double(1u << 30); }

private:
    std::uint64_t m_seed = 12345;
};

// Bytes with no short period, so hashes and compressors see no trivial input.
inline std::vector<std::uint8_t> patternBytes(std::size_t size)
{
    std::vector<std::uint8_t> d(size);
    for (std::size_t i = 0; i < d.size(); ++i)
        d[i] = std::uint8_t(i * 2654435761u >> 24);
    return d;
}

} // namespace orvo::bench
