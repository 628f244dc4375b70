#pragma once
// Turns one downloaded raw internal log into a log file: decodes the raw file (the framed kinds
// 1 to 6, the linear kind 7 and the paged log-and-setup kind 8) into one sample buffer per
// logged channel with segment and event lists, resamples the buffers to standard rates and
// writes a data-file log with a source, a conversion and a display channel per logged channel,
// the segment and event markers, a description and the enciphered calibration. Lives for one
// process or validate call on the log processing thread; its only contact with other threads is
// the delegate.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "orvo/orvo_eccpagereader.h"
#include "orvo/orvo_string.h"
#include "orvo/orvocom_ecudataref.h"
#include "orvocom/orvocom_logsamplespool.h"

namespace orvo {
class TStream;
}

namespace Corvane5 {
class LegacySession;
}

namespace orvocom {

class ComType;
class ICalibration;
class IProcessLogDelegate;
class Kiv;

/// One logged channel.
struct LogChannelFileData
{
    std::uint16_t comCode = 0;
    std::uint8_t descriptorByte2 = 0;
    std::uint32_t multiplier = 0;
    std::uint32_t sampleSize = 0;
    /// Decoded samples at the logged rate (kinds 1 to 7), sized once before decoding.
    std::vector<std::uint8_t> raw;
    std::uint32_t bytesStored = 0;
    std::vector<std::uint8_t> resampled;
    /// Samples of kind 8 decoding.
    LogSampleSpool spool;
    /// Microseconds (kind 8); 0 for kinds 1 to 7.
    std::uint64_t samplePeriod = 0;
    std::uint8_t rateIndex = 0;
    /// First channel only: multiplier times rate.
    std::uint64_t nominalPeriod = 0;
    const ComType* object = nullptr;
    std::int32_t duplicateIndex = 0;
    EcuDataRef range{};

    /// Stores one sample while the buffer has room.
    void store(const std::uint8_t* sample, std::uint32_t size);
};

struct LogSegmentRecord
{
    static constexpr std::uint32_t kEndOfList = 0xFFFFFFFF;
    /// Milliseconds once closed.
    std::uint32_t time = 0;
    /// The counter that started the segment; 0xFFFF for an erased gap.
    std::uint32_t counter = 0;
    std::uint32_t frame = 0;
    /// The segment starts where the ring buffer wrapped.
    bool restart = false;
};

/// Event kind, calendar stamp (year - 2000, month, day, hour, minute, second, hundredths) and the
/// milliseconds since the start of the log.
struct LogEventRecord
{
    static constexpr std::uint8_t kCorruptBlock = 5;
    std::uint8_t bytes[8] = {};
    std::uint32_t timeMs = 0;

    std::uint8_t kind() const { return bytes[0]; }
};

class LogProcessor : public orvo::ECCStreamMessage
{
public:
    /// The definition is the calibration's; the "log rate" option's raw value, when the
    /// definition has one, overrides the rate of kind 6 logs.
    LogProcessor(std::uint32_t kind, std::uint64_t fileSize, ICalibration* calibration, IProcessLogDelegate* delegate);
    ~LogProcessor() override;
    LogProcessor(const LogProcessor&) = delete;
    LogProcessor& operator=(const LogProcessor&) = delete;

    /// Forwards to the delegate.
    void message(const orvo::String& text) override;

    /// Reads the corrupt-block file beside the raw file, decodes the raw file (the stream stands
    /// just after its header) and writes the log file unless a model decoder has written it.
    void process(orvo::TStream& stream, const orvo::String& rawPath, const orvo::String& outputPath);
    /// Decodes the headers only (kind 8 in full), storing nothing.
    void validate(orvo::TStream& stream);
    void read(orvo::TStream& stream);
    void readCorruptBlocks(const orvo::String& rawPath);
    /// Resamples, resolves the channels and saves the log file; nothing is saved on any error.
    void write(const orvo::String& outputPath);

