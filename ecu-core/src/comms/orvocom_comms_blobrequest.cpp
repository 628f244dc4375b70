#include "orvocom/comms/orvocom_comms_blobrequest.h"

#include <algorithm>

#include "orvo/orvo_stringarg.h"
#include "orvocom/comms/orvocom_comms_command.h"
#include "orvocom/comms/orvocom_comms_orvocomms.h"
#include "orvocom/comms/orvocom_comms_xferstream.h"
#include "orvocom/orvocom_operation.h"

namespace orvocom::comms {

namespace {
constexpr EcuError kCancelled = 0x1000000;
// Without a size from the definition the blob moves in the smallest file chunks.
constexpr std::uint32_t kFallbackChunk = 8;

std::uint32_t powerOfTwoAtMost(std::uint32_t n)
{
    std::uint32_t p = 1;
    while (p <= n / 2)
        p <<= 1;
    return n == 0 ? 0 : p;
}

orvo::String kib(std::uint32_t bytes)
{
    return orvo::String().arg(double(bytes) / 1024.0, 'f', 2).str();
}
} // namespace

BlobRequest::BlobRequest(OrvoComms& engine, const BlobDescriptor& blob, std::shared_ptr<XferStream> data, int mode)
    : OrvoCommsRequest(engine), m_data(std::move(data)), m_mode(mode == Write ? Write : Read), m_blob(blob)
{
    if (m_mode == Write && m_data)
        m_dataLength = std::uint32_t(std::min<std::uint64_t>(m_data->size(), 0xFFFFFFFBu));
}

bool BlobRequest::buildPacket(Operation&)
{
    if (!m_guarded.load())
    {
        // The engine asks for ordinary packets once the request holds the link; the blob's
        // own packets are built on the engine thread from then on.
        m_guarded = true;
        if (m_mode == Write && std::uint64_t(m_blob.capacity) < std::uint64_t(m_dataLength) + kHeaderBytes)
        {
            report(orvo::translate("Attempting to write more data than will fit into the blob."), CommsMsgError);
            m_active = false;
            finish(kCancelled);
        }
    }
    return false;
}

bool BlobRequest::buildStreamPacket(Operation& packet)
{
    if (m_busy || !m_active.load() || m_finished)
        return false;
    if (!m_guarded.load())
        return false;
    if (m_chunkSize == 0)
    {
        const int engineSize = m_mode == Write ? engine().blobWriteSize() : engine().blobReadSize();
        m_chunkSize = engineSize > 0 ? std::uint32_t(engineSize) : kFallbackChunk;
    }
    std::uint32_t address = 0, remaining = 0;
    if (m_headerDone < kHeaderBytes)
    {
        if (m_mode == Write)
            m_header = m_dataLength + kHeaderBytes;
        address = std::uint32_t(m_headerDone);
        remaining = std::uint32_t(kHeaderBytes - m_headerDone);
    }
    else
    {
        address = kHeaderBytes + m_moved;
        const std::uint32_t end = m_mode == Write ? m_dataLength + kHeaderBytes : m_dataLength + kHeaderBytes;
        remaining = end > address ? end - address : 0;
    }
    std::uint32_t chunk = std::min(remaining, m_chunkSize);
    if (chunk > 1)
        chunk = powerOfTwoAtMost(chunk);
    Command c(EcuDataRef{address, chunk, 0}, CommandExtendedRead, 1, false);
    c.extra = m_blob.subCode;
    if (chunk == 0 || m_aborted.load())
    {
        if (m_mode == Read)
        {
            m_active = false;
            return false;
        }
        c.kind = CommandExtendedErase;
        c.code.size = 0;
    }
    else if (m_mode == Write)
    {
        c.kind = CommandExtendedWrite;
        if (m_headerDone < kHeaderBytes)
        {
            const std::uint8_t h[4] = {std::uint8_t(m_header), std::uint8_t(m_header >> 8), std::uint8_t(m_header >> 16),
                                       std::uint8_t(m_header >> 24)};
            c.data.assign(h + m_headerDone, chunk);
        }
        else
        {
            if (m_data)
            {
                m_data->seek(m_moved);
                m_data->read(c.data, chunk);
            }
            if (c.data.size() < chunk)
            {
                packet.error = 26;
                m_aborted = true;
                m_active = false;
                return false;
            }
        }
    }
    packet.command = c;
    packet.timeoutMs = 2000;
    packet.needsLink = true;
    m_busy = true;
    return true;
}

void BlobRequest::onSent(Operation& packet, bool& retry, bool& discardRest)
{
    retry = discardRest = false;
    if (!m_active.load() || !m_busy)
        return;
    if (packet.error != 0)
    {
        retry = true;
        return;
    }
    m_busy = false;
    const Command& c = packet.command;
    if (m_mode == Write)
    {
        if (c.kind == CommandExtendedErase)
            m_active = false;
        else if (m_headerDone < kHeaderBytes)
            m_headerDone += int(c.code.size);
        else
            m_moved += c.code.size;
        return;
    }
    if (m_headerDone < kHeaderBytes)
    {
        for (std::size_t i = 0; i < packet.data.size() && m_headerDone < kHeaderBytes; ++i, ++m_headerDone)
            m_header |= std::uint32_t(packet.data[i]) << (8 * m_headerDone);
        if (m_headerDone == kHeaderBytes)
            m_dataLength = m_header == 0xFFFFFFFFu || m_header < kHeaderBytes ? 0 : m_header - kHeaderBytes;
        return;
    }
    const std::uint32_t n = std::uint32_t(std::min<std::size_t>(packet.data.size(), c.code.size));
    if (m_data)
    {
        const std::uint64_t before = m_data->position();
        m_data->write(packet.data.data(), n);
        if (m_data->position() - before < n)
        {
            m_aborted = true;
            packet.error = 13;
        }
    }
    m_moved += n;
}

void BlobRequest::onReply(Operation& packet, bool& resend)
{
    resend = false;
    if (m_finished)
        return;
    const Command& c = packet.command;
    if (!m_active.load())
    {
        if (m_aborted.load())
            finish(packet.error != 0 ? packet.error : kCancelled);
        else if (m_mode == Read && m_dataLength == 0)
        {
            report(orvo::translate("Nothing to download"), CommsMsgInfo);
            finish(12);
        }
        else
            finish(packet.error);
        return;
    }
    if (packet.error != 0)
    {
        report(orvo::String(orvo::translate(m_mode == Write ? "Error writing blob at address %0."
                                                             : "Error reading blob at address %0."))
                   .arg(c.code.address)
                   .str(),
               CommsMsgError);
        return;
    }
    const std::uint32_t done = c.code.address + c.code.size;
    const std::uint32_t total = m_dataLength + kHeaderBytes;
    report(orvo::String(orvo::translate("%1 of %2 KiB")).arg(kib(done)).arg(kib(total)).str(), CommsMsgDetail);
    if (total != 0)
        progress(double(done) / double(total));
    // A read sends nothing after its last chunk, so its last reply ends it.
    if (m_mode == Read && m_headerDone >= kHeaderBytes && m_moved >= m_dataLength)
    {
        m_active = false;
        if (m_dataLength == 0)
        {
            report(orvo::translate("Nothing to download"), CommsMsgInfo);
            finish(12);
        }
        else
            finish(0);
    }
}

void BlobRequest::finish(EcuError code)
{
    if (m_finished)
        return;
    m_active = false;
    if (m_data)
        m_data->close();
    const bool write = m_mode == Write;
    if (code == 0)
        report(orvo::translate(write ? "Blob write completed." : "Blob read completed."), CommsMsgInfo);
    else if (code & kCancelled)
        report(orvo::translate(write ? "Blob write aborted." : "Blob read aborted."), CommsMsgInfo);
    else
        report(orvo::String(orvo::translate(write ? "Blob write failed with code 0x%1." : "Blob read failed with code 0x%1."))
                   .argHex(code)
                   .str(),
               CommsMsgError);
    OrvoCommsRequest::finish(code);
}

} // namespace orvocom::comms
