#include "orvocom/xcp/orvocom_xcpwritecache.h"

#include <memory>

#include "orvocom/orvocom_writestore.h"

namespace orvocom {

XcpWriteCache::XcpWriteCache(WriteStore& store, Finished finished) : m_store(store), m_finished(std::move(finished)) {}

bool XcpWriteCache::pull(XcpWrite& out)
{
    if (m_inFlight.size() >= kMaxInFlight)
        return false;
    const auto sendable = m_store.firstSendable();
    if (!sendable)
        return false;
    out.bytes = m_store.takeForSending(sendable->key, sendable->length);
    out.range = EcuDataRef{std::uint32_t(sendable->key), std::uint32_t(out.bytes.size()),
                           std::uint16_t(sendable->key >> 48)};
    const std::uint64_t sequence = ++m_sequence;
    std::weak_ptr<bool> alive = m_alive;
    out.completion = [this, alive, sequence](EcuError code) {
        if (alive.lock())
            completed(sequence, code);
    };
    m_inFlight.push_back({sequence, out.range});
    return true;
}

void XcpWriteCache::completed(std::uint64_t sequence, EcuError code)
{
    for (auto it = m_inFlight.begin(); it != m_inFlight.end(); ++it)
    {
        if (it->sequence != sequence)
            continue;
        const EcuDataRef range = it->range;
        m_inFlight.erase(it);
        m_store.retire(range.address, range.size, code == 0);
        if (code == 0)
        {
            const std::uint8_t* echoed = nullptr;
            m_store.written.emit(range, echoed);
        }
        if (m_finished)
            m_finished(range, code);
        return;
    }
}

void XcpWriteCache::reset()
{
    for (const InFlight& w : m_inFlight)
        m_store.retire(w.range.address, w.range.size, false);
    m_inFlight.clear();
    m_alive = std::make_shared<bool>(true);
}

} // namespace orvocom
