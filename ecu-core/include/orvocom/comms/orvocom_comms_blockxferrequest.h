#pragma once
// The native engine's request for every bulk transfer the ECU runs as a block protocol:
// firmware programming, code, log and engine-history transfers, and ECU file reads, writes and
// erases. It picks the transfer type, opens the local file, reports the start and end texts and
// hands everything else to the block transfer handler made for the type.

#include <cstdint>
#include <memory>

#include "orvo/orvo_string.h"
#include "orvocom/comms/orvocom_comms_blockxferhandler.h"
#include "orvocom/comms/orvocom_comms_orvocommsrequest.h"

namespace orvocom::comms {

class XferStream;

class BlockXferRequest : public OrvoCommsRequest, public BlockXferOwner
{
public:
    BlockXferRequest(OrvoComms& engine, const orvo::String& path, int operation, int option, int fileKind);
    /// An ECU file read of the window [offset, offset + length); both 0 read the whole file.
    BlockXferRequest(OrvoComms& engine, const orvo::String& path, std::uint64_t offset, std::uint64_t length,
                     int option, int fileKind);
    /// A transfer to or from the given stream (owned), of any transfer type.
    BlockXferRequest(OrvoComms& engine, std::unique_ptr<XferStream> stream, std::uint16_t typeCode, int option,
                     int fileKind);
    ~BlockXferRequest() override;

    /// The transfer type of an operation number; 0 outside 0 to 12.
    static std::uint16_t typeForOperation(int operation);
    /// "Logger Setup", ...; "type %0" for kinds without a name.
    static orvo::String fileKindName(int fileKind);

    void cancel() override;
    bool buildPacket(Operation& packet) override;
    void onReply(Operation& packet, bool& resend) override;
    bool hasWork() override;
    bool wantsExclusive() override { return true; }
    bool buildStreamPacket(Operation& packet) override;
    void onSent(Operation& packet, bool& retry, bool& discardRest) override;
    bool hasStreamWork() override;
    bool suspendsKeepAlive(bool onEngineThread) override;
    int exchange(Operation& packet) override;
    int classCode() override { return m_operation == 1 ? 1 : 0; }
    void finish(EcuError code) override;

    std::uint16_t typeCode() const { return m_typeCode; }
    XferStream* stream() const { return m_stream.get(); }

private:
    bool setUp();
    orvo::String endText(EcuError code) const;

    // BlockXferOwner
    void xferFinish(EcuError code) override { finish(code); }
    void xferMessage(const orvo::String& text, CommsMsgLevel level) override { report(text, level); }
    void xferProgress(double fraction) override { progress(fraction); }
    bool xferFinished() override { return isFinished(); }

    int m_operation = -1;
    orvo::String m_path;
    std::unique_ptr<XferStream> m_stream;
    std::uint16_t m_typeCode = 0;
    std::uint16_t m_givenType = 0;
    int m_fileKind = -1;
    int m_option = 0;
    std::uint64_t m_offset = 0;
    std::uint64_t m_length = 0;
    std::unique_ptr<BlockXferHandlerBase> m_handler;
    bool m_failed = false;
    bool m_replied = false;
};

} // namespace orvocom::comms
