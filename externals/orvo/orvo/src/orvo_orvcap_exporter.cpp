#include "orvo/orvo_orvcap_exporter.h"

#include <algorithm>
#include <cstdio>

#include "orvo/orvo_dom.h"
#include "orvo/orvo_orvcap_file.h"
#include "orvo/orvo_orvcap_span.h"

namespace orvo::orvcap {

namespace {

constexpr std::uint32_t kTextMode = TFileStream::ModeCreate;
constexpr std::uint32_t kHtmlMode = TFileStream::ModeCreate | TFileStream::ModeShare;

const char* const kHtmlHead[] = {
    "<html>",
    "<title>Trace</title>",
    "<style>",
    "*{font-family:monospace,\"consolas\",\"courier new\";font-size:11px;}",
    "m-tx{color:dodgerblue;display:block;}",
    "m-rx{color:seagreen;display:block;}",
    "m-nfo{color:black;display:block;}",
    "m-err{color:crimson;display:block;}",
    "m-wrn{color:goldenrod;display:block;}",
    "m-dbg{color:purple;display:block;}",
    "m-etx{color:salmon;display:block;}",
    "m-erx{color:crimson;display:block;}",
    "m-unk{color:black;display:block;}",
    "</style>",
    "<body>",
};

} // namespace

Exporter::Exporter(File& file, const String& path) : m_file(file), m_path(path)
{
}

Exporter::~Exporter() = default;

std::string Exporter::timeText(std::uint64_t timeUs)
{
    const std::uint64_t ms = timeUs / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u:%03u", unsigned((ms / 3600000) % 24), unsigned((ms / 60000) % 60),
                  unsigned((ms / 1000) % 60), unsigned(ms % 1000));
    return text;
}

const char* Exporter::kindName(RecordKind kind)
{
    switch (kind) {
    case RecordKind::Transmitted: return "TX";
    case RecordKind::Received: return "RX";
    case RecordKind::Warning: return "WRN";
    case RecordKind::Error: return "ERR";
    case RecordKind::TransmitFailed: return "ETX";
    case RecordKind::ReceiveFailed: return "ERX";
    default: return "";
    }
}

std::string Exporter::hexText(const std::uint8_t* bytes, std::size_t count)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back(kDigits[bytes[i] >> 4]);
        out.push_back(kDigits[bytes[i] & 0xF]);
    }
    return out;
}

void Exporter::openOutput(std::uint32_t mode)
{
    m_output.open(m_path, mode);
}

void Exporter::put(const std::string& text)
{
    m_output.write(text.data(), std::uint32_t(text.size()));
}

void Exporter::put(const char* text)
{
    put(std::string(text));
}

bool Exporter::exportRange()
{
    const auto written = std::uint32_t(std::min<std::uint64_t>(m_file.recordCount(), 0xFFFFFFFFu));
    std::uint32_t first = m_first;
    // Records not written yet cannot be exported: the range ends at the last one.
    std::uint32_t end = first == m_end ? written : std::min(m_end, written);
    first = std::min(first, end);
    const std::uint32_t total = end - first;
    std::uint32_t remaining = total;
    Span span;
    while (remaining != 0) {
        const std::uint32_t requested = std::min(kSpanRecords, remaining);
        span.setEnd(m_file, first, std::uint64_t(first) + requested);
        bool ended = false;
        for (std::size_t i = 0; i < span.size() && !ended; ++i) {
            const RecordView record = span.record(i);
            if (record.kind == RecordKind::Expired)
                ended = true;
            else
                writeRecord(record);
        }
        first += requested;
        remaining = ended ? 0 : remaining - requested;
        if (m_progress && !m_progress(total - remaining, total))
            return false;
    }
    return true;
}

TxtExporter::~TxtExporter() = default;

bool TxtExporter::run()
{
    try {
        openOutput(kTextMode);
        const bool done = exportRange();
        m_output.close();
        return done;
    } catch (...) {
        m_output.close();
        throw;
    }
}

void TxtExporter::writeRecord(const RecordView& record)
{
    if (record.tag == kHiddenTag)
        return;
    std::string line;
    if (record.time != 0) {
        line = timeText(record.time);
        line += ' ';
    }
    line += kindName(record.kind);
    line += ' ';
    if (record.tag == kTextTag)
        line.append(reinterpret_cast<const char*>(record.payload), record.payloadLength);
    else if (record.tag == kExpiredTag)
        line += "<expired>";
    else
        line += hexText(record.payload, record.payloadLength);
    line += '\n';
    put(line);
}

HtmlExporter::HtmlExporter(File& file, const String& path)
    : Exporter(file, path), m_format(std::make_unique<XmlFormat>())
{
}

HtmlExporter::~HtmlExporter() = default;

const char* HtmlExporter::elementName(RecordKind kind)
{
    switch (kind) {
    case RecordKind::Transmitted: return "m-tx";
    case RecordKind::Received: return "m-rx";
    case RecordKind::Information: return "m-nfo";
    case RecordKind::Warning: return "m-wrn";
    case RecordKind::Error: return "m-err";
    case RecordKind::Debug: return "m-dbg";
    case RecordKind::TransmitFailed: return "m-etx";
    case RecordKind::ReceiveFailed: return "m-erx";
    default: return "m-unk";
    }
}

bool HtmlExporter::run()
{
    try {
        openOutput(kHtmlMode);
        for (const char* line : kHtmlHead) {
            put(line);
            put("\n");
        }
        const bool done = exportRange();
        put("</body>\n</html>\n");
        m_output.close();
        return done;
    } catch (...) {
        m_output.close();
        throw;
    }
}

void HtmlExporter::writeRecord(const RecordView& record)
{
    const char* element = elementName(record.kind);
    std::string line = std::string("<") + element + ">";
    if (record.time != 0) {
        line += timeText(record.time);
        line += ' ';
    }
    line += kindName(record.kind);
    line += ' ';
    const bool traffic = record.kind == RecordKind::Transmitted || record.kind == RecordKind::Received;
    if (!traffic && record.tag == kTextTag) {
        const String text = FromUtf8(std::string(reinterpret_cast<const char*>(record.payload), record.payloadLength));
        line += ToUtf8(m_format->escape(text, XmlFormat::Mode::Text));
    } else {
        line += hexText(record.payload, record.payloadLength);
    }
    line += "</";
    line += element;
    line += ">\n";
    put(line);
}

} // namespace orvo::orvcap
