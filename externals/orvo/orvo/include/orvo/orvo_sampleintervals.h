#pragma once
// A histogram of sample intervals in powers of two, and the typical one: the smallest bucket
// that holds a fair share (a quarter) of the fullest bucket's count.

#include <array>
#include <cstdint>

namespace orvo {

class SampleIntervalHistogram
{
public:
    static constexpr int kBuckets = 16;

    /// Bucket floor(log2 t), at most 15; t = 0 counts in bucket 0.
    void record(std::uint64_t interval);
    static int bucketOf(std::uint64_t interval);
    /// The first bucket holding at least a quarter of the largest count (at least 1 when the
    /// largest is below 4); 0 when nothing was recorded.
    int typicalBucket() const;

    const std::array<std::uint64_t, kBuckets>& counts() const
    {
        return m_counts;
    }

private:
    std::array<std::uint64_t, kBuckets> m_counts{};
};

} // namespace orvo
