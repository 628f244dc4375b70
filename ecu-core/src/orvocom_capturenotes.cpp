#include "orvocom/orvocom_capturenotes.h"

#include <string>

#include "orvo/orvo_string.h"
#include "orvo/platform/clock.h"

namespace orvocom {

namespace {
void writeRecord(orvo::orvcap::Sink& sink, orvo::orvcap::RecordKind kind, const void* data, std::size_t length)
{
    orvo::orvcap::TraceRecord record;
    record.time = std::uint64_t(orvo::platform::localTimeOfDayMicroseconds());
    record.kind = kind;
    record.tag = orvo::orvcap::kTextTag;
    const orvo::orvcap::PayloadPiece piece{data, length};
    sink.write(record, &piece, 1);
}
} // namespace

void writeCaptureNote(const std::shared_ptr<orvo::orvcap::Sink>& sink, orvo::orvcap::RecordKind kind,
                      const orvo::String& text)
{
    if (!sink)
        return;
    const std::string utf8 = orvo::ToUtf8(text);
    writeRecord(*sink, kind, utf8.data(), utf8.size());
}

void writeCaptureNote(const std::shared_ptr<orvo::orvcap::Sink>& sink, CommsMsgLevel level, const orvo::String& text)
{
    using orvo::orvcap::RecordKind;
    switch (level)
    {
    case CommsMsgInfo: writeCaptureNote(sink, RecordKind::Information, text); break;
    case CommsMsgWarning: writeCaptureNote(sink, RecordKind::Warning, text); break;
    case CommsMsgError: writeCaptureNote(sink, RecordKind::Error, text); break;
    default: break;
    }
}

void writeCaptureCode(const std::shared_ptr<orvo::orvcap::Sink>& sink, orvo::orvcap::RecordKind kind,
                      std::uint32_t code)
{
    if (!sink)
        return;
    const std::uint8_t bytes[4] = {std::uint8_t(code), std::uint8_t(code >> 8), std::uint8_t(code >> 16),
                                   std::uint8_t(code >> 24)};
    writeRecord(*sink, kind, bytes, sizeof bytes);
}

} // namespace orvocom
