#pragma once
// The engine side of XCP calibration writes (GUI thread): takes pending ranges out of the
// engine's write store, at most three in flight, and retires each when its result comes back.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>

#include "orvo/orvocom_ecudataref.h"
#include "orvocom/orvocom_ecuerror.h"
#include "orvocom/xcp/orvocom_xcprecords.h"

namespace orvocom {

class WriteStore;

class XcpWriteCache
{
public:
    static constexpr std::size_t kMaxInFlight = 3;
    /// Called after each result has been handed to the store.
    using Finished = std::function<void(const EcuDataRef& range, EcuError code)>;

    XcpWriteCache(WriteStore& store, Finished finished);

    /// False when three writes are in flight or nothing is pending.
    bool pull(XcpWrite& out);
    std::size_t inFlight() const { return m_inFlight.size(); }
    /// Forgets the writes in flight (the link went away); they count as not written.
    void reset();

private:
    void completed(std::uint64_t sequence, EcuError code);

    struct InFlight
    {
        std::uint64_t sequence;
        EcuDataRef range;
    };

    WriteStore& m_store;
    Finished m_finished;
    std::uint64_t m_sequence = 0;
    std::list<InFlight> m_inFlight;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace orvocom
