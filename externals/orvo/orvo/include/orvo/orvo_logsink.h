#pragma once
// A receiver of log entries as records: a small header and the entry's text bytes. The
// application log is one (ApplicationLogSink); readers that log their findings write to any.

#include <cstddef>
#include <cstdint>
#include <string>

#include "orvo/orvo_logging.h"

namespace orvo::logging {

struct SinkRecordHeader
{
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    std::uint8_t level = 0;
    std::uint16_t kind = 0; ///< passed on unchanged
};

class LogSink
{
public:
    virtual ~LogSink();
    virtual void write(const SinkRecordHeader& header, const char* bytes, std::size_t count) = 0;
};

/// One entry: the header (0, 0, level, 3) and the text's bytes.
void writeToSink(LogSink& sink, Level level, const std::string& text);

/// Entries go to the process-wide application log at their level (passed on as it is), the text
/// read as UTF-8.
class ApplicationLogSink : public LogSink
{
public:
    void write(const SinkRecordHeader& header, const char* bytes, std::size_t count) override;
};

} // namespace orvo::logging
