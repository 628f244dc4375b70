#pragma once
// The capture sink of the process: port traces on any thread queue serialised records; one
// worker thread ("orvcap::Logger") appends each queued batch to the capture file.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "orvo/orvo_orvcap_sink.h"

namespace orvo::orvcap {

class File;

class Logger : public Sink
{
public:
    /// The file must be open for writing.
    explicit Logger(std::shared_ptr<File> file);
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;
    /// Stops the worker after it has written what is queued.
    ~Logger() override;

    bool isRunning() const override;
    /// Never touches the file.
    void write(const TraceRecord& record, const PayloadPiece* pieces, std::size_t count) override;

    /// Appends one record in the capture's serialised form.
    static void serialise(const TraceRecord& record, const PayloadPiece* pieces, std::size_t count,
                          std::vector<std::uint8_t>& out);
    /// The serialised length of a record with that payload.
    static std::uint32_t recordLength(std::size_t payload, bool hasCanId);

private:
    void run();

    std::shared_ptr<File> m_file;
    std::vector<std::uint8_t> m_buffer;
    mutable std::recursive_mutex m_mutex;
    std::condition_variable_any m_wake;
    bool m_running = true;
    std::thread m_thread;
};

} // namespace orvo::orvcap
