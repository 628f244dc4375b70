#include "orvo/orvo_sampleintervals.h"

#include <algorithm>
#include <bit>

namespace orvo {

int SampleIntervalHistogram::bucketOf(std::uint64_t interval)
{
    if (interval == 0)
        return 0;
    return std::min(kBuckets - 1, int(std::bit_width(interval)) - 1);
}

void SampleIntervalHistogram::record(std::uint64_t interval)
{
    ++m_counts[std::size_t(bucketOf(interval))];
}

int SampleIntervalHistogram::typicalBucket() const
{
    const std::uint64_t largest = *std::max_element(m_counts.begin(), m_counts.end());
    const std::uint64_t threshold = std::max<std::uint64_t>(1, largest / 4);
    for (int i = 0; i < kBuckets; ++i)
        if (m_counts[std::size_t(i)] >= threshold)
            return i;
    return 0;
}

} // namespace orvo
