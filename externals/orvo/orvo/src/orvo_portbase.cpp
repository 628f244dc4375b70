#include "orvo/orvo_portbase.h"

#include <chrono>
#include <thread>

namespace orvo {

PortBase::PortBase() = default;

PortBase::~PortBase() = default;

CommsErrors PortBase::status()
{
    unsigned waiting = 0;
    return status(waiting);
}

CommsErrors PortBase::readAppend(std::vector<std::uint8_t>& bytes, unsigned count, PortCanRunChecker& checker)
{
    const std::size_t oldSize = bytes.size();
    bytes.resize(oldSize + count);
    CommsErrors result;
    if (count == 0)
        return result;
    unsigned done = 0;
    while (checker.canRun())
    {
        unsigned got = 0;
        result = read(bytes.data() + oldSize + done, count - done, &got, checker);
        done += got;
        if (done >= count || result)
        {
            bytes.resize(oldSize + done);
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return result;
}

void PortBase::drain(unsigned, unsigned, PortCanRunChecker&)
{
    if (isOpen())
        purge();
}

void PortBase::purgeLocked()
{
    CriticalSection::Scope lock(m_portLock);
    purge();
}

CommsErrors PortBase::writeLocked(const void* data, unsigned length, unsigned* written)
{
    CriticalSection::Scope lock(m_portLock);
    return write(data, length, written);
}

CommsErrors PortBase::writeVector(const std::vector<std::uint8_t>& bytes)
{
    CriticalSection::Scope lock(m_portLock);
    unsigned written = 0;
    const CommsErrors result =
        write(bytes.empty() ? nullptr : bytes.data(), static_cast<unsigned>(bytes.size()), &written);
    if (written != bytes.size())
        return ErrorIncomplete;
    return result;
}

CommsErrors PortBase::readLocked(void* buffer, unsigned length, unsigned* got, PortCanRunChecker& checker)
{
    CriticalSection::Scope lock(m_portLock);
    return read(buffer, length, got, checker);
}

CommsErrors PortBase::readAppendLocked(std::vector<std::uint8_t>& bytes, unsigned count, PortCanRunChecker& checker)
{
    CriticalSection::Scope lock(m_portLock);
    return readAppend(bytes, count, checker);
}

CommsErrors PortBase::readAvailable(std::vector<std::uint8_t>& bytes, PortCanRunChecker& checker)
{
    CriticalSection::Scope lock(m_portLock);
    unsigned waiting = 0;
    const CommsErrors result = status(waiting);
    if (result)
        return result;
    return readAppend(bytes, waiting, checker);
}

void PortBase::drainLocked(unsigned timeoutMs, PortCanRunChecker& checker)
{
    CriticalSection::Scope lock(m_portLock);
    drain(10, timeoutMs, checker);
}

void PortBase::drainIfPending(unsigned quietMs, unsigned timeoutMs, PortCanRunChecker& checker)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!checker.canRun())
        return;
    CriticalSection::Scope lock(m_portLock);
    unsigned waiting = 0;
    status(waiting);
    if (waiting > 0)
        drain(quietMs, timeoutMs, checker);
}

} // namespace orvo
