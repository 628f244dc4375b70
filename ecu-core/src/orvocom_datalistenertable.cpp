#include "orvocom/orvocom_datalistenertable.h"

#include <algorithm>
#include <limits>

#include "orvocom/orvocom_addressrangeset.h"

namespace orvocom {

namespace {

constexpr std::uint32_t kNoSmallestRate = 2147483647u;

std::uint64_t rangeKey(const EcuDataRef& r)
{
    return AddressRangeSet::key(r);
}

} // namespace

DuplicateDataListenerException::DuplicateDataListenerException()
    : orvo::Exception(orvo::translate(orvo::String("Duplicate Data Listener Entry")))
{
}

std::uint64_t DataListenerTable::Entry::key() const
{
    return AddressRangeSet::key(EcuDataRef{start, 0, extension});
}

DataListenerTable::DataListenerTable() = default;
DataListenerTable::~DataListenerTable() = default;

std::size_t DataListenerTable::lowerBound(std::uint64_t key) const
{
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                     [](const Entry& e, std::uint64_t k) { return e.key() < k; });
    return std::size_t(it - m_entries.begin());
}

void DataListenerTable::updateStatistics(Group& group)
{
    if (group.listeners.empty())
    {
        group.smallestRate = group.largestRate = group.largestSize = 0;
        return;
    }
    group.smallestRate = kNoSmallestRate;
    group.largestRate = 0;
    group.largestSize = 0;
    for (const DataListener& l : group.listeners)
    {
        group.smallestRate = std::min(group.smallestRate, l.rate);
        group.largestRate = std::max(group.largestRate, l.rate);
        group.largestSize = std::max(group.largestSize, l.range.size);
    }
}

void DataListenerTable::updateRunningEnds(std::size_t from)
{
    for (std::size_t i = from; i < m_entries.size(); ++i)
    {
        const std::uint64_t running =
            i == 0 ? 0 : std::max(m_entries[i - 1].runningEnd, m_entries[i - 1].end());
        // Past the changed entry each value follows from its predecessor alone: once one stays,
        // all later ones do.
        if (i > from && running == m_entries[i].runningEnd)
            return;
        m_entries[i].runningEnd = running;
    }
}

void DataListenerTable::add(const DataListener& listener)
{
    if (!listener.range.hasAddress())
        return;
    const std::uint64_t key = rangeKey(listener.range);
    const std::size_t at = lowerBound(key);
    if (at < m_entries.size() && m_entries[at].key() == key)
    {
        Group& group = *m_entries[at].group;
        if (std::find(group.listeners.begin(), group.listeners.end(), listener) != group.listeners.end())
            throw DuplicateDataListenerException();
        ++m_changes;
        group.listeners.push_back(listener);
        updateStatistics(group);
        updateRunningEnds(at + 1);
        return;
    }
    ++m_changes;
    Entry entry;
    entry.start = listener.range.address;
    entry.extension = listener.range.addressExtension;
    entry.group = std::make_unique<Group>();
    entry.group->listeners.push_back(listener);
    updateStatistics(*entry.group);
    m_entries.insert(m_entries.begin() + std::ptrdiff_t(at), std::move(entry));
    updateRunningEnds(at);
}

void DataListenerTable::remove(const DataListener& listener)
{
    const std::uint64_t key = rangeKey(listener.range);
    const std::size_t at = lowerBound(key);
    if (at >= m_entries.size() || m_entries[at].key() != key)
        return;
    ++m_changes;
    Group& group = *m_entries[at].group;
    std::erase(group.listeners, listener);
    if (group.listeners.empty())
    {
        m_entries.erase(m_entries.begin() + std::ptrdiff_t(at));
        updateRunningEnds(at);
        return;
    }
    updateStatistics(group);
    updateRunningEnds(at + 1);
}

void DataListenerTable::clear()
{
    ++m_changes;
    m_entries.clear();
}