    /// Converts a log-and-setup file whose setup this processor does not read ("ZQ80M LOG ")
    /// into the output file itself: (delegate, definition, raw path, output path) -> success.
    /// Registered by the logger layer above the ECU core; without one such files fail.
    using ModelDecoder =
        std::function<bool(IProcessLogDelegate*, Kiv*, const orvo::String&, const orvo::String&)>;
    static void setModelDecoder(ModelDecoder decoder);

    /// Kind 8 block reader: false without reading when fewer than `count` bytes remain.
    static bool readBlock(orvo::ECCPageReader& reader, std::uint8_t* buffer, std::uint32_t count,
                          std::uint64_t& remaining);

    // --- what decoding found ---
    Kiv* definition = nullptr;
    std::uint32_t kind = 0;
    std::uint64_t fileSize = 0;
    ICalibration* calibration = nullptr;
    orvo::String rawPath;
    orvo::String outPath;
    orvo::String notes;
    /// Bit 0: compose the description text.
    std::uint32_t flags = 1;
    orvo::String notes2;
    /// Written as item 227 when set (UTF-8, not owned).
    const char* extraText = nullptr;
    std::uint8_t channelCountByte = 0;
    std::uint16_t channelCount = 0;
    std::uint16_t headerWord = 0;
    std::uint32_t tickMicros = 0;
    std::uint16_t dataStart = 256;
    std::vector<LogChannelFileData> channels;
    std::uint32_t fastCount = 0;
    std::uint32_t slowCount = 0;
    std::uint32_t extraCount = 0;
    std::uint32_t frameSize = 0;
    std::uint32_t frameCount = 0;
    std::uint32_t decodedFrames = 0;
    std::uint32_t runTimeMs = 0;
    std::uint32_t rate = 0;
    std::uint32_t logRateOption = 0;
    std::vector<std::uint8_t> frameBuffer;
    bool resample = true;
    std::uint32_t segmentCount = 0;
    std::vector<LogSegmentRecord> segments;
    /// A deque never moves what it holds, however long the log.
    std::deque<LogEventRecord> events;
    IProcessLogDelegate* delegate = nullptr;
    std::uint16_t rootItemType = 3;
    bool validateOnly = false;
    bool alreadyWritten = false;
    std::uint32_t corruptBlockSize = 0;
    std::deque<std::uint32_t> corruptBlocks;
    std::uint32_t corruptCursor = 0;

    /// Throws ProcessLogAborted when the delegate says the thread should stop.
    void checkAbort() const;
    /// Reports the fraction, then checks for an abort.
    void progress(double fraction) const;
    /// Translated, then to the delegate.
    void report(const char* text) const;

private:
    /// Throws BadLogFile when fewer than `bytes` bytes follow the stream's position.
    static void requireHeader(orvo::TStream& stream, std::uint64_t bytes);
    void decode(orvo::TStream& stream);
    void decodeFramed(orvo::TStream& stream);
    void decodeLinear(orvo::TStream& stream);
    void decodeLogAndSetupFile(orvo::TStream& stream);
    void decodeLogAndSetup(orvo::TStream& stream, std::uint64_t setupOffset, std::uint64_t logOffset);
    void passCorruptBlocks(std::uint64_t position);
    std::uint32_t channelZeroElapsedMs() const;

    struct CounterState;
    struct FrameSlot;
    std::vector<FrameSlot> frameLayout() const;
    void applyCounter(CounterState& state, std::uint16_t counter, const std::vector<FrameSlot>& layout);
    void storeFrame(const std::vector<FrameSlot>& layout);
    void newSegment(std::uint32_t counter);
    void restartAt(CounterState& state);
    std::uint32_t segmentTime(std::uint32_t frames) const;
    void finishDecoding(const CounterState& state);
    void closeSegments(const CounterState& state);
    void undoWrap(const CounterState& state);

    void resampleChannels();
    void resolveChannels();
    void writeChannel(Corvane5::LegacySession& session, std::size_t index);
    void writeCalibrationImage(Corvane5::LegacySession& session);
    orvo::String description() const;
};

} // namespace orvocom
