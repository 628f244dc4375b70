#pragma once
// Reads or writes every region of a calibration transfer in chunks (255 bytes read, 256 written),
// retrying a failed chunk; the transfer and its callback go back with the completion.

#include <cstdint>
#include <memory>
#include <vector>

#include "orvocom/xcp/orvocom_calibrationtransfer.h"
#include "orvocom/xcp/orvocom_xcpmemorytransfer.h"
#include "orvocom/xcp/orvocom_xcprequest.h"

namespace orvocom {

class XcpRequestCalibrationBase : public XcpRequest
{
public:
    XcpRequestCalibrationBase(XcpSession& session, std::uint64_t id, std::shared_ptr<CalibrationTransfer> transfer,
                              CalibrationTransfer::Completion completion, std::uint32_t chunk);
    void fillCompletion(XcpNotification& notification) override;

protected:
    /// The next chunk {region address + offset, length, extension}; false when all are done.
    bool nextChunk(EcuDataRef& chunk);
    void chunkDone();

    std::shared_ptr<CalibrationTransfer> m_transfer;
    CalibrationTransfer::Completion m_completion;
    XcpMemoryTransfer m_memory;
    std::size_t m_region = 0;
    std::uint32_t m_offset = 0;
    std::uint32_t m_chunkLength = 0;
    std::uint32_t m_chunk;
    bool m_running = false;
};

class XcpRequestReadCal : public XcpRequestCalibrationBase
{
public:
    XcpRequestReadCal(XcpSession& session, std::uint64_t id, std::shared_ptr<CalibrationTransfer> transfer,
                      CalibrationTransfer::Completion completion);
    bool issue() override;
    void onResponse(XcpPacketSlot& slot) override;
};

class XcpRequestWriteCal : public XcpRequestCalibrationBase
{
public:
    XcpRequestWriteCal(XcpSession& session, std::uint64_t id, std::shared_ptr<CalibrationTransfer> transfer);
    bool issue() override;
    void onResponse(XcpPacketSlot& slot) override;
};

} // namespace orvocom
