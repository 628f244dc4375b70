#include "orvocom/comms/orvocom_orvethernetportfileostream.h"

#include <algorithm>

#include "orvocom/comms/orvocom_comms_port.h"
#include "orvocom/orvocom_ecuerror.h"
#include "orvocom/comms/orvocom_orvethernetfilelink.h"

namespace orvocom {

namespace {
constexpr std::uint32_t kOstreamNoPort = 2;
}

OrvEthernetPortFileOStream::OrvEthernetPortFileOStream(OrvEthernetFileLink& port, std::uint8_t kind)
    : m_port(&port), m_keep(port.linkOwner()), m_kind(kind)
{
}

std::uint32_t OrvEthernetPortFileOStream::open(std::uint64_t size, std::uint32_t* blockSize, orvo::PortCanRunChecker&)
{
    if (!m_keep.isAlive())
        return kOstreamNoPort;
    m_nextBlock = 0;
    m_staged.clear();
    m_sent = 0;
    m_blocks = 0;
    std::uint32_t b = 0;
    std::uint32_t r = m_port->beginWrite(m_kind, size, &b);
    if (r == 0 && b == 0) {
        r = EcuErrorInvalidResponse;
    } else if (r == 0) {
        m_size = size;
        m_blockSize = b;
        m_announced = true;
        m_blocks = std::uint32_t((size + b - 1) / b);
    }
    if (blockSize)
        *blockSize = b;
    return r;
}

std::uint32_t OrvEthernetPortFileOStream::sendBlock(const std::uint8_t* data, std::size_t length)
{
    const std::uint32_t r = m_port->writeBlock(m_kind, m_nextBlock, data, unsigned(length));
    if (r == 0) {
        ++m_nextBlock;
        m_sent += length;
    }
    return r;
}

std::uint32_t OrvEthernetPortFileOStream::write(const void* data, unsigned length, unsigned* count,
                                                orvo::PortCanRunChecker& checker)
{
    unsigned local = 0;
    if (!count)
        count = &local;
    *count = 0;
    if (!m_keep.isAlive())
        return kOstreamNoPort;
    if (!m_announced || m_blockSize == 0)
        return EcuErrorInvalidResponse; // nothing announced: no block size to write in
    const auto* p = static_cast<const std::uint8_t*>(data);
    unsigned at = 0;
    while (at < length) {
        if (!checker.canRun())
            return comms::PortStopped;
        const unsigned rest = length - at;
        if (!m_staged.empty()) {
            const std::size_t room = m_blockSize - m_staged.size();
            const unsigned take = unsigned(std::min<std::size_t>(rest, room));
            m_staged.insert(m_staged.end(), p + at, p + at + take);
            const bool full = m_staged.size() == m_blockSize;
            if (full || m_sent + m_staged.size() == m_size) {
                const std::uint32_t r = sendBlock(m_staged.data(), m_staged.size());
                if (r != 0) {
                    m_staged.resize(m_staged.size() - take);
                    return r;
                }
                m_staged.clear();
            }
            at += take;
        } else if (rest < m_blockSize) {
            if (m_sent + rest == m_size) {
                const std::uint32_t r = sendBlock(p + at, rest);
                if (r != 0)
                    return r;
            } else {
                m_staged.assign(p + at, p + length);
            }
            at = length;
        } else {
            const std::uint32_t r = sendBlock(p + at, m_blockSize);
            if (r != 0)
                return r;
            at += m_blockSize;
        }
        *count = at;
    }
    return 0;
}

std::uint32_t OrvEthernetPortFileOStream::finish(bool abort)
{
    if (!m_announced)
        return 0;
    if (!m_keep.isAlive())
        return kOstreamNoPort;
    const std::uint32_t r = m_port->endWrite(m_kind, abort);
    if (r == 0) {
        m_announced = false;
        m_size = 0;
    }
    return r;
}

std::uint32_t OrvEthernetPortFileOStream::abort(orvo::PortCanRunChecker&)
{
    return finish(true);
}

std::uint32_t OrvEthernetPortFileOStream::complete(orvo::PortCanRunChecker&)
{
    return finish(false);
}

std::uint32_t OrvEthernetPortFileOStream::erase(std::uint32_t* code, orvo::PortCanRunChecker&)
{
    if (!m_keep.isAlive())
        return kOstreamNoPort;
    return m_port->eraseFile(m_kind, code);
}

bool OrvEthernetPortFileOStream::isLogFile()
{
    return m_kind == 1;
}

} // namespace orvocom
