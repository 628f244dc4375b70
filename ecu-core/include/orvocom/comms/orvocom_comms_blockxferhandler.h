#pragma once
// The drivers of block transfers. A block transfer request or a calibration transfer forwards
// its request operations to one handler chosen for the transfer type; the classic handler
// speaks the ECU's numbered-block protocol: ping, begin, prepare, blocks with checksums, end.
// Packets are built and answered on the GUI thread, block packets built and inspected on the
// engine thread: the state is atomic and everything else sits under the handler's lock.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_string.h"
#include "orvocom/orvocom_commsmsglevel.h"
#include "orvocom/orvocom_ecuerror.h"

namespace orvocom {
class Operation;
}

namespace orvocom::comms {

class OrvoComms;
class XferStream;

/// What a handler needs of the request that owns it (GUI thread).
class BlockXferOwner
{
public:
    virtual ~BlockXferOwner();
    virtual void xferFinish(EcuError code) = 0;
    virtual void xferMessage(const orvo::String& text, CommsMsgLevel level) = 0;
    virtual void xferProgress(double fraction) = 0;
    virtual bool xferFinished() = 0;
};

class BlockXferHandlerBase
{
public:
    BlockXferHandlerBase() = default;
    BlockXferHandlerBase(const BlockXferHandlerBase&) = delete;
    BlockXferHandlerBase& operator=(const BlockXferHandlerBase&) = delete;
    virtual ~BlockXferHandlerBase();

    virtual void cancel() = 0;
    virtual bool buildPacket(Operation& packet, OrvoComms& engine, BlockXferOwner& owner) = 0;
    virtual void onReply(Operation& packet, OrvoComms& engine, bool& resend, BlockXferOwner& owner) = 0;
    // Engine thread.
    virtual bool buildStreamPacket(Operation& packet, OrvoComms& engine) = 0;
    virtual void threadNotify(Operation& packet, OrvoComms& engine, bool& resend, bool& discardRest) = 0;
    virtual bool hasStreamWork(OrvoComms& engine) = 0;
    virtual bool suspendsKeepAlive(OrvoComms& engine) = 0;
    virtual int exchange(Operation& packet, OrvoComms& engine) = 0;
    virtual bool hasWork() = 0;
};

class BlockXferHandler : public BlockXferHandlerBase, public orvo::GuardedObject
{
public:
    enum State : int
    {
        Ping = 1,
        Begin = 2,
        Prepare = 3,
        Blocks = 4,
        BlocksDone = 5,
        Abort = 6,
        End = 7,
        CommitAbort = 8,
        CommitEnd = 9,
        Done = 10,
    };
    static constexpr int kPings = 5;
    static constexpr int kCorruptRetryLimit = 16;
    /// Begin packets sent again before the transfer is given up, as for the other commands.
    static constexpr int kBeginResends = 16;
    /// Sends of one block after which it is given up and the transfer aborted.
    static constexpr int kBlockResends = 64;

    /// `option` bit 0 on a log download: the ECU erases the log after the transfer.
    BlockXferHandler(std::uint16_t type, int option, XferStream* stream, OrvoComms& engine);
    ~BlockXferHandler() override;

    /// Types 6 and 7 send the stream to the ECU.
    static bool isUpload(std::uint16_t type) { return type == 6 || type == 7; }
    /// The block size the ECU header and the port ask for; 0 when the header's code is invalid.
    static std::uint32_t blockSizeFor(std::uint16_t type, bool smallBlocks, const std::uint8_t* header);
    /// 3 when the ECU header announces the CRC check, else 2.
    static std::uint8_t checksumKindFor(const std::uint8_t* header);

    void cancel() override;
    bool buildPacket(Operation& packet, OrvoComms& engine, BlockXferOwner& owner) override;
    void onReply(Operation& packet, OrvoComms& engine, bool& resend, BlockXferOwner& owner) override;
    bool buildStreamPacket(Operation& packet, OrvoComms& engine) override;
    void threadNotify(Operation& packet, OrvoComms& engine, bool& resend, bool& discardRest) override;
    bool hasStreamWork(OrvoComms&) override { return m_state.load() == Blocks; }
    bool suspendsKeepAlive(OrvoComms&) override;
    int exchange(Operation&, OrvoComms&) override { return 16; }
    bool hasWork() override { return m_state.load() != Done; }

    /// A calibration read asks for its blocks in windows when the port allows it.
    void setWindowed(bool on, int window);

    int state() const { return m_state.load(); }
    std::uint32_t blockSize() const { return m_blockSize; }
    int blockCount() const { return m_blockCount; }
    bool windowed() const { return m_windowed; }

private:
    struct Outcome;
    void apply(Outcome& outcome, OrvoComms& engine, BlockXferOwner& owner);
    void toEndState();
    bool isDownload() const { return !isUpload(m_type); }
    void askUser(OrvoComms& engine);

    std::atomic<int> m_state{Ping};
    std::uint16_t m_type;
    std::uint8_t m_checksumKind = 2;
    bool m_commandInFlight = false;
    bool m_streamPacketInFlight = false;
    XferStream* m_stream;
    std::uint32_t m_blockSize = 0;
    int m_nextBlock = 0;
    int m_blockCount = 0;
    bool m_endsWithoutErase = true;
    bool m_blockPhase = false;
    bool m_smallBlocks = false;
    bool m_windowed = false;
    int m_windowOutstanding = 0;
    int m_windowSize = 0;
    int m_blocksToAsk = 0;
    int m_lastBlock = -1;
    int m_lastStreamBlock = -1;
    int m_pingCount = 0;
    std::recursive_mutex m_lock;
    int m_corruptRetryLimit = kCorruptRetryLimit;
    bool m_ignoreCorruptBlocks = false;
    int m_corruptRetries = 0;
    std::atomic<bool> m_askingUser{false};
};

/// The handler for a transfer type; none for a port file upload the port does not offer.
/// orvo::InternalException for a file type without a file kind or a partial window the handler
/// cannot serve.
std::unique_ptr<BlockXferHandlerBase> createBlockXferHandler(std::uint16_t type, int option, XferStream* stream,
                                                             OrvoComms& engine, int fileKind, std::uint64_t offset,
                                                             std::uint64_t length);

} // namespace orvocom::comms
