#include "orvo/orvo_logsink.h"

namespace orvo::logging {

LogSink::~LogSink() = default;

void writeToSink(LogSink& sink, Level level, const std::string& text)
{
    SinkRecordHeader header;
    header.level = static_cast<std::uint8_t>(level);
    header.kind = 3;
    sink.write(header, text.data(), text.size());
}

void ApplicationLogSink::write(const SinkRecordHeader& header, const char* bytes, std::size_t count)
{
    log(static_cast<Level>(header.level), FromUtf8(std::string(bytes, count)));
}

} // namespace orvo::logging
