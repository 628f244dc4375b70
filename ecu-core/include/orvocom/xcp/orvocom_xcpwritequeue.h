#pragma once
// Writes calibration changes to the ECU strictly one after another, in the order they came; each
// write's result goes back through its completion callback.

#include <list>

#include "orvocom/xcp/orvocom_xcpmemorytransfer.h"
#include "orvocom/xcp/orvocom_xcprecords.h"
#include "orvocom/xcp/orvocom_xcprequest.h"

namespace orvocom {

class XcpWriteQueue : public XcpRequest
{
public:
    XcpWriteQueue(XcpSession& session, std::uint64_t id);

    bool issue() override { return service(); }
    void onResponse(XcpPacketSlot& slot) override;

    void add(XcpWrite write);
    bool service();
    /// Drops every write without reporting it (before programming).
    void discard();
    std::size_t queuedCount() const { return m_queued.size(); }
    bool inFlight() const { return !m_inFlight.empty(); }

private:
    XcpMemoryTransfer m_transfer;
    std::list<XcpWrite> m_queued;
    std::list<XcpWrite> m_inFlight;
    std::list<XcpWrite> m_free;
};

} // namespace orvocom
