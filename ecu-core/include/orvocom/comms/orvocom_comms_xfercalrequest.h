#pragma once
// Reads, writes or clears a whole calibration: through the block protocol when the ECU
// announces calibration block transfers, else range by range with plain reads and writes.

#include <cstdint>
#include <memory>

#include "orvocom/comms/orvocom_comms_blockxferhandler.h"
#include "orvocom/comms/orvocom_comms_calxferstream.h"
#include "orvocom/comms/orvocom_comms_orvocommsrequest.h"

namespace orvocom {
class ICalibration;
}

namespace orvocom::comms {

class XferCalRequest : public OrvoCommsRequest, public BlockXferOwner
{
public:
    enum Mode : int
    {
        Write = 0,
        Read = 1,
        Clear = 2,
        ClearWithFlag = 3,
    };

    XferCalRequest(OrvoComms& engine, ICalibration* calibration, int mode);
    ~XferCalRequest() override;

    /// Identity byte 20 announces calibration block transfers.
    static bool blockMode(const std::uint8_t* header);

    void cancel() override;
    bool buildPacket(Operation& packet) override;
    void onReply(Operation& packet, bool& resend) override;
    bool hasWork() override;
    bool wantsExclusive() override { return true; }
    bool buildStreamPacket(Operation& packet) override;
    void onSent(Operation& packet, bool& retry, bool& discardRest) override;
    bool hasStreamWork() override;
    bool suspendsKeepAlive(bool onEngineThread) override;
    int classCode() override { return 0; }
    void finish(EcuError code) override;

    bool usesBlocks() const { return m_blocks; }

private:
    bool toEcu() const { return m_mode != Read; }
    void xferFinish(EcuError code) override { finish(code); }
    void xferMessage(const orvo::String& text, CommsMsgLevel level) override { report(text, level); }
    void xferProgress(double fraction) override { progress(fraction); }
    bool xferFinished() override { return isFinished(); }

    CalXferStream m_stream;
    int m_outstanding = 0;
    std::uint64_t m_done = 0;
    std::uint64_t m_total = 0;
    int m_mode;
    bool m_blocks;
    bool m_started = false;
    std::uint32_t m_offset = 0;
    std::unique_ptr<BlockXferHandler> m_handler;
};

} // namespace orvocom::comms
