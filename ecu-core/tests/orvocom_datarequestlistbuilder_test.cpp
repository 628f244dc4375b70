#include "orvocom/orvocom_datarequestlistbuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <tuple>

#include "orvo/orvo_exception.h"

namespace {

using orvocom::DataRequest;
using orvocom::DataRequestLimits;
using orvocom::DataRequestList;
using orvocom::DataRequestListBuilder;

struct In
{
    std::uint32_t start;
    std::uint32_t size;
    std::uint32_t rate = 0;
    std::uint16_t tag = 0;
};

DataRequestList build(std::vector<In> entries, const DataRequestLimits& limits)
{
    std::sort(entries.begin(), entries.end(),
              [](const In& a, const In& b) { return std::tie(a.tag, a.start) < std::tie(b.tag, b.start); });
    DataRequestList out;
    DataRequestListBuilder builder(out, limits);
    for (const In& e : entries)
        builder.add(e.start, e.tag, e.size, e.rate);
    builder.finish();
    return out;
}

DataRequestLimits limits(std::uint16_t size, std::uint8_t power = 0, bool pow2 = false, bool merge = true)
{
    DataRequestLimits l;
    l.sizeLimit = size;
    l.alignmentPower = power;
    l.powerOfTwo = pow2;
    l.merge = merge;
    return l;
}

std::string text(const DataRequestList& list)
{
    std::ostringstream s;
    for (const DataRequest& r : list)
        s << std::hex << "{" << r.start << "," << r.size << ",t" << r.tag << ",r" << r.rate << "}";
    return s.str();
}

// Each entry is aligned, cut to the limit and joined with what it touches of its own kind; the
// list comes out by rate, size and start.
TEST(DataRequestListBuilder, CutsAlignsAndJoins)
{
    struct Case
    {
        const char* name;
        std::vector<In> entries;
        DataRequestLimits limits;
        DataRequestList expected;
    };
    const Case cases[] = {
        {"aligned down and grown", {{0x1003, 5}}, limits(16, 2), {{0x1000, 8, 0, 0}}},
        {"power-of-two mode: limit 24 acts as 16, 20 rounds to 32, the halves stay apart",
         {{0x100, 20}},
         limits(24, 0, true),
         {{0x100, 16, 0, 0}, {0x110, 16, 0, 0}}},
        {"neighbours of one rate join", {{0x100, 4}, {0x104, 4}}, limits(16), {{0x100, 8, 0, 0}}},
        {"neighbours of two rates stay apart", {{0x100, 4, 0}, {0x104, 4, 1}}, limits(16),
         {{0x100, 4, 0, 0}, {0x104, 4, 0, 1}}},
        {"neighbours of two extensions stay apart", {{0x100, 4, 0, 0}, {0x104, 4, 0, 1}}, limits(16),
         {{0x100, 4, 0, 0}, {0x104, 4, 1, 0}}},
        {"without merging every start reads alone", {{0x100, 4}, {0x104, 4}}, limits(16, 0, false, false),
         {{0x100, 4, 0, 0}, {0x104, 4, 0, 0}}},
        {"a join stops at the limit", {{0x100, 6}, {0x106, 6}}, limits(8), {{0x100, 6, 0, 0}, {0x106, 6, 0, 0}}},
        {"a gap is never bridged", {{0x100, 2}, {0x103, 2}}, limits(16), {{0x100, 2, 0, 0}, {0x103, 2, 0, 0}}},
        {"overlapping ranges read once", {{0x100, 4}, {0x102, 4}}, limits(16), {{0x100, 6, 0, 0}}},
        {"a range inside another costs nothing", {{0x100, 4}, {0x101, 1}}, limits(16), {{0x100, 4, 0, 0}}},
        {"another rate in between does not split a run",
         {{0x100, 4, 0}, {0x101, 1, 1}, {0x104, 4, 0}},
         limits(16),
         {{0x100, 8, 0, 0}, {0x101, 1, 0, 1}}},
        {"a range inside a piece of a long one", {{0x100, 20}, {0x102, 2}}, limits(8),
         {{0x110, 4, 0, 0}, {0x100, 8, 0, 0}, {0x108, 8, 0, 0}}},
        {"power-of-two joins only to a power of two", {{0x100, 4}, {0x104, 2}, {0x106, 2}}, limits(16, 0, true),
         {{0x100, 8, 0, 0}}},
        {"the address space ends at 2^32", {{0xFFFFFFFE, 8}}, limits(16), {{0xFFFFFFFE, 2, 0, 0}}},
        {"a limit of 0 reads nothing", {{0x100, 4}}, limits(0), {}},
        {"an empty range reads nothing", {{0x100, 0}}, limits(16), {}},
        {"ordered by rate, then size, then start", {{0x300, 2, 1}, {0x100, 4, 0}, {0x200, 2, 0}}, limits(16),
         {{0x200, 2, 0, 0}, {0x100, 4, 0, 0}, {0x300, 2, 0, 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const DataRequestList got = build(c.entries, c.limits);
        EXPECT_EQ(text(c.expected), text(got));
    }
}

TEST(DataRequestListBuilder, RefusesALimitOffTheAlignment)
{
    DataRequestList out;
    try
    {
        DataRequestListBuilder builder(out, limits(20, 3));
        FAIL() << "no exception";
    }
    catch (const orvo::InternalException& e)
    {
        EXPECT_EQ(orvo::String("DataRequestListBuilder: Invalid size limit for given alignment constraint"), e.message());
    }
    // The effective limit counts: 20 in power-of-two mode is 16, a multiple of 8.
    EXPECT_NO_THROW(DataRequestListBuilder(out, limits(20, 3, true)));
    EXPECT_NO_THROW(DataRequestListBuilder(out, limits(0, 40)));
}

// The fewest reads that serve every range whole, found by trying every set of windows: a window
// starts at an aligned range start, ends at a range end, holds only bytes of its own kind's
// ranges and fits the limit.
std::size_t fewestReads(const std::vector<In>& entries, std::uint32_t limit, unsigned power)
{
    const std::uint32_t mask = ~((1u << power) - 1);
    std::map<std::pair<std::uint16_t, std::uint32_t>, std::vector<std::pair<std::uint32_t, std::uint32_t>>> kinds;
    for (const In& e : entries)
        if (e.size != 0)
            kinds[{e.tag, e.rate}].push_back({e.start & mask, e.start + e.size});
    std::size_t total = 0;
    for (const auto& [kind, ranges] : kinds)
    {
        std::set<std::uint32_t> bytes;
        for (const auto& [a, e] : ranges)
            for (std::uint32_t b = a; b < e; ++b)
                bytes.insert(b);
        std::vector<unsigned> windows;
        for (const auto& [x, unused1] : ranges)
            for (const auto& [unused2, y] : ranges)
            {
                if (y <= x || y - x > limit)
                    continue;
                bool inside = true;
                for (std::uint32_t b = x; b < y && inside; ++b)
                    inside = bytes.count(b) != 0;
                if (!inside)
                    continue;
                unsigned served = 0;
                for (std::size_t i = 0; i < ranges.size(); ++i)
                    if (ranges[i].first >= x && ranges[i].second <= y)
                        served |= 1u << i;
                windows.push_back(served);
            }
        const unsigned all = (1u << ranges.size()) - 1;
        std::vector<int> best(all + 1, 1 << 20);
        best[0] = 0;
        for (unsigned m = 0; m <= all; ++m)
            if (best[m] < (1 << 20))
                for (unsigned w : windows)
                    best[m | w] = std::min(best[m | w], best[m] + 1);
        total += std::size_t(best[all]);
    }
    return total;
}

// Every range of a kind lies whole inside one read of that kind, and no read holds a byte
// outside its kind's ranges or passes the limit.
void expectServes(const std::vector<In>& entries, const DataRequestList& reads, std::uint32_t limit, unsigned power)
{
    const std::uint32_t mask = ~((1u << power) - 1);
    for (const DataRequest& r : reads)
    {
        EXPECT_LE(r.size, limit);
        EXPECT_EQ(r.start & mask, r.start);
        for (std::uint32_t b = r.start; b < r.start + r.size; ++b)
            EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [&](const In& e) {
                return e.tag == r.tag && e.rate == r.rate && b >= (e.start & mask) && b < e.start + e.size;
            })) << "byte " << b << " of " << text({r});
    }
    for (const In& e : entries)
        if (e.size != 0)
            EXPECT_TRUE(std::any_of(reads.begin(), reads.end(), [&](const DataRequest& r) {
                return r.tag == e.tag && r.rate == e.rate && r.start <= (e.start & mask) &&
                       r.start + r.size >= e.start + e.size;
            })) << "range " << e.start << "+" << e.size;
}

TEST(DataRequestListBuilder, UsesTheFewestReadsTheLimitsAllow)
{
    struct Case
    {
        const char* name;
        std::vector<In> entries;
        std::uint16_t limit;
        std::uint8_t power;
    };
    const std::vector<Case> table = {
        {"a run longer than one read", {{0, 3}, {3, 3}, {6, 3}, {9, 3}}, 8, 0},
        {"a chain of overlaps", {{0, 4}, {2, 4}, {4, 4}, {6, 4}, {8, 4}}, 8, 0},
        {"nested and shifted", {{0, 8}, {1, 2}, {4, 6}, {9, 1}}, 8, 0},
        {"two rates interleaved", {{0, 2, 0}, {1, 2, 1}, {2, 2, 0}, {3, 2, 1}, {4, 2, 0}}, 4, 0},
        {"two extensions", {{0, 2, 0, 0}, {2, 2, 0, 1}, {2, 2, 0, 0}, {0, 2, 0, 1}}, 4, 0},
        {"aligned starts", {{1, 2}, {5, 2}, {6, 2}, {13, 3}}, 8, 2},
        {"starts that align alike", {{4, 1}, {5, 1}, {7, 1}}, 4, 2},
        {"gaps", {{0, 1}, {2, 1}, {4, 1}, {5, 1}}, 6, 0},
    };
    for (const Case& c : table)
    {
        SCOPED_TRACE(c.name);
        const DataRequestList reads = build(c.entries, limits(c.limit, c.power));
        EXPECT_EQ(fewestReads(c.entries, c.limit, c.power), reads.size()) << text(reads);
        expectServes(c.entries, reads, c.limit, c.power);
    }

    // Small random address sets: up to 7 distinct starts in 32 bytes, two kinds of rate and tag.
    std::mt19937 random(20240611u);
    for (int round = 0; round < 3000; ++round)
    {
        const unsigned power = random() % 3;
        const std::uint16_t limit = std::uint16_t((1u << power) * (1 + random() % 4));
        std::vector<In> entries;
        std::set<std::pair<std::uint16_t, std::uint32_t>> starts;
        const int n = 1 + int(random() % 7);
        for (int i = 0; i < n; ++i)
        {
            const std::uint16_t tag = std::uint16_t(random() % 4 == 0);
            const std::uint32_t start = random() % 32;
            const std::uint32_t lead = start - (start & ~((1u << power) - 1));
            if (lead >= limit || !starts.insert({tag, start}).second)
                continue;
            const std::uint32_t size = 1 + random() % (limit - lead);
            entries.push_back({start, size, std::uint32_t(random() % 3 == 0), tag});
        }
        const DataRequestList reads = build(entries, limits(limit, std::uint8_t(power)));
        ASSERT_EQ(fewestReads(entries, limit, power), reads.size()) << "round " << round << ": " << text(reads);
        expectServes(entries, reads, limit, power);
        if (testing::Test::HasFailure())
            break;
    }
}

} // namespace
