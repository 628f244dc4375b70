#include "orvocom/comms/orvocom_comms_blockxferhandler.h"

#include <algorithm>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_messagedelegate.h"
#include "orvo/orvo_messagedelegateserver.h"
#include "orvo/orvo_stringarg.h"
#include "orvocom/comms/orvocom_comms_command.h"
#include "orvocom/comms/orvocom_comms_orvocomms.h"
#include "orvocom/comms/orvocom_comms_xferstream.h"
#include "orvocom/comms/orvocom_comms_customblockxfer.h"
#include "orvocom/orvocom_ecuerror.h"
#include "orvocom/orvocom_iecumediator.h"
#include "orvocom/orvocom_operation.h"

namespace orvocom::comms {

namespace {
constexpr EcuError kBlockXferCancelled = 0x1000000;
constexpr EcuError kVerifyFailed = 0x8000000;
constexpr EcuError kProtocolError = 25;
constexpr int kTagPing = -4, kTagBegin = -1, kTagAbort = -3, kTagEnd = -2;
constexpr std::uint8_t kAccepted = 'G', kEcuAborts = 'X', kEcuEnds = 'Z', kResendBlock = 'f';

bool hasForm(const std::uint8_t* header)
{
    return header && (header[20] & 0xF0) == 0x90;
}

bool isWindowedType(std::uint16_t type)
{
    switch (type)
    {
    case 8:
    case 9:
    case 10:
    case 27:
    case 35:
    case 37: return true;
    default: return false;
    }
}
} // namespace

BlockXferOwner::~BlockXferOwner() = default;
BlockXferHandlerBase::~BlockXferHandlerBase() = default;

/// What a step decided: a result finishes the request; texts and progress are posted after the
/// lock is let go.
struct BlockXferHandler::Outcome
{
    bool hasResult = false;
    EcuError result = 0;
    bool recheckLink = false;
    orvo::String message;
    orvo::String progressText;
    double progress = -1.0;

