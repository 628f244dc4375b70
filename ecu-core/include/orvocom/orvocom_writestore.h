#pragma once
// The range store behind the engines' write caches. Calibration edits arrive as small writes;
// overlapping and touching ones merge, batches keep later edits from overtaking earlier ones,
// and a range is retired only when the ECU has acknowledged it. GUI thread only; no lock.

#include <cstdint>
#include <list>
#include <optional>
#include <vector>

#include "orvo/orvo_signal.h"
#include "orvo/orvocom_ecudataref.h"

namespace orvocom {

class WriteStore
{
public:
    struct Block
    {
        /// Low 32 bits the address, bits 48 to 63 the range's flags.
        std::uint64_t key = 0;
        std::vector<std::uint8_t> bytes;
        std::uint64_t end() const { return key + bytes.size(); }
    };
    using BlockList = std::list<Block>;

    /// A range that can go out now: the start of a pending block.
    struct Sendable
    {
        std::uint64_t key = 0;
        std::uint32_t length = 0;
    };

    static std::uint64_t keyOf(const EcuDataRef& range)
    {
        return (std::uint64_t(range.addressExtension) << 48) | range.address;
    }

    WriteStore() = default;
    WriteStore(const WriteStore&) = delete;
    WriteStore& operator=(const WriteStore&) = delete;

    /// Nothing for an empty range; the newest bytes win where writes overlap.
    void add(const EcuDataRef& range, const std::uint8_t* bytes);
    /// Closes the current batch.
    void flush();
    /// Any queued, batched or in-flight block overlaps the range (touching at its end counts);
    /// never for a range with flags.
    bool isPending(const EcuDataRef& range) const;
    bool isEmpty() const;
    void setCoalescing(bool on) { m_coalescing = on; }
    bool coalescing() const { return m_coalescing; }
    double progress() const { return m_progress; }

    /// The first pending range that overlaps nothing in flight (a block that starts inside a
    /// range in flight waits; one that runs into it goes out up to its start).
    std::optional<Sendable> firstSendable() const;
    /// Moves that many bytes from the start of the pending block with the key into flight.
    std::vector<std::uint8_t> takeForSending(std::uint64_t key, std::uint32_t length);
    /// Retires the range in flight; counts its bytes as done when acknowledged. Promotes the
    /// next batch once nothing is pending or in flight.
    void retire(std::uint32_t address, std::uint32_t length, bool acknowledged);

    /// Each acknowledged range with the bytes the ECU echoed (null when none).
    orvo::Signal<const EcuDataRef&, const std::uint8_t*> written;

    const BlockList& pendingBlocks() const { return m_pending; }
    const BlockList& inFlightBlocks() const { return m_inFlight; }
    std::size_t batchCount() const { return m_batches.size(); }

private:
    static void merge(BlockList& list, BlockList& spare, std::uint64_t key, const std::uint8_t* bytes,
                      std::size_t count);
    void closeBatch();
    void promote();
    std::uint64_t totalBytes() const;

    BlockList m_pending;
    std::list<BlockList> m_batches;
    BlockList m_inFlight;
    BlockList m_spare;
    std::uint64_t m_total = 0;
    std::uint64_t m_done = 0;
    double m_progress = 0;
    bool m_coalescing = true;
};

} // namespace orvocom
