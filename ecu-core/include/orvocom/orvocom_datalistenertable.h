#pragma once
// The live-data listeners of one ECU object. Listeners are kept by start address: one entry per
// distinct (extension, start) with the group of listeners registered there. The engine turns
// the entries into its list of reads (DataRequestListBuilder) and hands every block it reads
// back to deliver, which serves each listener whose range the block holds, and every
// catch-all listener. GUI thread only; callbacks may change the table while a block is handed
// out, which the change count detects.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_guardedobject.h"
#include "orvo/orvocom_ecudataref.h"
#include "orvocom/orvocom_datarequestlistbuilder.h"

namespace orvocom {

class DuplicateDataListenerException : public orvo::Exception
{
public:
    DuplicateDataListenerException();
};

/// What a listener's callback receives: its user value, the delivered range and the block's
/// bytes, the range's first byte at data + offset.
struct DataListenerSample
{
    std::uint32_t userValue = 0;
    EcuDataRef range;
    const std::uint8_t* data = nullptr;
    std::size_t offset = 0;
    /// Microseconds of the engine clock.
    std::uint64_t time = 0;

    const std::uint8_t* bytes() const { return data + offset; }
};

/// One listener, copied into the table. Two listeners are the same listener when every field is
/// equal (the receiver by identity).
struct DataListener
{
    using Function = void (*)(orvo::GuardedObject& receiver, const DataListenerSample& sample);

    /// The call is skipped once the receiver no longer exists.
    orvo::GuardedPtr<orvo::GuardedObject> receiver;
    Function function = nullptr;
    /// A start of -1 is ignored by the table.
    EcuDataRef range;
    std::uint32_t userValue = 0;
    /// The engine reads every basePeriod x 2^rate milliseconds.
    std::uint32_t rate = 0;
    /// Not served while the table is restricted.
    bool optional = false;

    bool sameCallback(const DataListener& other) const
    {
        return receiver.guardWord() == other.receiver.guardWord() && function == other.function;
    }
    friend bool operator==(const DataListener& a, const DataListener& b)
    {
        return a.sameCallback(b) && a.range == b.range && a.userValue == b.userValue && a.rate == b.rate &&
               a.optional == b.optional;
    }
};

class DataListenerTable
{
public:
    /// The listeners of one start address.
    struct Group
    {
        /// In registration order.
        std::vector<DataListener> listeners;
        /// 2147483647 and up while listeners exist; both 0 for an empty group.
        std::uint32_t smallestRate = 0;
        std::uint32_t largestRate = 0;
        std::uint32_t largestSize = 0;
    };

    struct Entry
    {
        std::uint32_t start = 0;
        std::uint16_t extension = 0;
        /// The largest end (key plus size) of all entries before this one.
        std::uint64_t runningEnd = 0;
        std::unique_ptr<Group> group;

        /// (extension x 2^48) + start, as AddressRangeSet orders ranges.
        std::uint64_t key() const;
        std::uint64_t end() const { return key() + group->largestSize; }
    };

    DataListenerTable();
    ~DataListenerTable();
    DataListenerTable(const DataListenerTable&) = delete;
    DataListenerTable& operator=(const DataListenerTable&) = delete;

    /// Ignored for a start of -1; DuplicateDataListenerException for a listener already in its group.
    void add(const DataListener& listener);
    /// Removes every equal listener of its group.
    void remove(const DataListener& listener);
    /// Drops every entry; the catch-all listeners stay.
    void clear();
    /// Served with every delivered block; ignored when an equal one is present.
    void addCatchAll(const DataListener& listener);

    /// An entry at the range's start is large enough, or the entries before it reach over it.
    bool isCovered(const EcuDataRef& range) const;
    /// The listener's callback is in the catch-all list or in some group.
    bool isRegistered(const DataListener& listener) const;

    /// Clears the list and fills it with the reads of every entry, in the builder's order.
    void buildRequestList(DataRequestList& out, const DataRequestLimits& limits) const;

    /// Hands a block read at range (its first byte at data + offset) to the listeners it holds.
    void deliver(const EcuDataRef& range, const std::uint8_t* data, std::size_t offset, std::uint64_t time = 0);

    void setRestricted(bool on) { m_restricted = on; }
    bool isRestricted() const { return m_restricted; }
    bool empty() const { return m_entries.empty(); }
    const std::vector<Entry>& entries() const { return m_entries; }
    std::size_t listenerCount() const;
    std::size_t catchAllCount() const { return m_catchAll.size(); }
    /// Grows with every add, remove and clear.
    std::uint32_t changeCount() const { return m_changes; }

private:
    struct Delivery
    {
        DataListener listener;
        EcuDataRef range;
        std::size_t offset;
    };

    /// The first entry whose key is not below the key.
    std::size_t lowerBound(std::uint64_t key) const;
    void updateRunningEnds(std::size_t from);
    static void updateStatistics(Group& group);

    std::vector<Entry> m_entries;
    std::vector<DataListener> m_catchAll;
    bool m_restricted = false;
    std::uint32_t m_changes = 0;
    std::vector<Delivery> m_pending;
};

} // namespace orvocom
