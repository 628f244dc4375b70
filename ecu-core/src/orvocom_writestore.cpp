#include "orvocom/orvocom_writestore.h"

#include <algorithm>

namespace orvocom {

namespace {
bool overlaps(std::uint64_t s, std::uint64_t e, const WriteStore::Block& b)
{
    return s < b.end() && e > b.key;
}

std::uint64_t bytesIn(const WriteStore::BlockList& list)
{
    std::uint64_t n = 0;
    for (const WriteStore::Block& b : list)
        n += b.bytes.size();
    return n;
}
} // namespace

void WriteStore::merge(BlockList& list, BlockList& spare, std::uint64_t key, const std::uint8_t* bytes,
                       std::size_t count)
{
    // A block that ends exactly at the key takes the bytes too (same flags only): edits that
    // touch become one range, as edits that overlap do.
    auto it = std::find_if(list.begin(), list.end(), [&](const Block& b) {
        return key >= b.key && (key < b.end() || (key == b.end() && (key >> 32) == (b.key >> 32)));
    });
    if (it == list.end())
    {
        auto at = std::find_if(list.begin(), list.end(), [&](const Block& b) { return b.key > key; });
        if (spare.empty())
            spare.emplace_back();
        list.splice(at, spare, spare.begin());
        it = std::prev(at);
        it->key = key;
        it->bytes.clear();
    }
    const std::size_t offset = std::size_t(key - it->key);
    if (it->bytes.size() < offset + count)
        it->bytes.resize(offset + count);
    std::copy(bytes, bytes + count, it->bytes.begin() + std::ptrdiff_t(offset));
    // Later blocks that this one now reaches or touches join it; their bytes beyond its end are kept.
    for (auto next = std::next(it); next != list.end() && (next->key >> 32) == 0 && next->key <= it->end();
         next = std::next(it))
    {
        if (next->end() > it->end())
        {
            const std::size_t keep = std::size_t(it->end() - next->key);
            it->bytes.insert(it->bytes.end(), next->bytes.begin() + std::ptrdiff_t(keep), next->bytes.end());
        }
        spare.splice(spare.end(), list, next);
    }
}

void WriteStore::add(const EcuDataRef& range, const std::uint8_t* bytes)
{
    if (range.size == 0)
        return;
    BlockList& target = m_batches.empty() ? m_pending : m_batches.back();
    merge(target, m_spare, keyOf(range), bytes, range.size);
    m_total = totalBytes();
    m_done = 0;
    if (!m_coalescing)
        closeBatch();
}

void WriteStore::flush()
{
    closeBatch();
}

void WriteStore::closeBatch()
{
    if ((m_pending.empty() && m_inFlight.empty()) || (!m_batches.empty() && m_batches.back().empty()))
        return;
    m_batches.emplace_back();
}

std::uint64_t WriteStore::totalBytes() const
{
    std::uint64_t n = bytesIn(m_pending) + bytesIn(m_inFlight);
    for (const BlockList& batch : m_batches)
        n += bytesIn(batch);
    return n;
}

bool WriteStore::isPending(const EcuDataRef& range) const
{
    if (range.addressExtension != 0)
        return false;
    const std::uint64_t s = range.address;
    const std::uint64_t e = s + range.size;
    const auto touches = [&](const BlockList& list) {
        return std::any_of(list.begin(), list.end(), [&](const Block& b) { return s <= b.end() && e > b.key; });
    };
    if (touches(m_inFlight) || touches(m_pending))
        return true;
    return std::any_of(m_batches.begin(), m_batches.end(), touches);
}

bool WriteStore::isEmpty() const
{
    return m_pending.empty() && m_inFlight.empty() && m_batches.empty();
}

std::optional<WriteStore::Sendable> WriteStore::firstSendable() const
{
    for (const Block& p : m_pending)
    {
        std::uint64_t end = p.end();
        bool blocked = false;
        for (const Block& f : m_inFlight)
        {
            if (!overlaps(p.key, end, f))
                continue;
            if (f.key <= p.key)
            {
                blocked = true;
                break;
            }
            end = std::min(end, f.key);
        }
        if (!blocked && end > p.key)
            return Sendable{p.key, std::uint32_t(end - p.key)};
    }
    return std::nullopt;
}

std::vector<std::uint8_t> WriteStore::takeForSending(std::uint64_t key, std::uint32_t length)
{
    auto it = std::find_if(m_pending.begin(), m_pending.end(), [&](const Block& b) { return b.key == key; });
    if (it == m_pending.end() || length == 0)
        return {};
    length = std::min<std::uint32_t>(length, std::uint32_t(it->bytes.size()));
    std::vector<std::uint8_t> sent(it->bytes.begin(), it->bytes.begin() + length);
    if (m_spare.empty())
        m_spare.emplace_back();
    auto at = std::find_if(m_inFlight.begin(), m_inFlight.end(), [&](const Block& b) { return b.key > key; });
    m_inFlight.splice(at, m_spare, m_spare.begin());
    Block& flight = *std::prev(at);
    flight.key = key;
    flight.bytes = sent;
    if (length == it->bytes.size())
        m_spare.splice(m_spare.end(), m_pending, it);
    else
    {
        it->bytes.erase(it->bytes.begin(), it->bytes.begin() + length);
        it->key += length;
    }
    return sent;
}

void WriteStore::retire(std::uint32_t address, std::uint32_t length, bool acknowledged)
{
    auto it = std::find_if(m_inFlight.begin(), m_inFlight.end(), [&](const Block& b) {
        return std::uint32_t(b.key) == address && b.bytes.size() == length;
    });
    if (it == m_inFlight.end())
        it = std::find_if(m_inFlight.begin(), m_inFlight.end(),
                          [&](const Block& b) { return address >= std::uint32_t(b.key) && address < b.end(); });
    if (it != m_inFlight.end())
        m_spare.splice(m_spare.end(), m_inFlight, it);
    if (acknowledged)
    {
        m_done += length;
        m_progress = m_total ? double(m_done) / double(m_total) : 1.0;
    }
    promote();
}

void WriteStore::promote()
{
    if (!m_pending.empty() || !m_inFlight.empty() || m_batches.empty())
        return;
    m_pending.swap(m_batches.front());
    m_batches.pop_front();
}

} // namespace orvocom
