#include "orvo/orvo_sampleintervals.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

TEST(SampleIntervalHistogram, BucketsAndTheTypicalOne)
{
    const struct
    {
        std::vector<std::uint64_t> intervals;
        int typical;
    } cases[] = {
        {{}, 0},
        {{1, 2, 2, 2, 4}, 0}, // largest count 3: a threshold of 1 takes bucket 0
        {{0, 8, 8, 8, 8, 8, 8, 8, 8, 9, 16, 16}, 3}, // 1, 9 and 2 in buckets 0, 3, 4: threshold 2
        {{1000, 1000, 1000, 1000, 3}, 1},
        {{1ull << 40, 1ull << 40}, 15},
    };
    for (const auto& c : cases) {
        orvo::SampleIntervalHistogram h;
        for (const std::uint64_t t : c.intervals)
            h.record(t);
        std::uint64_t total = 0;
        for (const std::uint64_t n : h.counts())
            total += n;
        EXPECT_EQ(c.intervals.size(), total);
        EXPECT_EQ(c.typical, h.typicalBucket());
    }
    const std::pair<std::uint64_t, int> buckets[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {32767, 14}, {32768, 15}, {~0ull, 15}};
    for (const auto& [interval, bucket] : buckets)
        EXPECT_EQ(bucket, orvo::SampleIntervalHistogram::bucketOf(interval)) << interval;
}

} // namespace
