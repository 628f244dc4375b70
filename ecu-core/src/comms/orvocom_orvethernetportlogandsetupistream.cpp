#include "orvocom/comms/orvocom_orvethernetportlogandsetupistream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "orvo/orvo_bytes.h"
#include "orvocom/comms/orvocom_comms_port.h"
#include "orvocom/orvocom_ecuerror.h"
#include "orvocom/comms/orvocom_orvethernetfilelink.h"

namespace orvocom {

namespace {

constexpr char kMagic[24] = "ECU LOG AND SETUP 00v01";

} // namespace

OrvEthernetPortLogAndSetupIStream::OrvEthernetPortLogAndSetupIStream(OrvEthernetFileLink& port)
    : m_keep(port.linkOwner()), m_loggerSetup(port, 0), m_log(port, 1), m_enhancedSetup(port, 7)
{
}

std::uint32_t OrvEthernetPortLogAndSetupIStream::open(std::uint64_t* size, orvo::PortCanRunChecker& checker)
{
    if (size)
        *size = 0;
    if (m_total == kUnknown) {
        if (!m_setup) {
            std::uint64_t setupSize = 0;
            if (m_loggerSetup.open(&setupSize, checker) == 0) {
                if (setupSize > 0) {
                    m_setup = &m_loggerSetup;
                } else {
                    std::uint64_t enhancedSize = 0;
                    if (m_enhancedSetup.open(&enhancedSize, checker) == 0 && enhancedSize > 0)
                        m_setup = &m_enhancedSetup;
                }
            }
        }
        if (!m_setup)
            return EcuErrorNothingToDownload;
        std::uint64_t logSize = 0;
        const std::uint32_t r = m_log.open(&logSize, checker);
        if (r != 0)
            return r;
        if (logSize > 0) {
            const std::uint64_t setupSize = m_setup->fileSize();
            // Sizes from the ECU whose sum wraps would make a header that points past the file.
            const std::uint64_t room = std::numeric_limits<std::uint64_t>::max() - kHeaderSize;
            if (setupSize > room || logSize > room - setupSize)
                return EcuErrorInvalidResponse;
            std::memcpy(m_header, kMagic, sizeof kMagic);
            orvo::storeLE64(m_header + 24, kHeaderSize);
            orvo::storeLE32(m_header + 32, 1);
            orvo::storeLE64(m_header + 36, kHeaderSize + setupSize);
            m_total = kHeaderSize + setupSize + logSize;
        } else {
            m_total = 0;
        }
    }
    if (size)
        *size = m_total;
    return 0;
}

std::uint32_t OrvEthernetPortLogAndSetupIStream::seek(std::uint64_t, orvo::PortCanRunChecker&)
{
    return EcuErrorNotSupported;
}

std::uint32_t OrvEthernetPortLogAndSetupIStream::read(void* buffer, unsigned length, unsigned* count,
                                                      orvo::PortCanRunChecker& checker)
{
    unsigned local = 0;
    if (!count)
        count = &local;
    *count = 0;
    if (!m_setup || m_total == kUnknown)
        return comms::PortFailure;
    auto* out = static_cast<std::uint8_t*>(buffer);
    const std::uint64_t headerEnd = std::min<std::uint64_t>(kHeaderSize, m_total);
    if (m_position < headerEnd) {
        const unsigned n = unsigned(std::min<std::uint64_t>(length, headerEnd - m_position));
        std::memcpy(out, m_header + m_position, n);
        m_position += n;
        *count += n;
    }
    std::uint32_t r = 0;
    const std::uint64_t setupEnd = kHeaderSize + m_setup->fileSize();
    // Each part is asked once per round for what is left of it; an error or no progress ends
    // the read.
    const auto readPart = [&](OrvEthernetPortFileIStream& part, std::uint64_t begin, std::uint64_t end) {
        while (r == 0 && *count < length && m_position >= begin && m_position < end) {
            const unsigned want = unsigned(std::min<std::uint64_t>(length - *count, end - m_position));
            unsigned got = 0;
            r = part.read(out + *count, want, &got, checker);
            m_position += got;
            *count += got;
            if (got == 0)
                break;
        }
    };
    if (m_total > 0) {
        readPart(*m_setup, kHeaderSize, setupEnd);
        readPart(m_log, setupEnd, m_total);
    }
    return r;
}

std::uint32_t OrvEthernetPortLogAndSetupIStream::cancel(orvo::PortCanRunChecker& checker)
{
    m_loggerSetup.cancel(checker);
    m_log.cancel(checker);
    m_enhancedSetup.cancel(checker);
    return 0;
}

std::uint32_t OrvEthernetPortLogAndSetupIStream::complete(orvo::PortCanRunChecker& checker)
{
    m_loggerSetup.complete(checker);
    m_log.complete(checker);
    m_enhancedSetup.complete(checker);
    return 0;
}

std::uint32_t OrvEthernetPortLogAndSetupIStream::erase(std::uint32_t* code, orvo::PortCanRunChecker& checker)
{
    return m_log.erase(code, checker);
}

bool OrvEthernetPortLogAndSetupIStream::isLogFile()
{
    return true;
}

} // namespace orvocom
