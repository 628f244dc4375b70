#pragma once
// Block transfers through the port's own file streams, for ports that move ECU files
// themselves: the handler performs each step in an exchange packet on the engine thread.

#include <atomic>
#include <cstdint>
#include <vector>

#include "orvo/orvo_rcobject.h"
#include "orvocom/comms/orvocom_comms_blockxferhandler.h"
#include "orvocom/orvocom_smallbuffer.h"

namespace orvocom::comms {

class PortCustomFileIStream;
class PortCustomFileOStream;

class BlockXferCustomOut : public BlockXferHandlerBase
{
public:
    BlockXferCustomOut(std::uint16_t type, int fileKind, XferStream* stream, OrvoComms& engine);
    ~BlockXferCustomOut() override;

    void cancel() override { m_state.store(3); }
    bool buildPacket(Operation&, OrvoComms&, BlockXferOwner&) override { return false; }
    void onReply(Operation& packet, OrvoComms& engine, bool& resend, BlockXferOwner& owner) override;
    bool buildStreamPacket(Operation& packet, OrvoComms& engine) override;
    void threadNotify(Operation& packet, OrvoComms& engine, bool& resend, bool& discardRest) override;
    bool hasStreamWork(OrvoComms&) override { return m_state.load() != 4; }
    bool suspendsKeepAlive(OrvoComms&) override { return false; }
    int exchange(Operation& packet, OrvoComms& engine) override;
    bool hasWork() override { return m_state.load() != 4; }

private:
    XferStream* m_stream;
    orvo::RCPtr<PortCustomFileOStream> m_file;
    std::atomic<int> m_state{0};
    int m_fileKind;
    bool m_opened = false;
    std::atomic<bool> m_inFlight{false};
    std::uint64_t m_totalSize = 0;
    std::uint64_t m_bytesSent = 0;
    std::atomic<std::uint64_t> m_position{0};
    std::uint32_t m_chunkSize = 0;
    SmallBuffer m_chunk;
    EcuError m_finalCode = 0x1000000;
};

class BlockXferCustomIn : public BlockXferHandlerBase
{
public:
    /// A length of 0 reads the whole file.
    BlockXferCustomIn(std::uint16_t type, int fileKind, XferStream* stream, OrvoComms& engine, std::uint64_t offset,
                      std::uint64_t length, int option = 0);
    ~BlockXferCustomIn() override;

    void cancel() override { m_state.store(4); }
    bool buildPacket(Operation&, OrvoComms&, BlockXferOwner&) override { return false; }
    void onReply(Operation& packet, OrvoComms& engine, bool& resend, BlockXferOwner& owner) override;
    bool buildStreamPacket(Operation& packet, OrvoComms& engine) override;
    void threadNotify(Operation& packet, OrvoComms& engine, bool& resend, bool& discardRest) override;
    bool hasStreamWork(OrvoComms&) override { return m_state.load() != 5; }
    bool suspendsKeepAlive(OrvoComms&) override { return false; }
    int exchange(Operation& packet, OrvoComms& engine) override;
    bool hasWork() override { return m_state.load() != 5; }

private:
    XferStream* m_stream;
    orvo::RCPtr<PortCustomFileIStream> m_file;
    std::atomic<int> m_state{0};
    int m_fileKind;
    bool m_opened = false;
    std::atomic<bool> m_inFlight{false};
    bool m_eraseAfter;
    std::atomic<std::uint64_t> m_totalSize{0};
    std::uint64_t m_bytesReceived = 0;
    std::atomic<std::uint64_t> m_position{0};
    std::uint16_t m_type;
    std::uint64_t m_offset;
    std::uint64_t m_length;
};

} // namespace orvocom::comms
