#pragma once
// A file read from an Ethernet ECU in fixed-size blocks: bursts of streamed blocks (one request
// brings up to 16), lost blocks fetched one by one, and a fall-back to one request per block when
// streaming never gets going.

#include <cstdint>
#include <vector>

#include "orvo/orvo_guardedobject.h"
#include "orvocom/comms/orvocom_comms_portcustomfileistream.h"

namespace orvocom {

class OrvEthernetFileLink;

class OrvEthernetPortFileIStream : public comms::PortCustomFileIStream
{
public:
    enum Mode : int
    {
        StreamingUnconfirmed = 0,
        BlockByBlock = 1,
        StreamingConfirmed = 2,
    };

    OrvEthernetPortFileIStream(OrvEthernetFileLink& port, std::uint8_t kind);

    std::uint32_t open(std::uint64_t* size, orvo::PortCanRunChecker& checker) override;
    std::uint32_t seek(std::uint64_t offset, orvo::PortCanRunChecker& checker) override;
    std::uint32_t read(void* buffer, unsigned length, unsigned* count, orvo::PortCanRunChecker& checker) override;
    std::uint32_t cancel(orvo::PortCanRunChecker& checker) override;
    std::uint32_t complete(orvo::PortCanRunChecker& checker) override;
    std::uint32_t erase(std::uint32_t* code, orvo::PortCanRunChecker& checker) override;
    bool isLogFile() override;

    std::uint64_t fileSize() const
    {
        return m_size;
    }
    std::uint32_t blockSize() const
    {
        return m_blockSize;
    }
    int mode() const
    {
        return m_mode;
    }
    unsigned burstSize() const
    {
        return m_burstSize;
    }

private:
    bool portAlive() const;
    std::uint32_t readBlocks(std::uint8_t* buffer, unsigned length, unsigned* count, orvo::PortCanRunChecker& checker);
    std::uint32_t readStreaming(std::uint8_t* buffer, unsigned length, unsigned* count,
                                orvo::PortCanRunChecker& checker);
    std::uint32_t requestNextBurst();
    void fetchMissingOneByOne();
    void storeBlock(std::uint32_t bit, const std::uint8_t* data, std::size_t length);
    void dropBuffered();

    OrvEthernetFileLink* m_port;
    orvo::RefCountedGuardedPtr<orvo::RefCountedGuardedObject> m_keep;
    std::uint8_t m_kind;
    std::uint64_t m_size = 0;
    std::uint32_t m_blockSize = 0;
    std::uint32_t m_nextBlock = 0;
    std::vector<std::uint8_t> m_block;
    std::size_t m_blockPos = 0;
    std::uint32_t m_totalBlocks = 0;
    int m_mode = StreamingUnconfirmed;
    unsigned m_failedStreamingReads = 0;
    unsigned m_burstSize = 16;
    std::uint32_t m_burstBlocks = 0;
    std::uint32_t m_burstFirst = 0;
    std::uint32_t m_burstMissing = 0;
    std::uint32_t m_burstBlockLength = 0;
    std::vector<std::uint8_t> m_received; // one bit per block of the burst
    std::vector<std::uint8_t> m_burst;
    std::vector<std::uint8_t> m_output;
    std::size_t m_outputPos = 0;
    unsigned m_failedWaits = 0;
};

} // namespace orvocom