void DataListenerTable::addCatchAll(const DataListener& listener)
{
    ++m_changes;
    if (std::find(m_catchAll.begin(), m_catchAll.end(), listener) == m_catchAll.end())
        m_catchAll.push_back(listener);
}

bool DataListenerTable::isCovered(const EcuDataRef& range) const
{
    if (!range.hasAddress())
        return false;
    const std::uint64_t key = rangeKey(range);
    const std::size_t at = lowerBound(key);
    if (at < m_entries.size() && m_entries[at].key() == key && m_entries[at].group->largestSize >= range.size)
        return true;
    if (at == 0)
        return false;
    const Entry& before = m_entries[at - 1];
    const std::uint64_t reach = std::max(before.runningEnd, before.end());
    return reach > key && reach >= key + range.size;
}

bool DataListenerTable::isRegistered(const DataListener& listener) const
{
    const auto same = [&](const DataListener& l) { return l.sameCallback(listener); };
    if (std::any_of(m_catchAll.begin(), m_catchAll.end(), same))
        return true;
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
        return std::any_of(e.group->listeners.begin(), e.group->listeners.end(), same);
    });
}

std::size_t DataListenerTable::listenerCount() const
{
    std::size_t n = 0;
    for (const Entry& e : m_entries)
        n += e.group->listeners.size();
    return n;
}

void DataListenerTable::buildRequestList(DataRequestList& out, const DataRequestLimits& limits) const
{
    out.clear();
    DataRequestListBuilder builder(out, limits);
    for (const Entry& e : m_entries)
        builder.add(e.start, e.extension, e.group->largestSize, e.group->smallestRate);
    builder.finish();
}

void DataListenerTable::deliver(const EcuDataRef& range, const std::uint8_t* data, std::size_t offset,
                                std::uint64_t time)
{
    const std::uint64_t blockKey = rangeKey(range);
    const std::uint64_t blockEnd = blockKey + range.size;
    const std::size_t first = lowerBound(blockKey);
    // An aligned read may start below its first entry; it still serves the entries it holds.
    if (first >= m_entries.size() ||
        (m_entries[first].key() != blockKey && m_entries[first].key() >= blockEnd))
        return;

    // The storage is reused from block to block; a block handed out from inside a callback
    // gets fresh storage.
    std::vector<Delivery> pending;
    pending.swap(m_pending);
    pending.clear();
    struct KeepStorage
    {
        std::vector<Delivery>& pending;
        std::vector<Delivery>& kept;
        ~KeepStorage()
        {
            pending.clear();
            if (pending.capacity() > kept.capacity())
                kept.swap(pending);
        }
    } keep{pending, m_pending};

    for (const DataListener& c : m_catchAll)
        if (!(c.optional && m_restricted))
            pending.push_back(Delivery{c, range, offset});

    for (std::size_t i = first; i < m_entries.size(); ++i)
    {
        const Entry& e = m_entries[i];
        if (i != first && (e.key() >= blockEnd || e.end() > blockEnd))
        {
            if (e.key() >= blockEnd)
                break;
            continue;
        }
        const std::uint64_t shift = e.key() - blockKey;
        const std::uint64_t remaining = range.size - shift;
        for (const DataListener& l : e.group->listeners)
        {
            if (l.range.size > remaining || (l.optional && m_restricted) || !l.receiver.isAlive() || l.range.size == 0)
                continue;
            pending.push_back(Delivery{l, l.range, offset + std::size_t(shift)});
        }
    }

    const std::uint32_t changes = m_changes;
    for (const Delivery& d : pending)
    {
        if (m_changes != changes)
        {
            if (m_restricted)
                break;
            if (!isRegistered(d.listener))
                continue;
        }
        orvo::GuardedObject* receiver = d.listener.receiver.get();
        if (!receiver || !d.listener.function)
            continue;
        d.listener.function(*receiver, DataListenerSample{d.listener.userValue, d.range, data, d.offset, time});
    }
}

} // namespace orvocom
