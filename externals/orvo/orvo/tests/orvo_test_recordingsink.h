#pragma once
// A capture sink for tests that keeps every event it is handed.

#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "orvo/orvo_commserror.h"
#include "orvo/orvo_orvcap_sink.h"

namespace orvo {
inline void PrintTo(CommsErrors e, std::ostream* os)
{
    *os << "0x" << std::hex << e.value() << std::dec;
}
} // namespace orvo

namespace orvo::test {

struct RecordedEvent
{
    orvcap::TraceRecord record;
    std::string payload;
};

class RecordingSink : public orvcap::Sink
{
public:
    bool isRunning() const override
    {
        return true;
    }
    void write(const orvcap::TraceRecord& record, const orvcap::PayloadPiece* pieces, std::size_t count) override
    {
        RecordedEvent e{record, {}};
        for (std::size_t i = 0; i < count; ++i)
            e.payload.append(static_cast<const char*>(pieces[i].data), pieces[i].length);
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(e));
    }
    std::vector<RecordedEvent> events()
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    /// The payloads of the records of one kind, in order.
    std::vector<std::string> texts(orvcap::RecordKind kind)
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> out;
        for (const auto& e : m_events)
            if (e.record.kind == kind)
                out.push_back(e.payload);
        return out;
    }
    /// The payloads of the text records (those with the text tag), in order.
    std::vector<std::string> textRecords()
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> out;
        for (const auto& e : m_events)
            if (e.record.tag == orvcap::kTextTag)
                out.push_back(e.payload);
        return out;
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_events.clear();
    }

private:
    std::mutex m_mutex;
    std::vector<RecordedEvent> m_events;
};

} // namespace orvo::test
