#pragma once
// Readable exports of a range of capture records: one text line per record, or an HTML page with
// one coloured element per record. Exports run on a worker; the capture is read 256 records at a
// time through spans, so the logger may go on appending meanwhile.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "orvo/orvo_orvcap_sink.h"
#include "orvo/orvo_string.h"
#include "orvo/orvo_tfilestream.h"

namespace orvo {
class XmlFormat;
}

namespace orvo::orvcap {

class File;
struct RecordView;

class Exporter
{
public:
    /// (records done, records in the range); false cancels the export.
    using Progress = std::function<bool(std::uint32_t done, std::uint32_t total)>;
    static constexpr std::uint32_t kSpanRecords = 256;

    /// The range starts empty, which exports every record.
    Exporter(File& file, const String& path);
    virtual ~Exporter();
    Exporter(const Exporter&) = delete;
    Exporter& operator=(const Exporter&) = delete;

    virtual void writeRecord(const RecordView& record) = 0;
    /// True when the range was exported, false when the progress callback cancelled it (the
    /// partial file stays). Errors of the capture and the output pass on, the output closed.
    virtual bool run() = 0;

    /// Records [first, end); first == end means the whole capture.
    void setRange(std::uint32_t first, std::uint32_t end)
    {
        m_first = first;
        m_end = end;
    }
    void setProgress(Progress progress)
    {
        m_progress = std::move(progress);
    }

    /// hh:mm:ss:mmm of the record time (microseconds), the hours taken modulo 24.
    static std::string timeText(std::uint64_t timeUs);
    /// "TX", "RX", "WRN", "ERR", "ETX", "ERX"; empty for the other kinds.
    static const char* kindName(RecordKind kind);
    /// Upper-case hexadecimal pairs without separators.
    static std::string hexText(const std::uint8_t* bytes, std::size_t count);

protected:
    void openOutput(std::uint32_t mode);
    /// The records of the range through writeRecord; false when cancelled.
    bool exportRange();
    void put(const std::string& text);
    void put(const char* text);

    File& m_file;
    std::uint32_t m_first = 0;
    std::uint32_t m_end = 0;
    Progress m_progress;
    String m_path;
    TFileStream m_output;
};

class TxtExporter : public Exporter
{
public:
    using Exporter::Exporter;
    ~TxtExporter() override;

    void writeRecord(const RecordView& record) override;
    bool run() override;
};

class HtmlExporter : public Exporter
{
public:
    HtmlExporter(File& file, const String& path);
    ~HtmlExporter() override;

    void writeRecord(const RecordView& record) override;
    bool run() override;

    /// The element of a record kind: "m-tx", "m-rx", ..., "m-unk" for an unknown kind.
    static const char* elementName(RecordKind kind);

private:
    std::unique_ptr<XmlFormat> m_format;
};

} // namespace orvo::orvcap
