#include "orvo/orvo_orvcap_logger.h"

#include <cstring>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_logging.h"
#include "orvo/orvo_orvcap_file.h"
#include "orvo/orvo_thread.h"

namespace orvo::orvcap {

namespace {

void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

} // namespace

Logger::Logger(std::shared_ptr<File> file) : m_file(std::move(file))
{
    m_thread = std::thread([this] { run(); });
}

Logger::~Logger()
{
    {
        std::lock_guard lock(m_mutex);
        m_running = false;
        m_wake.notify_all();
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    m_buffer.clear();
    m_file.reset();
}

bool Logger::isRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}

std::uint32_t Logger::recordLength(std::size_t payload, bool hasCanId)
{
    return std::uint32_t(((20 + payload + (hasCanId ? 4 : 0) + 3) & ~std::size_t(3)) + 4);
}

void Logger::serialise(const TraceRecord& record, const PayloadPiece* pieces, std::size_t count,
                       std::vector<std::uint8_t>& out)
{
    std::size_t payload = 0;
    for (std::size_t i = 0; i < count; ++i)
        payload += pieces[i].length;
    const std::uint32_t length = recordLength(payload, record.hasCanId);
    const std::size_t at = out.size();
    out.resize(at + length, 0);
    put32(out, at, length);
    out[at + 4] = std::uint8_t(record.kind);
    out[at + 5] = record.hasCanId ? 1 : 0;
    out[at + 6] = std::uint8_t(record.tag);
    out[at + 7] = std::uint8_t(record.tag >> 8);
    put32(out, at + 8, std::uint32_t(record.time));
    put32(out, at + 12, std::uint32_t(record.time >> 32));
    put32(out, at + 16, std::uint32_t(payload));
    std::size_t p = at + 20;
    for (std::size_t i = 0; i < count; ++i) {
        if (pieces[i].length)
            std::memcpy(out.data() + p, pieces[i].data, pieces[i].length);
        p += pieces[i].length;
    }
    if (record.hasCanId)
        put32(out, p, record.canId);
    put32(out, at + length - 4, length);
}

void Logger::write(const TraceRecord& record, const PayloadPiece* pieces, std::size_t count)
{
    std::lock_guard lock(m_mutex);
    if (!m_file)
        return;
    serialise(record, pieces, count, m_buffer);
    m_wake.notify_one();
}

void Logger::run()
{
    setThreadName(String("orvcap::Logger"));
    std::vector<std::uint8_t> batch;
    bool reported = false;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return !m_running || !m_buffer.empty(); });
            if (m_buffer.empty() && !m_running)
                return;
            batch.swap(m_buffer);
        }
        try {
            m_file->append(batch.data(), batch.size());
        } catch (const std::exception& e) {
            if (!reported)
                logging::logError(String("orvcap::Logger: ") + String(e.what()));
            reported = true;
        }
        batch.clear();
    }
}

} // namespace orvo::orvcap
