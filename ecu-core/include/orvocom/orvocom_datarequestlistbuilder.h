#pragma once
// Cuts the live-data listener table's entries into the memory reads the engine performs: each
// entry's range aligned, split into reads no larger than the link allows (optionally powers of
// two), and, with merging, joined with the read of its kind (tag and rate) that it touches or
// overlaps while the joined read still fits (and, for powers of two, stays one). A range wholly
// inside a read of its kind costs no read of its own. For ranges within the limit this gives
// the fewest reads that hold each range whole without reading unlistened bytes.

#include <cstdint>
#include <vector>

namespace orvocom {

struct DataRequest
{
    std::uint32_t start = 0;
    std::uint32_t size = 0;
    /// The entry's address extension.
    std::uint16_t tag = 0;
    /// The smallest rate of the entry's listeners.
    std::uint32_t rate = 0;

    friend bool operator==(const DataRequest&, const DataRequest&) = default;
};

using DataRequestList = std::vector<DataRequest>;

struct DataRequestLimits
{
    /// Largest read in bytes; 0 gives no reads at all.
    std::uint16_t sizeLimit = 0;
    /// Reads start at multiples of 2^alignmentPower.
    std::uint8_t alignmentPower = 0;
    /// Read sizes are powers of two (the limit drops to the largest power of two within it).
    bool powerOfTwo = false;
    bool merge = false;
};

class DataRequestListBuilder
{
public:
    /// orvo::InternalException "DataRequestListBuilder: Invalid size limit for given alignment
    /// constraint" when the (effective) limit is not a multiple of the alignment.
    DataRequestListBuilder(DataRequestList& out, const DataRequestLimits& limits);

    /// Entries arrive in ascending order of (tag, start).
    void add(std::uint32_t start, std::uint16_t tag, std::uint32_t size, std::uint32_t rate);
    /// Sorts the list by rate, then size, then start.
    void finish();

    std::uint32_t sizeLimit() const { return m_limit; }

private:
    /// The reads of one tag and rate.
    struct Kind
    {
        std::uint16_t tag;
        std::uint32_t rate;
        /// Indexes in the output list, in address order; the last one is the one a later range may join.
        std::vector<std::size_t> order;
        /// Reads that may still hold a later range (their end lies beyond its start).
        std::vector<std::size_t> live;
    };

    Kind& kind(std::uint16_t tag, std::uint32_t rate);
    bool covered(const Kind& k, std::uint64_t start, std::uint64_t end) const;
    bool joinable(const DataRequest& a, std::uint64_t start, std::uint64_t end) const;
    void place(Kind& k, std::uint64_t start, std::uint64_t end);

    DataRequestList& m_out;
    std::uint64_t m_mask;
    std::uint32_t m_limit;
    bool m_powerOfTwo;
    bool m_merge;
    std::vector<Kind> m_kinds;
    /// Reads joined into the one before them, left empty until finish.
    bool m_dropped = false;
};

} // namespace orvocom
