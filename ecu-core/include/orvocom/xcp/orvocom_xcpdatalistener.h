#pragma once
// Reads the listened memory ranges over and over while the link is idle, each at base period x
// 2^rate exponent, and reports every range read. Ranges the ECU refuses are never read again.

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "orvo/orvocom_ecudataref.h"
#include "orvocom/xcp/orvocom_xcpmemorytransfer.h"
#include "orvocom/xcp/orvocom_xcprequest.h"

namespace orvocom {

struct XcpListenRange
{
    EcuDataRef range;
    std::uint32_t rateExponent = 0;
};

class XcpDataListener : public XcpRequest
{
public:
    XcpDataListener(XcpSession& session, std::uint64_t id, double basePeriod = 10.0);

    bool issue() override { return poll(); }
    void onResponse(XcpPacketSlot& slot) override;

    bool poll();
    void setRanges(std::vector<XcpListenRange> ranges);
    void setBasePeriod(double ms);
    const std::vector<XcpListenRange>& ranges() const { return m_ranges; }
    bool isSuppressed(const EcuDataRef& range) const;

    static std::uint64_t keyOf(const EcuDataRef& range)
    {
        return std::uint64_t(range.address) | (std::uint64_t(range.addressExtension) << 16 << 32);
    }
    /// Wrap-around compare of the 32-bit millisecond clock.
    static bool isDue(std::uint32_t now, std::uint32_t due) { return std::uint32_t(now - due) <= 0x7ffffffeu; }

private:
    std::uint32_t periodOf(const XcpListenRange& r) const;

    XcpMemoryTransfer m_transfer;
    std::vector<XcpListenRange> m_ranges;
    std::unordered_map<std::uint64_t, std::uint32_t> m_due;
    std::unordered_set<std::uint64_t> m_keys;
    std::uint32_t m_cursor = 0;
    EcuDataRef m_current;
    double m_basePeriod;
    std::vector<EcuDataRef> m_suppressed;
};

} // namespace orvocom
