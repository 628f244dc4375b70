#pragma once
// The in-memory port on which the ECU simulator builds: the engine writes requests into one
// queue and reads replies from the other; the simulator's thread takes the requests and supplies
// the replies. Always open. Neither queue is let grow past 4096 bytes by a writer.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "orvo/orvo_monitoredport.h"
#include "orvo/platform/event.h"
#include "orvocom/comms/orvocom_comms_port.h"

namespace orvocom::comms {

class PortAdapter : public Port
{
public:
    /// Bytes a queue may hold before writers get PortOverflow.
    static constexpr std::size_t kQueueLimit = 4096;

    PortAdapter();
    ~PortAdapter() override;

    std::uint32_t open() override;
    std::uint32_t close() override;
    /// Waits once, up to 25 ms per requested byte; the checker is not consulted.
    std::uint32_t read(void* buffer, unsigned length, unsigned* count, orvo::PortCanRunChecker& checker) override;
    std::uint32_t readAppend(std::vector<std::uint8_t>& bytes, unsigned count,
                             orvo::PortCanRunChecker& checker) override;
    std::uint32_t writeAll(const std::vector<std::uint8_t>& bytes) override;
    /// Never blocks; stores what fits and reports PortOverflow for the rest.
    std::uint32_t write(const void* data, unsigned length, unsigned* count) override;
    void purge() override;
    /// Sleeps the time first when the flag is clear.
    void purgeAndDrain(unsigned ms, bool flag, orvo::PortCanRunChecker& checker) override;
    void setCaptureSink(std::shared_ptr<orvo::orvcap::Sink> sink) override;

    /// Called, without the lock, after every write that stored at least one byte.
    virtual void onWritten() = 0;
    virtual void onBeforeRead() = 0;
    /// Moves up to count request bytes onto out, waiting up to 100 ms when none are queued;
    /// true when exactly count bytes were moved.
    virtual bool takeWritten(std::vector<std::uint8_t>& out, unsigned count);
    /// Queues reply bytes; false, and nothing queued, when more than 4096 were already waiting.
    virtual bool supplyReadData(const std::vector<std::uint8_t>& bytes);
    virtual void clearWritten();

protected:
    std::mutex m_mutex;
    /// Set by the derived class; released by this destructor.
    std::unique_ptr<orvo::platform::Event> m_event;
    std::condition_variable m_dataAvailable;
    std::condition_variable m_requestAvailable;
    orvo::MonitoredPort m_trace;
    std::vector<std::uint8_t> m_rxQueue;
    std::vector<std::uint8_t> m_txQueue;
    unsigned m_wanted = 0;

private:
    std::shared_ptr<orvo::orvcap::Sink> m_sink;
};

} // namespace orvocom::comms
