#pragma once
// The engine's view of a file that a port writes to the ECU itself: open announces the size and
// learns the block size to write in; then write, then abort or complete.

#include <cstdint>

#include "orvo/orvo_portcanrunchecker.h"
#include "orvo/orvo_rcobject.h"

namespace orvocom::comms {

class PortCustomFileOStream : public orvo::RCObject
{
public:
    virtual std::uint32_t open(std::uint64_t size, std::uint32_t* blockSize, orvo::PortCanRunChecker& checker) = 0;
    virtual std::uint32_t write(const void* data, unsigned length, unsigned* count, orvo::PortCanRunChecker& checker) = 0;
    /// The transfer failed or was stopped.
    virtual std::uint32_t abort(orvo::PortCanRunChecker& checker) = 0;
    virtual std::uint32_t complete(orvo::PortCanRunChecker& checker) = 0;
    virtual std::uint32_t erase(std::uint32_t* code, orvo::PortCanRunChecker& checker) = 0;
    virtual bool isLogFile() = 0;
};

} // namespace orvocom::comms
