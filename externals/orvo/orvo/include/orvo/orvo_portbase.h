#pragma once
// Byte-stream port interface. The virtual operations take no lock and never throw; callers on
// other threads use the locked operations, which hold the recursive port lock around them.

#include <cstdint>
#include <vector>

#include "orvo/orvo_commserror.h"
#include "orvo/orvo_criticalsection.h"
#include "orvo/orvo_monitoredport.h"
#include "orvo/orvo_portcanrunchecker.h"

namespace orvo {

class PortBase : public MonitoredPort
{
public:
    PortBase();
    ~PortBase() override;

    virtual bool isOpen() const = 0;
    virtual CommsErrors status();
    /// Pending line errors and the bytes waiting (0 where the device cannot tell).
    virtual CommsErrors status(unsigned& bytesWaiting) = 0;
    /// Discards received but unread data.
    virtual void purge() = 0;
    /// Reads up to `length` bytes; `got` may be null.
    virtual CommsErrors read(void* buffer, unsigned length, unsigned* got, PortCanRunChecker& checker) = 0;
    /// `written` may be null.
    virtual CommsErrors write(const void* data, unsigned length, unsigned* written) = 0;
    /// Transmission time of one character in milliseconds.
    virtual double byteTimeMs() = 0;
    /// Reads `count` more bytes onto the end of `bytes`.
    virtual CommsErrors readAppend(std::vector<std::uint8_t>& bytes, unsigned count, PortCanRunChecker& checker);
    /// Discards incoming data; the default purges and ignores the times.
    virtual void drain(unsigned quietMs, unsigned timeoutMs, PortCanRunChecker& checker);

    void purgeLocked();
    CommsErrors writeLocked(const void* data, unsigned length, unsigned* written);
    /// ErrorIncomplete alone when fewer bytes went than the vector holds.
    CommsErrors writeVector(const std::vector<std::uint8_t>& bytes);
    CommsErrors readLocked(void* buffer, unsigned length, unsigned* got, PortCanRunChecker& checker);
    CommsErrors readAppendLocked(std::vector<std::uint8_t>& bytes, unsigned count, PortCanRunChecker& checker);
    /// Appends whatever is waiting.
    CommsErrors readAvailable(std::vector<std::uint8_t>& bytes, PortCanRunChecker& checker);
    void drainLocked(unsigned timeoutMs, PortCanRunChecker& checker);
    /// Sleeps 10 ms, then drains only when the checker allows and a byte is waiting.
    void drainIfPending(unsigned quietMs, unsigned timeoutMs, PortCanRunChecker& checker);

protected:
    CriticalSection m_portLock;
};

} // namespace orvo
