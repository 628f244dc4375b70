#include "orvocom/comms/orvocom_comms_customblockxfer.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "orvo/orvo_stringarg.h"
#include "orvocom/comms/orvocom_comms_command.h"
#include "orvocom/comms/orvocom_comms_orvocomms.h"
#include "orvocom/comms/orvocom_comms_portcustomfileistream.h"
#include "orvocom/comms/orvocom_comms_portcustomfileostream.h"
#include "orvocom/comms/orvocom_comms_xferstream.h"
#include "orvocom/orvocom_operation.h"

namespace orvocom::comms {

namespace {
constexpr int kTagOpen = -1, kTagClose = -3, kTagChunk = -4, kTagFinish = -5, kTagErase = -6;

void carryCount(Operation& packet, std::uint64_t count)
{
    packet.generation = int(std::uint32_t(count));
    packet.reserved = int(std::uint32_t(count >> 32));
}

std::uint64_t carriedCount(const Operation& packet)
{
    return std::uint64_t(std::uint32_t(packet.generation)) | (std::uint64_t(std::uint32_t(packet.reserved)) << 32);
}

void exchangePacket(Operation& packet, int tag, unsigned timeoutMs)
{
    packet.command = Command(EcuDataRef{0, 0, 0}, CommandExchange, 1, false);
    packet.tag = tag;
    packet.timeoutMs = timeoutMs;
    packet.needsLink = false;
}

orvo::String kibText(std::uint64_t done, std::uint64_t total)
{
    return orvo::String(orvo::translate("%1 of %2 KiB"))
        .arg(double(done) / 1024.0, 'f', 2)
        .arg(double(total) / 1024.0, 'f', 2)
        .str();
}

/// Lets a file stream give up once the engine stops.
class EngineRunChecker : public orvo::PortCanRunChecker
{
public:
    explicit EngineRunChecker(OrvoComms& engine) : m_engine(engine) {}
    bool canRun() override { return m_engine.gateway().canRun(); }

private:
    OrvoComms& m_engine;
};
} // namespace

// --- upload ---

BlockXferCustomOut::BlockXferCustomOut(std::uint16_t, int fileKind, XferStream* stream, OrvoComms&)
    : m_stream(stream), m_fileKind(fileKind), m_totalSize(stream ? stream->size() : 0)
{
}

BlockXferCustomOut::~BlockXferCustomOut() = default;

bool BlockXferCustomOut::buildStreamPacket(Operation& packet, OrvoComms&)
{
    if (m_inFlight.load())
        return false;
    int tag = 0;
    switch (m_state.load())
    {
    case 0: tag = kTagOpen; break;
    case 1:
        if (m_position.load() >= m_totalSize)
            return false;
        tag = kTagChunk;
        break;
    case 2: tag = kTagFinish; break;
    case 3: tag = kTagClose; break;
    default: return false;
    }
    exchangePacket(packet, tag, 4000);
    m_inFlight = true;
    return true;
}

int BlockXferCustomOut::exchange(Operation& packet, OrvoComms& engine)
{
    EngineRunChecker checker(engine);
    switch (packet.tag)
    {
    case kTagOpen:
    {
        if (!m_opened)
        {
            m_opened = true;
            m_bytesSent = 0;
            m_file = engine.gateway().openFileOutput(m_fileKind);
        }
        if (!m_file)
            return 16;
        const std::uint32_t code = m_file->open(m_totalSize, &m_chunkSize, checker);
        if (m_chunkSize == 0)
            m_chunkSize = 1024;
        return int(code);
    }
    case kTagChunk:
    {
        if (!m_file)
            return 16;
        const std::uint64_t position = m_position.load();
        const std::uint32_t chunk =
            std::uint32_t(std::min<std::uint64_t>(m_chunkSize ? m_chunkSize : 1024, m_totalSize - position));
        if (m_stream)
        {
            m_stream->seek(position);
            m_stream->readPadded(m_chunk, chunk, 0);
        }
        else
            m_chunk.resize(chunk);
        unsigned written = 0;
        const std::uint32_t code = m_file->write(m_chunk.data(), chunk, &written, checker);
        written = std::min(written, unsigned(chunk));
        m_position = position + written;
        carryCount(packet, position + written);
        m_inFlight = false;
        return int(code);
    }
    case kTagClose: return m_file ? int(m_file->abort(checker)) : 0;
    case kTagFinish: return m_file ? int(m_file->complete(checker)) : 0;
    default: return 16;
    }
}

void BlockXferCustomOut::threadNotify(Operation& packet, OrvoComms&, bool& resend, bool& discardRest)
{
    resend = false;
    discardRest = false;
    const int state = m_state.load();
    if (state != 0 && state != 1)
        return;
    if (packet.error == 28)
        std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the ECU asked for a pause
    if (packet.error != 0 && packet.attempts < 64)
    {
        resend = true;
        m_inFlight = true;
        return;
    }
    if (state == 1 && packet.error == 0)
        m_inFlight = false;
}

void BlockXferCustomOut::onReply(Operation& packet, OrvoComms& engine, bool& resend, BlockXferOwner& owner)
{
    resend = false;
    const EcuError error = packet.error;
    switch (m_state.load())
    {
    case 0:
        if (error == 0)
        {
            m_state = 1;
            m_inFlight = false;
        }
        else if ((error & 0x2000) && error != 28)
            m_inFlight = false;
        else
        {
            engine.keepAlive().recheckLink();
            resend = true;
        }
        break;
    case 1:
        if (packet.tag != kTagChunk)
            break;
        if (error == 0)
        {
            m_bytesSent = carriedCount(packet);
            if (m_totalSize != 0)
                owner.xferProgress(double(m_bytesSent) / double(m_totalSize));
            owner.xferMessage(kibText(m_bytesSent, m_totalSize), CommsMsgDetail);
            if (m_bytesSent >= m_totalSize)
                m_state = 2;
            break;
        }
        if (m_bytesSent == 0 && error == 18 && m_fileKind == 5)
        {
            owner.xferMessage(orvo::translate("File transfer write failure - did you specify the correct password?  "
                                              "Aborting transfer..."),
                              CommsMsgError);
            m_finalCode = 9;
            m_state = 3;
            m_inFlight = false;
        }
        else if (packet.attempts >= 64)
        {
            owner.xferMessage(m_bytesSent != 0
                                  ? orvo::translate("File transfer multiple write failure - aborting...")
                                  : orvo::translate("File transfer multiple write failure, transferred 0 bytes.  "
                                                    "Aborting transfer..."),
                              CommsMsgError);
            m_finalCode = error == 18 && m_fileKind == 5 ? 9 : error;
            m_state = 3;
            m_inFlight = false;
        }
        break;
    case 2:
        if (packet.tag != kTagFinish)
            break;
        m_state = 4;
        owner.xferFinish(0);
        break;
    case 3:
        if (packet.tag != kTagClose)
        {
            m_inFlight = false;
            break;
        }
        m_state = 4;
        owner.xferFinish(m_finalCode);
        break;
    default: break;
    }
}

// --- download and erase ---

BlockXferCustomIn::BlockXferCustomIn(std::uint16_t type, int fileKind, XferStream* stream, OrvoComms&,
                                     std::uint64_t offset, std::uint64_t length, int option)
    : m_stream(stream), m_fileKind(fileKind), m_eraseAfter((option & 1) != 0), m_type(type), m_offset(offset),
      m_length(length)
{
}

BlockXferCustomIn::~BlockXferCustomIn() = default;

bool BlockXferCustomIn::buildStreamPacket(Operation& packet, OrvoComms&)
{
    if (m_inFlight.load())
        return false;
    int tag = 0;
    switch (m_state.load())
    {
    case 0: tag = kTagOpen; break;
    case 1:
        if (m_position.load() >= m_totalSize.load())
            return false;
        tag = kTagChunk;
        break;
    case 2: tag = kTagFinish; break;
    case 3: tag = kTagErase; break;
    case 4: tag = kTagClose; break;
    default: return false;
    }
    exchangePacket(packet, tag, 10000);
    m_inFlight = true;
    return true;
}

int BlockXferCustomIn::exchange(Operation& packet, OrvoComms& engine)
{
    EngineRunChecker checker(engine);
    switch (packet.tag)
    {
    case kTagOpen:
    {
        if (!m_opened)
        {
            m_opened = true;
            m_totalSize = 0;
            m_bytesReceived = 0;
            m_file = engine.gateway().openFileInput(m_fileKind);
        }
        if (!m_file)
            return 16;
        std::uint64_t size = 0;
        const std::uint32_t code = m_file->open(&size, checker);
        if (code != 0)
            return int(code);
        if (m_length == 0)
        {
            m_totalSize = size;
            return 0;
        }
        if (m_offset > size || m_length > size - m_offset)
            return 36;
        m_totalSize = m_length;
        return int(m_file->seek(m_offset, checker));
    }
    case kTagChunk:
    {
        if (!m_file)
            return 16;
        const std::uint64_t position = m_position.load();
        const unsigned want = unsigned(std::min<std::uint64_t>(1024, m_totalSize.load() - position));
        std::vector<std::uint8_t> chunk(want);
        unsigned count = 0;
        const std::uint32_t code = m_file->read(chunk.data(), want, &count, checker);
        count = std::min(count, want);
        chunk.resize(count);
        packet.frame = chunk;
        m_position = position + count;
        carryCount(packet, position + count);
        if (count == 0)
            return code != 0 ? int(code) : 16;
        m_inFlight = false;
        return 0;
    }
    case kTagClose: return m_file ? int(m_file->cancel(checker)) : 0;
    case kTagFinish: return m_file ? int(m_file->complete(checker)) : 0;
    case kTagErase:
    {
        if (!m_file)
            return 16;
        std::uint32_t count = 0;
        const std::uint32_t code = m_file->erase(&count, checker);
        carryCount(packet, count);
        return int(code);
    }
    default: return 16;
    }
}

void BlockXferCustomIn::threadNotify(Operation& packet, OrvoComms&, bool& resend, bool& discardRest)
{
    resend = false;
    discardRest = false;
    const int state = m_state.load();
    if (state != 0 && state != 1)
        return;
    if (packet.error != 0 && packet.error != 12 && packet.error != 36 && packet.attempts < 16)
    {
        resend = true;
        m_inFlight = true;
    }
}

void BlockXferCustomIn::onReply(Operation& packet, OrvoComms& engine, bool& resend, BlockXferOwner& owner)
{
    resend = false;
    const EcuError error = packet.error;
    switch (m_state.load())
    {
    case 0:
        if (error == 12 || (error == 0 && m_totalSize.load() == 0))
        {
            m_state = 5;
            owner.xferMessage(orvo::translate("Nothing to download"), CommsMsgInfo);
            owner.xferFinish(12);
        }
        else if (error == 0)
        {
            m_state = m_type == 27 || m_type == 37 ? 3 : 1;
            m_inFlight = false;
        }
        else if (error == 36 || error == 16)
        {
            m_state = 5;
            owner.xferFinish(error);
        }
        else if ((error & 0x2000) == 0)
        {
            engine.keepAlive().recheckLink();
            resend = true;
        }
        else
        {
            m_state = 5;
            owner.xferFinish(error);
        }
        break;
    case 1:
        if (packet.tag != kTagChunk)
            break;
        if (error != 0)
        {
            // Retries are spent.
            m_state = 4;
            m_inFlight = false;
            owner.xferFinish(error);
            m_state = 5;
            break;
        }
        if (m_stream && !packet.frame.empty())
            m_stream->write(packet.frame.data(), std::uint32_t(packet.frame.size()));
        m_bytesReceived += packet.frame.size();
        if (m_totalSize.load() != 0)
            owner.xferProgress(double(m_bytesReceived) / double(m_totalSize.load()));
        owner.xferMessage(kibText(m_bytesReceived, m_totalSize.load()), CommsMsgDetail);
        if (m_bytesReceived >= m_totalSize.load())
            m_state = 2;
        break;
    case 2:
        if (packet.tag != kTagFinish)
            break;
        if (m_stream)
            m_stream->close();
        if (m_eraseAfter)
        {
            m_state = 3;
            m_inFlight = false;
            break;
        }
        m_state = 5;
        owner.xferFinish(0);
        break;
    case 3:
        if (packet.tag != kTagErase)
            break;
        m_state = 5;
        if (error == 0)
            owner.xferFinish(0);
        else
        {
            owner.xferMessage(orvo::String(orvo::translate("Failed to erase file (code %0).")).arg(error).str(),
                              CommsMsgError);
            owner.xferFinish(27);
        }
        break;
    case 4:
        if (packet.tag != kTagClose)
        {
            m_inFlight = false;
            break;
        }
        m_state = 5;
        owner.xferFinish(0x1000000);
        break;
    default: break;
    }
}

} // namespace orvocom::comms