    void set(EcuError code)
    {
        hasResult = true;
        result = code;
    }
};

BlockXferHandler::BlockXferHandler(std::uint16_t type, int option, XferStream* stream, OrvoComms& engine)
    : m_type(type), m_stream(stream)
{
    m_checksumKind = checksumKindFor(engine.identityHeader().data());
    m_windowed = isWindowedType(type) && engine.gateway().windowedReceive();
    m_windowSize = m_windowed ? std::max(engine.gateway().receiveWindow(), 2) : 0;
    m_endsWithoutErase = !(type == 27 || type == 37 || (type == 8 && (option & 1) != 0));
}

BlockXferHandler::~BlockXferHandler() = default;

void BlockXferHandler::setWindowed(bool on, int window)
{
    std::lock_guard lock(m_lock);
    m_windowed = on;
    m_windowSize = on ? std::max(window, 2) : 0;
}

std::uint8_t BlockXferHandler::checksumKindFor(const std::uint8_t* header)
{
    return hasForm(header) && (header[20] & 0x02) ? 3 : 2;
}

std::uint32_t BlockXferHandler::blockSizeFor(std::uint16_t type, bool smallBlocks, const std::uint8_t* header)
{
    if (hasForm(header) && (header[20] & 0x04))
    {
        // The ECU names its block size in the byte before the form byte.
        switch (header[19])
        {
        case 0: return 256;
        case 1: return 128;
        case 2: return 64;
        case 3: return 512;
        default: return 0;
        }
    }
    return smallBlocks || type == 7 || type == 9 || type == 10 ? 64 : 256;
}

void BlockXferHandler::cancel()
{
    m_state.store(Abort);
}

bool BlockXferHandler::suspendsKeepAlive(OrvoComms&)
{
    std::lock_guard lock(m_lock);
    return m_blockPhase;
}

void BlockXferHandler::toEndState()
{
    m_state.store(m_windowed ? CommitEnd : End);
}

bool BlockXferHandler::buildPacket(Operation& packet, OrvoComms& engine, BlockXferOwner& owner)
{
    Outcome outcome;
    bool built = false;
    {
        std::lock_guard lock(m_lock);
        if (m_commandInFlight)
            return false;
        const int state = m_state.load();
        if (state == Begin)
            m_smallBlocks = engine.gateway().smallBlocks();
        Command& c = packet.command;
        switch (state)
        {
        case Ping:
            c = Command::identity();
            packet.needsLink = true;
            packet.tag = kTagPing;
            built = true;
            break;
        case Begin:
            if (m_blockSize == 0)
                m_blockSize = blockSizeFor(m_type, m_smallBlocks, engine.identityHeader().data());
            if (m_blockSize == 0)
            {
                outcome.message = orvo::translate("Invalid block size in ECU header");
                outcome.set(36);
                m_state.store(Done);
                break;
            }
            c = Command(EcuDataRef{0, 0, 0}, m_type, 1, false);
            if (isUpload(m_type))
            {
                const std::uint64_t size = m_stream ? m_stream->size() : 0;
                m_blockCount = int((size + m_blockSize - 1) / m_blockSize);
                c.code.size = std::uint32_t(m_blockCount);
            }
            packet.needsLink = true;
            packet.tag = kTagBegin;
            packet.timeoutMs = m_type == 7 ? 15000 : 1500;
            built = true;
            break;
        case Prepare:
            c = Command(EcuDataRef{0, 0, 0}, 11, 1, false);
            m_blockPhase = true;
            packet.needsLink = false;
            packet.timeoutMs = 5000;
            built = true;
            break;
        case Abort:
            if (!m_blockPhase)
            {
                outcome.set(kBlockXferCancelled);
                m_state.store(Done);
                break;
            }
            c = Command(EcuDataRef{0, m_blockSize, 0}, 15, 1, false);
            packet.needsLink = false;
            packet.tag = kTagAbort;
            built = true;
            break;
        case End:
            c = Command(EcuDataRef{0, m_blockSize, 0}, m_endsWithoutErase ? 15 : 16, 1, false);
            packet.needsLink = false;
            packet.tag = kTagEnd;
            built = true;
            break;
        case CommitAbort:
        case CommitEnd:
            c = Command(EcuDataRef{0, m_blockSize, 0},
                        std::uint16_t(state == CommitAbort || m_endsWithoutErase ? 19 : 20), 1, false);
            packet.needsLink = false;
            packet.tag = 0;
            built = true;
            break;
        default: break;
        }
        if (built)
            m_commandInFlight = true;
    }
    apply(outcome, engine, owner);
    return built;
}

void BlockXferHandler::onReply(Operation& packet, OrvoComms& engine, bool& resend, BlockXferOwner& owner)
{
    resend = false;
    Outcome outcome;
    {
        std::lock_guard lock(m_lock);
        const bool ok = packet.error == 0;
        const Frame& f = packet.frame;
        switch (m_state.load())
        {
        case Ping:
            if (ok)
            {
                if (++m_pingCount < kPings)
                    resend = true;
                else
                {
                    m_state.store(Begin);
                    m_commandInFlight = m_streamPacketInFlight = false;
                }
            }
            else if (packet.error != kBlockXferCancelled)
                resend = true;
            break;
        case Begin:
            if (packet.tag != kTagBegin)
                break;
            // A count must be a block count: the late answer of another request (a read's echo
            // starts with its address byte, 0xC0 and up) taken for the begin's answer is not
            // one, and the begin is sent again.
            if (ok && f.size() == 4 && isDownload() && f[0] < 0x80)
            {
                m_blockCount = int((std::uint32_t(f[0]) << 24) | (std::uint32_t(f[1]) << 16) |
                                   (std::uint32_t(f[2]) << 8) | f[3]);
                if (m_blockCount == 0)
                {
                    m_state.store(Done);
                    m_blockPhase = false;
                    outcome.message = orvo::translate("Nothing to download");
                    outcome.set(12);
                }
                else
                {
                    m_blocksToAsk = m_blockCount;
                    m_streamPacketInFlight = false;
                    if (m_type == 27)
                        toEndState();
                    else
                        m_state.store(Blocks);
                }
            }
            else if (ok && f.size() == 4)
                m_state.store(Prepare);
            else if (packet.attempts >= kBeginResends)
            {
                // An ECU that keeps refusing the begin (one left in the middle of an earlier
                // transfer answers it with its error reply) would otherwise be asked forever.
                // Nothing has been sent that needs an abort.
                m_state.store(Done);
                m_blockPhase = false;
                outcome.message = orvo::translate("The ECU did not accept the start of the transfer.");
                outcome.set(packet.error != 0 ? packet.error : kProtocolError);
            }
            else
            {
                resend = true;
                if (f.size() == 4 && f[0] == 0xFF && f[1] == 0xFF && f[2] == 0xFF && f[3] == 0xFF &&
                    (packet.error & 0x2000) == 0)
                    outcome.recheckLink = true;
            }
            break;
        case Prepare:
            if (ok)
                m_state.store(Blocks);
            else if (packet.attempts > 16)
                m_state.store(Abort);
            else
                resend = true;
            break;
        case Blocks:
        case BlocksDone:
        {
            const std::uint16_t kind = packet.command.kind;
            if (!ok || !(kind == 12 || kind == 13 || kind == 14 || kind == CommandBlockReceive))
                break;
            if (isDownload())
            {
                if (f.empty() || f.size() < packet.command.code.size)
                    break;
                if (packet.tag != m_lastBlock + 1)
                    outcome.message = orvo::String(
                                          orvo::translate("Block mismatch error.  Handling block %1, last block was %2."))
                                          .arg(packet.tag)
                                          .arg(m_lastBlock)
                                          .str();
                m_lastBlock = packet.tag;
                if (m_stream)
                    m_stream->write(f.data(), packet.command.code.size);
                outcome.progress = double(packet.tag + 1) / double(std::max(m_blockCount, 1));
                outcome.progressText =
                    orvo::String(orvo::translate("Block %1 of %2")).arg(packet.tag + 1).arg(m_blockCount).str();
                if (packet.tag == m_blockCount - 1)
                    toEndState();
                break;
            }
            const std::uint8_t answer = f.empty() ? 0 : f[0];
            if (answer == kResendBlock)
                break;
            const bool known = answer == kAccepted || answer == kEcuAborts || answer == kEcuEnds;
            if (known)
            {
                outcome.progress = double(packet.tag + 1) / double(std::max(m_blockCount, 1));
                outcome.progressText =
                    orvo::String(orvo::translate("Block %1 of %2")).arg(packet.tag + 1).arg(m_blockCount).str();
            }
            if (answer == kAccepted)
                break;
            if (m_stream)
                m_stream->close();
            m_state.store(Done);
            if (!known)
                outcome.set(kProtocolError);
            else if (answer == kEcuAborts || packet.tag < m_blockCount - 1)
                outcome.set(kBlockXferCancelled);
            else
                outcome.set(0);
            break;
        }
        case Abort:
            if (packet.tag != kTagAbort)
                break;
            if (ok || packet.attempts > 16)
            {
                m_state.store(Done);
                m_blockPhase = false;
                outcome.set(kBlockXferCancelled);
            }
            else
                resend = true;
            break;
        case End:
            if (packet.tag != kTagEnd)
                break;
            if (ok || packet.attempts > 16)
            {
                m_state.store(Done);
                m_blockPhase = false;
                outcome.set(0);
            }
            else
                resend = true;
            break;
        case CommitAbort:
            if (ok)
                m_state.store(Abort);
            else
                resend = true;
            break;
        case CommitEnd:
            if (ok)
                m_state.store(End);
            else
                resend = true;
            break;
        default: break;
        }
        if (!outcome.hasResult && !owner.xferFinished() && !resend)
        {
            m_commandInFlight = false;
            // A calibration read ends once every region is filled. A transfer without a stream
            // (the log erase) has nothing to fill and goes on through its end states.
            const int state = m_state.load();
            if (isDownload() && m_stream && !m_stream->hasMore() && (state == Blocks || state == BlocksDone))
                toEndState();
        }
    }
    apply(outcome, engine, owner);
}

void BlockXferHandler::apply(Outcome& outcome, OrvoComms& engine, BlockXferOwner& owner)
{
    if (outcome.recheckLink)
        engine.keepAlive().recheckLink();
    if (!outcome.message.empty())
        owner.xferMessage(outcome.message, CommsMsgError);
    if (!outcome.progressText.empty())
        owner.xferMessage(outcome.progressText, CommsMsgDetail);
    if (outcome.progress >= 0.0)
        owner.xferProgress(outcome.progress);
    if (!outcome.hasResult)
        return;
    if (outcome.result == 0 && m_type == 7)
        engine.resetLinkState();
    owner.xferFinish(outcome.result);
}

bool BlockXferHandler::buildStreamPacket(Operation& packet, OrvoComms&)
{
    std::lock_guard lock(m_lock);
    if (m_state.load() != Blocks || m_streamPacketInFlight)
        return false;
    m_blockPhase = true;
    Command& c = packet.command;
    bool numbered = true;
    if (isUpload(m_type))
    {
        c = Command(EcuDataRef{0, m_blockSize, 0}, CommandBlockData, m_checksumKind, false);
        if (m_stream)
            m_stream->readPadded(c.data, m_blockSize, m_type == 7 ? 0xFF : 0x00);
        else
            c.data.resize(m_blockSize);
    }
    else if (!m_windowed)
        c = Command(EcuDataRef{0, m_blockSize, 0}, 13, m_checksumKind, false);
    else if (m_blocksToAsk > 0 && m_windowOutstanding <= m_windowSize / 2)
    {
        const int n = std::min(m_windowSize / 2, m_blocksToAsk);
        m_blocksToAsk -= n;
        m_windowOutstanding += n;
        c = Command(EcuDataRef{0, 4, 0}, 17, 1, false);
        const std::uint32_t count = std::uint32_t(n);
        c.data = SmallBuffer{std::uint8_t(count >> 24), std::uint8_t(count >> 16), std::uint8_t(count >> 8),
                             std::uint8_t(count)};
        numbered = false;
    }
    else
        c = Command(EcuDataRef{0, m_blockSize, 0}, CommandBlockReceive, m_checksumKind, false);
    if (numbered)
        packet.tag = m_nextBlock++;
    packet.needsLink = false;
    packet.timeoutMs = 5000;
    m_commandInFlight = true;
    m_streamPacketInFlight = true;
    return true;
}

void BlockXferHandler::askUser(OrvoComms& engine)
{
    m_askingUser = true;
    orvo::GuardedPtr<BlockXferHandler> self(this);
    orvo::GuardedPtr<OrvoComms> owner(&engine);
    orvo::MessageDelegateServer::instance().post(orvo::makeMessageDelegate([self, owner] {
        if (!self || !owner)
            return;
        IEcuMediator* mediator = owner->mediator();
        const int answer = mediator ? mediator->requestIgnoreCorruptedLogBlocks() : -1;
        if (!self || !owner)
            return;
        {
            std::lock_guard lock(self->m_lock);
            if (answer == 1)
            {
                self->m_ignoreCorruptBlocks = true;
                self->m_corruptRetries = 0;
            }
            else if (answer == 0)
                self->m_corruptRetryLimit *= 2;
            else
                self->m_state.store(Abort);
        }
        if (answer == 1)
            owner->requestText(0, orvo::translate("Ignoring corrupted log blocks"), CommsMsgWarning);
        self->m_askingUser = false;
    }));
}

void BlockXferHandler::threadNotify(Operation& packet, OrvoComms& engine, bool& resend, bool& discardRest)
{
    resend = false;
    discardRest = false;
    std::lock_guard lock(m_lock);
    if (m_state.load() != Blocks)
        return;
    Command& c = packet.command;
    if (c.kind == 17)
    {
        if (packet.error == 0)
            m_streamPacketInFlight = false;
        else if (packet.attempts > kBlockResends)
        {
            m_streamPacketInFlight = false;
            m_state.store(CommitAbort);
        }
        else
            resend = true;
        return;
    }
    if (m_type == 8 && packet.error == kVerifyFailed)
    {
        if (m_askingUser.load())
        {
            resend = true;
            return;
        }
        if (m_ignoreCorruptBlocks)
        {
            if (m_corruptRetries <= 3)
            {
                ++m_corruptRetries;
                resend = true;
                c.kind = 14;
                return;
            }
            m_corruptRetries = 0;
            packet.error = 0;
            if (m_stream)
                m_stream->recordCorruptBlock(std::uint32_t(packet.tag), m_blockSize);
            if (packet.frame.size() < c.code.size)
                packet.frame.resize(c.code.size, 0);
        }
        else
        {
            if (++m_corruptRetries > m_corruptRetryLimit)
                askUser(engine);
            resend = true;
            c.kind = 14;
            return;
        }
    }
    else if (m_type == 8 && packet.error == 0)
        m_corruptRetries = 0;

    const bool download = isDownload();
    const bool good = packet.error == 0 && (!download || (!packet.frame.empty() && packet.frame.size() >= c.code.size));
    if (good)
    {
        if (download)
        {
            if (m_windowed)
                m_windowOutstanding = std::max(m_windowOutstanding - 1, 0);
            else
                m_lastStreamBlock = packet.tag;
            if (m_nextBlock >= m_blockCount)
                m_state.store(BlocksDone);
            m_streamPacketInFlight = false;
            return;
        }
        const std::uint8_t answer = packet.frame.empty() ? 0 : packet.frame[0];
        if (answer == kEcuAborts || answer == kEcuEnds)
            m_state.store(BlocksDone);
        else if (answer == kResendBlock)
        {
            m_streamPacketInFlight = false;
            if (packet.attempts > kBlockResends)
            {
                // The ECU never takes the block: the transfer is aborted.
                m_state.store(Abort);
                return;
            }
            resend = true;
            return;
        }
        m_streamPacketInFlight = false;
        return;
    }
    resend = true;
    if (packet.attempts > kBlockResends)
    {
        // A block that never arrives (or never gets an answer the handler understands) ends
        // the transfer through its abort instead of being asked for forever.
        resend = false;
        m_streamPacketInFlight = false;
        m_state.store(download && m_windowed ? CommitAbort : Abort);
        return;
    }
    if (download && m_windowed)
        c.kind = CommandBlockReceive;
    else if (download)
        c.kind = (packet.error & 0x6000) == 0x2000 ? 13 : 14;
    // An upload block goes out again as it was: its data are still in the packet.
}

// --- the choice of handler ---

std::unique_ptr<BlockXferHandlerBase> createBlockXferHandler(std::uint16_t type, int option, XferStream* stream,
                                                             OrvoComms& engine, int fileKind, std::uint64_t offset,
                                                             std::uint64_t length)
{
    enum Try
    {
        Classic,
        In,
        Out,
        OutOrNothing
    };
    Try first = Classic;
    int kind = -1;
    switch (type)
    {
    case 8:
    case 27: first = In, kind = 1; break;
    case 25: first = OutOrNothing, kind = 2; break;
    case 28: first = In, kind = 2; break;
    case 29: first = In, kind = 4; break;
    case 31: first = In, kind = 5; break;
    case 32: first = Out, kind = 5; break;
    case 35:
    case 37: first = In, kind = fileKind; break;
    case 36: first = Out, kind = fileKind; break;
    default: break;
    }
    if ((type == 35 || type == 36 || type == 37) && fileKind == -1)
        throw orvo::InternalException("A valid file type was expected");
    const Gateway& gateway = engine.gateway();
    if ((first == Out || first == OutOrNothing) && gateway.canUploadFile(kind))
    {
        if (length != 0)
            throw orvo::InternalException("Partial file write not supported");
        return std::make_unique<BlockXferCustomOut>(type, kind, stream, engine);
    }
    if (first == OutOrNothing)
        return nullptr;
    if (first == In && gateway.canDownloadFile(kind))
        return std::make_unique<BlockXferCustomIn>(type, kind, stream, engine, offset, length, option);
    if (length != 0)
        throw orvo::InternalException("Partial transfer of non-custom stream not supported");
    return std::make_unique<BlockXferHandler>(type, option, stream, engine);
}

} // namespace orvocom::comms
