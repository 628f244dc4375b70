#pragma once
// Reads the EPK text at its address and compares it with the one the description expects, so
// that no calibration work is done against software the description does not fit.

#include <cstdint>
#include <string>

#include "orvocom/xcp/orvocom_xcpmemorytransfer.h"
#include "orvocom/xcp/orvocom_xcprequest.h"

namespace orvocom {

class XcpRequestVerifyEPK : public XcpRequest
{
public:
    static constexpr EcuError kMismatch = 51;

    XcpRequestVerifyEPK(XcpSession& session, std::uint64_t id, std::uint32_t address, std::string expected);

    bool issue() override;
    void onResponse(XcpPacketSlot& slot) override;

private:
    XcpMemoryTransfer m_transfer;
    std::uint32_t m_address;
    std::string m_expected;
    std::uint32_t m_retries = 3;
};

} // namespace orvocom
