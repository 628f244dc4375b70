#pragma once
// The engine's view of a file that a port reads from the ECU itself. The engine calls open once,
// then read (in chunks of at most 1024 bytes), then cancel or complete; seek may follow open to
// resume, erase may follow a completed download. Results are port result words.

#include <cstdint>

#include "orvo/orvo_portcanrunchecker.h"
#include "orvo/orvo_rcobject.h"

namespace orvocom::comms {

class PortCustomFileIStream : public orvo::RCObject
{
public:
    /// Learns the file's size.
    virtual std::uint32_t open(std::uint64_t* size, orvo::PortCanRunChecker& checker) = 0;
    /// Continues reading from a byte offset.
    virtual std::uint32_t seek(std::uint64_t offset, orvo::PortCanRunChecker& checker) = 0;
    virtual std::uint32_t read(void* buffer, unsigned length, unsigned* count, orvo::PortCanRunChecker& checker) = 0;
    virtual std::uint32_t cancel(orvo::PortCanRunChecker& checker) = 0;
    virtual std::uint32_t complete(orvo::PortCanRunChecker& checker) = 0;
    /// Deletes the file in the ECU; the ECU's code is handed back.
    virtual std::uint32_t erase(std::uint32_t* code, orvo::PortCanRunChecker& checker) = 0;
    virtual bool isLogFile() = 0;
};

} // namespace orvocom::comms
