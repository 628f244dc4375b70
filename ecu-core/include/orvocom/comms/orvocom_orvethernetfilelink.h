#pragma once
// What the Ethernet file streams need of their port: the link's file commands, a read that
// returns one reply's payload, and the read time-out. The Ethernet port implements it; the
// streams keep the port alive through linkOwner() for as long as they exist.

#include <cstdint>

namespace orvo {
class RefCountedGuardedObject;
}

namespace orvocom {

class OrvEthernetFileLink
{
public:
    virtual ~OrvEthernetFileLink() = default;

    /// The counted object that owns this link (the port itself).
    virtual orvo::RefCountedGuardedObject* linkOwner() = 0;

    /// Command 0: size and block size of a file kind.
    virtual std::uint32_t queryFile(std::uint8_t kind, std::uint64_t* size, std::uint32_t* blockSize) = 0;
    /// Command 1: one block, up to length bytes.
    virtual std::uint32_t readBlock(std::uint8_t kind, std::uint32_t index, void* buffer, unsigned length,
                                    unsigned* count) = 0;
    /// Command 2; the ECU's code is handed back.
    virtual std::uint32_t eraseFile(std::uint8_t kind, std::uint32_t* code) = 0;
    /// Command 3: announces a file and learns the block size.
    virtual std::uint32_t beginWrite(std::uint8_t kind, std::uint64_t size, std::uint32_t* blockSize) = 0;
    /// Command 4.
    virtual std::uint32_t writeBlock(std::uint8_t kind, std::uint32_t index, const void* data, unsigned length) = 0;
    /// Command 5.
    virtual std::uint32_t endWrite(std::uint8_t kind, bool abort) = 0;
    /// Command 7: the ECU answers with one datagram per block (index, then the block's bytes).
    virtual std::uint32_t requestBlocks(std::uint8_t kind, std::uint32_t first, std::uint16_t count,
                                        unsigned blockLength) = 0;
    /// At most the payload of one reply.
    virtual std::uint32_t read(void* buffer, unsigned length, unsigned* count) = 0;
    virtual unsigned readTimeoutMs() const = 0;
    virtual void setReadTimeoutMs(unsigned ms) = 0;
};

} // namespace orvocom
