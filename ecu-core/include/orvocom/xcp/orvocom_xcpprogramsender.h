#pragma once
// Writes one image into the ECU's flash with PROGRAM, PROGRAM_NEXT (master blocks) and
// PROGRAM_MAX once PROGRAM_START has opened the programming session; the programming twin of
// the download side of the memory transfer. Worker thread only.

#include <cstdint>
#include <vector>

#include "orvo/orvocom_ecudataref.h"
#include "orvocom/orvocom_ecuerror.h"

namespace orvocom {

class XcpRequest;
class XcpSession;
struct XcpPacketSlot;

class XcpProgramSender
{
public:
    enum State : std::uint32_t
    {
        Idle = 0,
        Running = 1,
        TransientError = 2,
        Failed = 3,
        Done = 4,
        DoneTransient = 5,
        DoneFailed = 6,
    };

    explicit XcpProgramSender(XcpSession& session) : m_session(session) {}
    XcpProgramSender(const XcpProgramSender&) = delete;
    XcpProgramSender& operator=(const XcpProgramSender&) = delete;

    /// SET_MTA to the range, then the data; false (nothing sent) when the MTA is taken.
    bool XcpProgram(const EcuDataRef& range, std::vector<std::uint8_t> data, XcpRequest& request);
    /// From the ECU's current MTA, without SET_MTA (functional access).
    bool startAtMta(std::vector<std::uint8_t> data, XcpRequest& request);
    void reset(XcpRequest& request);
    bool queueNext(XcpRequest& request);
    /// False when the slot is not the sender's (nothing outstanding).
    bool onProgramResponse(XcpPacketSlot& slot, XcpRequest& request);

    // From the PROGRAM_START answer.
    void setMasterBlockMode(bool on) { m_masterBlock = on; }
    void setMaxCto(std::uint8_t maxCto) { m_maxCto = maxCto; }
    void setMaxBs(std::uint8_t maxBs) { m_maxBs = maxBs; }
    void setMinSt(std::uint8_t minSt) { m_minSt = minSt; }

    std::uint32_t state() const { return m_state; }
    std::uint32_t offset() const { return m_offset; }
    std::size_t dataLength() const { return m_data.size(); }
    std::uint16_t outstanding() const { return m_outstanding; }
    /// The completion of the answer that ended the programming (0 when it was positive).
    EcuError failure() const { return m_failure; }

private:
    std::uint32_t remaining() const;
    std::uint32_t programBytes() const;
    std::uint32_t programMaxBytes() const;
    XcpPacketSlot* slot(XcpRequest& request);
    bool queueProgram(XcpRequest& request);
    bool queueProgramMax(XcpRequest& request);
    bool queueMasterBlock(XcpRequest& request);
    void fill(XcpRequest& request);

    XcpSession& m_session;
    std::uint8_t m_ag = 0;
    std::uint8_t m_maxCto = 0;
    std::uint16_t m_outstanding = 0;
    std::uint32_t m_offset = 0;
    std::uint32_t m_blockOffset = 0;
    bool m_blockInProgress = false;
    std::uint32_t m_state = Idle;
    std::vector<std::uint8_t> m_data;
    XcpRequest* m_mta = nullptr;
    bool m_masterBlock = false;
    std::uint8_t m_maxBs = 1;
    std::uint8_t m_minSt = 0;
    EcuError m_failure = 0;
};

} // namespace orvocom
