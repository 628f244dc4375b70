#pragma once
// The records passed between the XCP engine (owner thread) and its worker: the CONNECT values,
// the ECU status, memory results, and the command and notification records of the two queues.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "orvo/orvocom_ecudataref.h"
#include "orvocom/orvocom_ecuerror.h"

namespace orvocom {

class XcpRequest;
struct XcpSettings;

struct XcpConnectionInfo
{
    std::uint8_t resource = 0;
    std::uint8_t commModeBasic = 0;
    std::uint16_t maxDto = 0;
    std::uint8_t maxCto = 0;
    std::uint8_t protocolVersion = 0;
    std::uint8_t transportVersion = 0;
    std::uint8_t commModeOptional = 0;
    std::uint8_t maxBs = 0;
    std::uint8_t minSt = 0;
    std::uint8_t queueSize = 0;
    std::uint8_t driverVersion = 0;
    std::uint16_t carried = 0xFFFF;

    /// COMM_MODE_BASIC bit 0: Motorola byte order.
    bool bigEndian() const { return (commModeBasic & 0x01) != 0; }
    /// Address granularity in bytes.
    unsigned ag() const { return 1u << ((commModeBasic >> 1) & 3); }
    bool slaveBlockMode() const { return (commModeBasic & 0x40) != 0; }
};

struct XcpStatus
{
    std::uint8_t sessionStatus = 0;
    std::uint8_t protectionStatus = 0;
    std::uint8_t following = 0;
    std::uint16_t configurationId = 0;
    friend bool operator==(const XcpStatus&, const XcpStatus&) = default;
};

struct XcpMemoryResult
{
    /// 2 read, 3 write.
    std::uint16_t access = 0;
    std::uint32_t reserved = 0;
    EcuDataRef range;
    std::vector<std::uint8_t> bytes;
    EcuError error = 0;
};

using XcpIdentityValues = std::vector<std::pair<std::string, std::string>>;

/// One write of the write cache; the callback gets the result on the owner thread.
struct XcpWrite
{
    EcuDataRef range;
    std::vector<std::uint8_t> bytes;
    std::function<void(EcuError)> completion;
};

struct XcpNotification
{
    enum Kind
    {
        None = 0,
        Message = 1,
        Error = 2,
        Completion = 3,
        MemoryResult = 4,
        Identity = 6,
        Progress = 7,
        Connection = 8,
        RefreshListeners = 9,
        ListenerData = 10,
        Status = 11,
        LinkState = 12,
        RequestCode = 13,
    };

    int kind = None;
    std::uint64_t id = 0;
    EcuError code = 0;
    int level = 0;
    std::string text;
    /// Run on the owner thread with the completion code.
    std::function<void(EcuError)> completion;
    std::shared_ptr<XcpMemoryResult> memory;
    XcpIdentityValues identity;
    double progress = 0;
    XcpConnectionInfo connection;
    EcuDataRef range;
    std::vector<std::uint8_t> bytes;
    std::uint64_t time = 0;
    XcpStatus status;
    std::uint32_t linkState = 0;
    bool errorFlag = false;
    bool stateChange = false;
};

struct XcpCommand
{
    enum Kind
    {
        None = 0,
        Write = 1,
        Request = 2,
        Cancel = 3,
        ListenerRanges = 4,
        Settings = 5,
        ListenerPeriod = 6,
    };

    XcpCommand();
    XcpCommand(XcpCommand&&) noexcept;
    XcpCommand& operator=(XcpCommand&&) noexcept;
    ~XcpCommand();

    int kind = None;
    XcpWrite write;
    std::unique_ptr<XcpRequest> request;
    std::uint64_t id = 0;
    std::vector<EcuDataRef> ranges;
    /// Rate exponent of each range (missing: 0).
    std::vector<std::uint32_t> exponents;
    std::unique_ptr<XcpSettings> settings;
    double period = 0;
};

} // namespace orvocom
