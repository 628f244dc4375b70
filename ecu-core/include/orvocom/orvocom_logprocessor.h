#pragma once
// Turns one raw internal ECU log into a processed log file on the log-processing thread. The
// stream arrives positioned just behind the kind's signature (EcuLogFile). What is here reads
// and checks the raw log's header for every kind: its channels, their sample sizes, the frame
// layout and how many whole frames the file holds, and the corrupt-block list the download
// left beside it. Every read stays within the file: a header cut short fails with
// orvo::EReadError, a header that contradicts itself with BadLogFile.

#include <cstdint>
#include <vector>

#include "orvo/orvo_string.h"
#include "orvocom/orvocom_logchannelrecord.h"
#include "orvocom/orvocom_segmentedarray.h"

namespace orvo {
class TFileStream;
}

namespace orvocom {

class ICalibration;
class IProcessLogDelegate;
class Kiv;

class LogProcessor
{
public:
    /// An event of the log: three 32-bit words (kind, calendar stamp, elapsed time).
    struct Event
    {
        std::uint32_t kind = 0;
        std::uint32_t stamp = 0;
        std::uint32_t elapsed = 0;
    };

    /// Reads the option "log rate" of the calibration's definition; both may be null.
    LogProcessor(std::uint32_t kind, std::uint32_t sizeLow, std::uint32_t sizeHigh, ICalibration* calibration,
                 IProcessLogDelegate* delegate);
    ~LogProcessor();
    LogProcessor(const LogProcessor&) = delete;
    LogProcessor& operator=(const LogProcessor&) = delete;

    /// 1 marks the processor for full processing.
    void setFlags(std::uint32_t flags) { m_flags = flags; }
    void setTexts(const orvo::String& text1, const orvo::String& text2);

    /// "Validating File...", the header checks, "Validated OK.".
    void validate(orvo::TFileStream& stream);
    /// Reads the corrupt-block file beside the raw log and the header; the frame decoding and
    /// the log-file writer are not part of this build, so it then fails with
    /// ProcessLogException and writes nothing.
    void process(orvo::TFileStream& stream, const orvo::String& rawPath, const orvo::String& outputPath);

    /// "<raw path>.corrupt": a 32-bit block size, then 32-bit block numbers; nothing when absent.
    void readCorruptBlocks(const orvo::String& path);

    std::uint32_t kind() const { return m_kind; }
    std::uint64_t fileSize() const { return m_fileSize; }
    const std::vector<LogChannelRecord>& channels() const { return m_channels; }
    std::uint32_t rate() const { return m_rate; }
    std::uint32_t tickMicros() const { return m_tickMicros; }
    std::uint32_t dataStart() const { return m_dataStart; }
    std::uint32_t fastCount() const { return m_fastCount; }
    std::uint32_t slowCount() const { return m_slowCount; }
    std::uint32_t extraCount() const { return m_extraCount; }
    std::uint64_t frameSize() const { return m_frameSize; }
    std::uint64_t frameCount() const { return m_frameCount; }
    /// Kind 8: where the setup area lies and the entries before it.
    std::uint64_t setupOffset() const { return m_setupOffset; }
    std::uint32_t setupEntryCount() const { return m_setupEntryCount; }
    const std::vector<std::uint32_t>& corruptBlocks() const { return m_corruptBlocks; }
    std::uint32_t corruptBlockSize() const { return m_corruptBlockSize; }
    const SegmentedArray<Event>& events() const { return m_events; }
    bool validateOnly() const { return m_validateOnly; }

private:
    void decode(orvo::TFileStream& stream);
    void decodeFrameHeader(orvo::TFileStream& stream);
    void decodeLinearHeader(orvo::TFileStream& stream);
    void decodeLogAndSetupHeader(orvo::TFileStream& stream);
    void lookUpChannels();
    std::uint64_t sampleSizeOf(std::uint32_t channel) const;
    void countFrames();
    void message(const char* text);
    /// Reports progress, then throws ProcessLogAborted when the thread is stopping.
    void progress(double fraction);
    void checkAbort();

    std::uint32_t m_kind;
    std::uint64_t m_fileSize;
    Kiv* m_kiv = nullptr;
    ICalibration* m_calibration;
    IProcessLogDelegate* m_delegate;
    std::int32_t m_logRateOption = 0;
    std::uint32_t m_flags = 0;
    orvo::String m_text1;
    orvo::String m_text2;
    orvo::String m_rawPath;
    orvo::String m_outputPath;
    bool m_validateOnly = false;

    std::vector<LogChannelRecord> m_channels;
    std::uint32_t m_rate = 0;
    std::uint32_t m_tickMicros = 0;
    std::uint16_t m_headerWord = 0;
    std::uint32_t m_dataStart = 256;
    std::uint32_t m_fastCount = 0;
    std::uint32_t m_slowCount = 0;
    std::uint32_t m_extraCount = 0;
    std::uint64_t m_frameSize = 0;
    std::uint64_t m_frameCount = 0;
    std::uint64_t m_setupOffset = 0;
    std::uint32_t m_setupEntryCount = 0;
    std::uint32_t m_corruptBlockSize = 0;
    std::vector<std::uint32_t> m_corruptBlocks;
    SegmentedArray<Event> m_events{4096};
};

} // namespace orvocom
