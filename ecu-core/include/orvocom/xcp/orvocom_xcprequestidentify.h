#pragma once
// Reads the ECU's identification with GET_ID types 0, 1, 2, 3, 5, 6 and 7 (connecting first when
// the link is down) and hands the named texts to the session as identity values.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orvocom/xcp/orvocom_xcpmemorytransfer.h"
#include "orvocom/xcp/orvocom_xcprecords.h"
#include "orvocom/xcp/orvocom_xcprequest.h"

namespace orvocom {

class XcpRequestConnect;

class XcpRequestIdentify : public XcpRequest
{
public:
    static constexpr std::uint32_t kSizeLimit = 255;

    XcpRequestIdentify(XcpSession& session, std::uint64_t id);
    ~XcpRequestIdentify() override;

    bool issue() override;
    void onResponse(XcpPacketSlot& slot) override;

private:
    void restart();
    void nextType();
    void finish();
    bool sendGetId();
    std::uint8_t type() const;

    std::unique_ptr<XcpRequestConnect> m_connect;
    bool m_needConnect = false;
    std::size_t m_typeIndex = 0;
    int m_errors = 0;
    int m_attempts = 0;
    bool m_waiting = false;
    bool m_uploading = false;
    std::vector<std::uint8_t> m_buffer;
    XcpIdentityValues m_values;
    bool m_notSupported = false;
    XcpMemoryTransfer m_transfer;
    XcpRequest* m_mta = nullptr;
};

} // namespace orvocom
