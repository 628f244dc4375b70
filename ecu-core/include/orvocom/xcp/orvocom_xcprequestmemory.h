#pragma once
// Read and write of one memory range, with whole-range retries; each posts a memory result.

#include <cstdint>
#include <vector>

#include "orvo/orvocom_ecudataref.h"
#include "orvocom/xcp/orvocom_xcpmemorytransfer.h"
#include "orvocom/xcp/orvocom_xcprequest.h"

namespace orvocom {

class XcpRequestRead : public XcpRequest
{
public:
    XcpRequestRead(XcpSession& session, std::uint64_t id, const EcuDataRef& range, int retries,
                   std::uint16_t second = 0);

    bool issue() override;
    void onResponse(XcpPacketSlot& slot) override;

private:
    EcuDataRef m_range;
    int m_retries;
    std::uint16_t m_second;
    XcpMemoryTransfer m_transfer;
};

class XcpRequestWrite : public XcpRequest
{
public:
    XcpRequestWrite(XcpSession& session, std::uint64_t id, const EcuDataRef& range, std::vector<std::uint8_t> bytes,
                    int retries, std::uint16_t second = 0);

    bool issue() override;
    void onResponse(XcpPacketSlot& slot) override;

private:
    EcuDataRef m_range;
    std::vector<std::uint8_t> m_bytes;
    int m_retries;
    std::uint16_t m_second;
    XcpMemoryTransfer m_transfer;
};

} // namespace orvocom
