#include "orvocom/comms/orvocom_orvethernetportfileistream.h"

#include <algorithm>
#include <limits>
#include <cstring>

#include "orvo/orvo_bytes.h"
#include "orvocom/comms/orvocom_comms_port.h"
#include "orvocom/orvocom_ecuerror.h"
#include "orvocom/comms/orvocom_orvethernetfilelink.h"

namespace orvocom {

namespace {

constexpr std::uint32_t kNoPort = 2;
constexpr unsigned kFirstWaitMs = 500;
constexpr unsigned kLaterWaitMs = 250;
constexpr unsigned kStreamingFailuresBeforeFallback = 5;
constexpr unsigned kWaitFailuresBeforeSmallBursts = 16;
constexpr unsigned kSmallBurst = 4;

std::uint64_t sizeLimit(std::uint8_t kind)
{
    return kind == 9 ? 0x80000 : 0x10000000;
}

} // namespace

OrvEthernetPortFileIStream::OrvEthernetPortFileIStream(OrvEthernetFileLink& port, std::uint8_t kind)
    : m_port(&port), m_keep(port.linkOwner()), m_kind(kind)
{
}

bool OrvEthernetPortFileIStream::portAlive() const
{
    return m_keep.isAlive();
}

std::uint32_t OrvEthernetPortFileIStream::open(std::uint64_t* size, orvo::PortCanRunChecker&)
{
    if (!portAlive())
        return kNoPort;
    if (m_blockSize == 0) {
        std::uint64_t s = 0;
        std::uint32_t b = 0;
        if (m_kind >= 2 && m_kind <= 9) {
            // Asking for other kinds in between makes the ECU answer afresh; two answers that
            // disagree mean the file is being written, and it is treated as empty.
            std::uint64_t sizeA = 0, sizeB = 0;
            std::uint32_t blockA = 0, blockB = 0;
            std::uint32_t r = m_port->queryFile(0, &s, &b);
            if (r == 0)
                r = m_port->queryFile(m_kind, &sizeA, &blockA);
            if (r == 0)
                r = m_port->queryFile(1, &s, &b);
            if (r == 0)
                r = m_port->queryFile(m_kind, &sizeB, &blockB);
            if (r != 0)
                return r;
            if (sizeA == sizeB && blockA == blockB && sizeA < sizeLimit(m_kind)) {
                m_size = sizeA;
                m_blockSize = blockA;
            } else {
                m_size = 0;
                m_blockSize = 0;
            }
        } else {
            const std::uint32_t r = m_port->queryFile(m_kind, &s, &b);
            if (r != 0)
                return r;
            m_size = s;
            m_blockSize = b;
        }
    }
    const std::uint64_t blocks = (m_size == 0 || m_blockSize == 0) ? 0 : (m_size - 1) / m_blockSize + 1;
    if (blocks > std::numeric_limits<std::uint32_t>::max()) {
        // Block numbers are 32 bits: such a size cannot be read, and a cut count would make the
        // last block as long as the whole file.
        m_size = 0;
        m_blockSize = 0;
        return EcuErrorInvalidResponse;
    }
    m_block.assign(m_blockSize, 0);
    m_blockPos = m_block.size();
    if (size)
        *size = m_size;
    m_totalBlocks = std::uint32_t(blocks);
    return 0;
}

std::uint32_t OrvEthernetPortFileIStream::seek(std::uint64_t offset, orvo::PortCanRunChecker& checker)
{
    if (m_mode != StreamingUnconfirmed || m_blockSize == 0)
        return EcuErrorNotSupported;
    const std::uint32_t block = std::uint32_t(offset / m_blockSize);
    dropBuffered();
    m_burstFirst = block;
    m_nextBlock = block;
    const unsigned skip = unsigned(offset % m_blockSize);
    if (skip == 0)
        return 0;
    std::vector<std::uint8_t> discard(skip);
    unsigned got = 0;
    return read(discard.data(), skip, &got, checker);
}

void OrvEthernetPortFileIStream::dropBuffered()
{
    m_burstBlocks = 0;
    m_burstMissing = 0;
    m_received.clear();
    m_burst.clear();
    m_output.clear();
    m_outputPos = 0;
    m_blockPos = m_block.size();
}

std::uint32_t OrvEthernetPortFileIStream::read(void* buffer, unsigned length, unsigned* count,
                                               orvo::PortCanRunChecker& checker)
{
    unsigned local = 0;
    if (!count)
        count = &local;
    *count = 0;
    if (!portAlive())
        return kNoPort;
    auto* out = static_cast<std::uint8_t*>(buffer);
    if (m_mode == BlockByBlock)
        return readBlocks(out, length, count, checker);

    const std::uint32_t r = readStreaming(out, length, count, checker);
    if (r == 0) {
        m_mode = StreamingConfirmed;
    } else if (m_mode == StreamingUnconfirmed && r != comms::PortStopped) {
        if (++m_failedStreamingReads >= kStreamingFailuresBeforeFallback) {
            m_mode = BlockByBlock;
            m_nextBlock = m_burstFirst;
            dropBuffered();
        }
    }
    return r;
}

std::uint32_t OrvEthernetPortFileIStream::readBlocks(std::uint8_t* buffer, unsigned length, unsigned* count,
                                                     orvo::PortCanRunChecker& checker)
{
    std::uint32_t r = 0;
    bool stopped = false;
    while (*count < length) {
        if (!checker.canRun()) {
            stopped = true;
            break;
        }
        if (m_blockPos >= m_block.size()) {
            const std::uint64_t start = std::uint64_t(m_nextBlock) * m_blockSize;
            if (m_blockSize == 0 || start >= m_size)
                break; // the whole file was delivered
            const unsigned want = unsigned(std::min<std::uint64_t>(m_blockSize, m_size - start));
            m_block.resize(m_blockSize);
            unsigned got = 0;
            r = m_port->readBlock(m_kind, m_nextBlock, m_block.data(), want, &got);
            if (r != 0)
                break;
            if (got == 0) {
                r = EcuErrorInvalidResponse; // an empty block would never end the read
                break;
            }
            ++m_nextBlock;
            m_block.resize(std::min<std::size_t>(got, m_block.size()));
            m_blockPos = 0;
        }
        const std::size_t n = std::min<std::size_t>(length - *count, m_block.size() - m_blockPos);
        std::memcpy(buffer + *count, m_block.data() + m_blockPos, n);
        m_blockPos += n;
        *count += unsigned(n);
    }
    if (stopped && r == 0)
        return comms::PortStopped;
    return r;
}

void OrvEthernetPortFileIStream::storeBlock(std::uint32_t bit, const std::uint8_t* data, std::size_t length)
{
    const std::size_t at = std::size_t(bit) * m_blockSize;
    if (at < m_burst.size())
        std::memcpy(m_burst.data() + at, data, std::min(length, m_burst.size() - at));
    m_received[bit / 8] |= std::uint8_t(1u << (bit % 8));
    --m_burstMissing;
}

void OrvEthernetPortFileIStream::fetchMissingOneByOne()
{
    std::vector<std::uint8_t> block(m_blockSize);
    for (std::uint32_t bit = 0; bit < m_burstBlocks && m_burstMissing > 0; ++bit) {
        if (m_received[bit / 8] & (1u << (bit % 8)))
            continue;
        unsigned got = 0;
        if (m_port->readBlock(m_kind, m_burstFirst + bit, block.data(), m_blockSize, &got) == 0)
            storeBlock(bit, block.data(), std::min<std::size_t>(got, m_burstBlockLength));
    }
}

std::uint32_t OrvEthernetPortFileIStream::requestNextBurst()
{
    m_output.swap(m_burst);
    m_outputPos = 0;
    m_burstFirst += m_burstBlocks;
    m_burstBlockLength = m_blockSize;
    const std::uint32_t remaining = m_totalBlocks > m_burstFirst ? m_totalBlocks - m_burstFirst : 0;
    m_burstBlocks = m_burstSize;
    // The last block, shorter or not, always comes as a burst of its own.
    if (remaining <= m_burstSize) {
        if (remaining <= 1) {
            m_burstBlocks = remaining;
            if (remaining == 1)
                m_burstBlockLength = std::uint32_t(m_size - std::uint64_t(m_burstFirst) * m_blockSize);
        } else {
            m_burstBlocks = remaining - 1;
        }
    }
    m_burst.clear();
    if (m_burstBlocks == 0)
        return 0;
    m_received.assign(m_burstBlocks / 8 + 1, 0);
    m_burstMissing = m_burstBlocks;
    m_burst.assign(std::size_t(m_burstBlockLength) * m_burstBlocks, 0);
    return m_port->requestBlocks(m_kind, m_burstFirst, std::uint16_t(m_burstBlocks), m_burstBlockLength);
}

std::uint32_t OrvEthernetPortFileIStream::readStreaming(std::uint8_t* buffer, unsigned length, unsigned* count,
                                                        orvo::PortCanRunChecker& checker)
{
    std::uint32_t r = 0;
    std::vector<std::uint8_t> datagram;
    while (*count < length) {
        if (!checker.canRun())
            return r == 0 ? comms::PortStopped : r;
        if (m_burstMissing > 0) {
            const bool lastBlock = m_burstFirst + 1 == m_totalBlocks;
            const std::uint64_t blockLength =
                lastBlock ? m_size - std::uint64_t(m_burstFirst) * m_blockSize : m_burstBlockLength;
            datagram.resize(std::size_t(4 + blockLength));
            const bool noneArrived = m_burstMissing == m_burstBlocks;
            const unsigned oldTimeout = m_port->readTimeoutMs();
            m_port->setReadTimeoutMs(noneArrived ? kFirstWaitMs : kLaterWaitMs);
            unsigned got = 0;
            const std::uint32_t rr = m_port->read(datagram.data(), unsigned(datagram.size()), &got);
            if (oldTimeout > 100)
                m_port->setReadTimeoutMs(oldTimeout);
            if (rr != 0) {
                if (++m_failedWaits > kWaitFailuresBeforeSmallBursts) {
                    m_failedWaits = 0;
                    m_burstSize = kSmallBurst;
                }
                if (noneArrived) {
                    if (m_burstFirst == 0) {
                        *count = 0;
                        return rr;
                    }
                    const std::uint32_t again = m_port->requestBlocks(m_kind, m_burstFirst,
                                                                      std::uint16_t(m_burstBlocks), m_burstBlockLength);
                    if (again != 0)
                        return again;
                } else {
                    fetchMissingOneByOne();
                }
            } else if (got >= 4) {
                const std::uint32_t index = orvo::loadLE32(datagram.data());
                const std::uint32_t bit = index - m_burstFirst;
                if (index >= m_burstFirst && bit < m_burstBlocks && bit / 8 < m_received.size()) {
                    if (!(m_received[bit / 8] & (1u << (bit % 8))))
                        storeBlock(bit, datagram.data() + 4, std::min<std::size_t>(got - 4, m_burstBlockLength));
                } else {
                    r = EcuErrorInvalidResponse;
                }
            } else {
                r = EcuErrorInvalidResponse;
            }
        }

        const std::size_t n = std::min<std::size_t>(length - *count, m_output.size() - m_outputPos);
        if (n) {
            std::memcpy(buffer + *count, m_output.data() + m_outputPos, n);
            m_outputPos += n;
            *count += unsigned(n);
        }

        if (m_burstMissing == 0 && m_outputPos >= m_output.size()) {
            const std::uint32_t rr = requestNextBurst();
            if (rr != 0)
                return rr;
            if (m_burstBlocks == 0 && m_output.empty())
                break; // the whole file was delivered
        }
    }
    return r;
}

std::uint32_t OrvEthernetPortFileIStream::cancel(orvo::PortCanRunChecker&)
{
    return 0;
}

std::uint32_t OrvEthernetPortFileIStream::complete(orvo::PortCanRunChecker&)
{
    return 0;
}

std::uint32_t OrvEthernetPortFileIStream::erase(std::uint32_t* code, orvo::PortCanRunChecker&)
{
    if (!portAlive())
        return kNoPort;
    return m_port->eraseFile(m_kind, code);
}

bool OrvEthernetPortFileIStream::isLogFile()
{
    return m_kind == 1;
}

} // namespace orvocom
