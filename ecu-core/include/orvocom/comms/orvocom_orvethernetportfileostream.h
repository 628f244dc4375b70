#pragma once
// A file written to an Ethernet ECU one block per request, in the block size the ECU asked for.

#include <cstdint>
#include <vector>

#include "orvo/orvo_guardedobject.h"
#include "orvocom/comms/orvocom_comms_portcustomfileostream.h"

namespace orvocom {

class OrvEthernetFileLink;

class OrvEthernetPortFileOStream : public comms::PortCustomFileOStream
{
public:
    OrvEthernetPortFileOStream(OrvEthernetFileLink& port, std::uint8_t kind);

    std::uint32_t open(std::uint64_t size, std::uint32_t* blockSize, orvo::PortCanRunChecker& checker) override;
    /// The count is the bytes of this call's data taken (sent or staged for a later block).
    std::uint32_t write(const void* data, unsigned length, unsigned* count, orvo::PortCanRunChecker& checker) override;
    std::uint32_t abort(orvo::PortCanRunChecker& checker) override;
    std::uint32_t complete(orvo::PortCanRunChecker& checker) override;
    std::uint32_t erase(std::uint32_t* code, orvo::PortCanRunChecker& checker) override;
    bool isLogFile() override;

private:
    std::uint32_t sendBlock(const std::uint8_t* data, std::size_t length);
    std::uint32_t finish(bool abort);

    OrvEthernetFileLink* m_port;
    orvo::RefCountedGuardedPtr<orvo::RefCountedGuardedObject> m_keep;
    std::uint8_t m_kind;
    std::uint32_t m_blockSize = 0;
    std::uint32_t m_nextBlock = 0;
    std::uint64_t m_size = 0;
    bool m_announced = false;
    std::uint32_t m_blocks = 0;
    std::uint64_t m_sent = 0;
    std::vector<std::uint8_t> m_staged;
};

} // namespace orvocom
