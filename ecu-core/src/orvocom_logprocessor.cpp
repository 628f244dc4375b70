#include "orvocom/orvocom_logprocessor.h"

#include <algorithm>
#include <cstring>

#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_tfilestream.h"
#include "orvo/orvo_tstream.h"
#include "orvo/orvocom_icalibration.h"
#include "orvocom/orvocom_ecucomcode.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_processlogexception.h"
#include "orvocom/orvocom_processlogthread.h"

namespace orvocom {

ProcessLogAborted::ProcessLogAborted() : orvo::Exception(orvo::translate(orvo::String("Aborted"))) {}

namespace {

orvo::String tr(const char* text)
{
    return orvo::translate(orvo::String(text));
}

std::uint16_t be16(const std::uint8_t* p)
{
    return std::uint16_t((p[0] << 8) | p[1]);
}

std::uint16_t le16(const std::uint8_t* p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}

} // namespace

void LogProcessor::requireHeader(orvo::TStream& stream, std::uint64_t bytes)
{
    if (stream.position() > stream.size() || bytes > stream.size() - stream.position())
        throw BadLogFile(tr("Error in file - the header exceeds the end of the file."));
}

namespace {

/// The raw file read in large pieces: the decoders take frames, the corrupt-block pass the
/// position. A read gives fewer bytes than asked only at the end of the file.
class RawLogReader
{
public:
    explicit RawLogReader(orvo::TStream& stream) : m_stream(stream), m_size(stream.size()), m_position(stream.position())
    {
    }

    void seek(std::uint64_t position) { m_position = position; }
    std::uint64_t position() const { return m_position; }

    std::size_t read(std::uint8_t* destination, std::size_t count)
    {
        std::size_t done = 0;
        while (done < count)
        {
            if (m_position < m_windowStart || m_position >= m_windowStart + m_windowLength)
                if (!refill())
                    break;
            const std::size_t at = std::size_t(m_position - m_windowStart);
            const std::size_t n = std::min(count - done, m_windowLength - at);
            std::memcpy(destination + done, m_window.data() + at, n);
            done += n;
            m_position += n;
        }
        return done;
    }

private:
    bool refill()
    {
        if (m_position >= m_size)
            return false;
        const std::size_t n = std::size_t(std::min<std::uint64_t>(kWindow, m_size - m_position));
        // No bigger than the rest of the file: a small log costs no large buffer.
        if (m_window.size() < n)
            m_window.resize(n);
        try
        {
            if (!m_stream.seek(std::int64_t(m_position), 0))
                return false;
            m_stream.read(m_window.data(), std::uint32_t(n));
        }
        catch (const orvo::EReadError&)
        {
            // The file shrank under us: it ends here.
            m_windowLength = 0;
            return false;
        }
        m_windowStart = m_position;
        m_windowLength = n;
        return true;
    }

    static constexpr std::size_t kWindow = 256 * 1024;
    orvo::TStream& m_stream;
    std::uint64_t m_size;
    std::uint64_t m_position;
    std::vector<std::uint8_t> m_window;
    std::uint64_t m_windowStart = 0;
    std::size_t m_windowLength = 0;
};

} // namespace

/// Where one sample lies in a frame and how many of its bytes the channel keeps.
struct LogProcessor::FrameSlot
{
    std::uint32_t channel;
    std::uint32_t offset;
    std::uint32_t width;
    std::uint32_t kept;
};

// --- the channel ---

void LogChannelFileData::store(const std::uint8_t* sample, std::uint32_t size)
{
    if (size == 0 || bytesStored + size > raw.size())
        return;
    // Samples are one or two bytes: a call to memcpy would cost more than the copy.
    std::uint8_t* to = raw.data() + bytesStored;
    to[0] = sample[0];
    if (size == 2)
        to[1] = sample[1];
    else if (size > 2)
        std::memcpy(to + 1, sample + 1, size - 1);
    bytesStored += size;
}

// --- construction, checks and texts ---

LogProcessor::LogProcessor(std::uint32_t kind, std::uint64_t fileSize, ICalibration* calibration,
                           IProcessLogDelegate* delegate)
    : definition(calibration ? calibration->getKiv() : nullptr),
      kind(kind),
      fileSize(fileSize),
      calibration(calibration),
      delegate(delegate)
{
    if (definition)
        if (const Option* option = definition->findOption(orvo::String("log rate")))
        {
            const Var value = option->readRaw(Axes::empty(), nullptr, calibration);
            logRateOption = Var::isFloating(value.type) ? std::uint32_t(value.toDouble()) : std::uint32_t(value.toInt());
        }
}

LogProcessor::~LogProcessor() = default;

void LogProcessor::message(const orvo::String& text)
{
    if (delegate)
        delegate->onMessage(text);
}

void LogProcessor::report(const char* text) const
{
    if (delegate)
        delegate->onMessage(tr(text));
}

void LogProcessor::checkAbort() const
{
    if (delegate && !delegate->isRunning())
        throw ProcessLogAborted();
}

void LogProcessor::progress(double fraction) const
{
    if (delegate)
        delegate->onProgress(fraction);
    checkAbort();
}

// --- entry points ---

void LogProcessor::process(orvo::TStream& stream, const orvo::String& raw, const orvo::String& output)
{
    rawPath = raw;
    outPath = output;
    readCorruptBlocks(rawPath);
    read(stream);
    if (!alreadyWritten)
        write(outPath);
}

void LogProcessor::validate(orvo::TStream& stream)
{
    report("Validating File...");
    validateOnly = true;
    decode(stream);
    progress(1.0);
    report("Validated OK.");
}

void LogProcessor::read(orvo::TStream& stream)
{
    report("Reading File...");
    validateOnly = false;
    decode(stream);
}

void LogProcessor::decode(orvo::TStream& stream)
{
    switch (kind)
    {
    case 7: decodeLinear(stream); break;
    case 8: decodeLogAndSetupFile(stream); break;
    default: decodeFramed(stream); break;
    }
}

void LogProcessor::readCorruptBlocks(const orvo::String& raw)
{
    const orvo::String path = raw + orvo::String(".corrupt");
    if (!orvo::PathExists(path))
        return;
    report("Reading corrupt blocks file...");
    orvo::TFileStream file(path, orvo::TFileStream::ModeRead | orvo::TFileStream::ModeShare);
    std::uint64_t left = file.size();
    std::uint8_t word[4];
    std::size_t count = 0;
    if (left >= 4)
    {
        file.read(word, 4);
        left -= 4;
        corruptBlockSize = std::uint32_t(word[0] | (word[1] << 8) | (word[2] << 16) | (std::uint32_t(word[3]) << 24));
        while (left >= 4)
        {
            file.read(word, 4);
            left -= 4;
            corruptBlocks.push_back(std::uint32_t(word[0] | (word[1] << 8) | (word[2] << 16) |
                                                  (std::uint32_t(word[3]) << 24)));
            ++count;
        }
    }
    if (delegate)
        delegate->onMessage(orvo::String(tr("%0 corrupted blocks.")).arg(std::uint64_t(count)).str());
}

std::uint32_t LogProcessor::channelZeroElapsedMs() const
{
    if (channels.empty() || channels[0].sampleSize == 0)
        return 0;
    const LogChannelFileData& c = channels[0];
    // Kinds 1 to 7 keep no explicit period: a fast sample lasts rate x tick microseconds.
    const std::uint64_t period = c.samplePeriod != 0 ? c.samplePeriod : std::uint64_t(rate) * tickMicros;
    return std::uint32_t(std::uint64_t(c.bytesStored / c.sampleSize) * period / 1000);
}

void LogProcessor::passCorruptBlocks(std::uint64_t position)
{
    const auto startOf = [this](std::size_t i) { return std::uint32_t(corruptBlocks[i] * corruptBlockSize); };
    const bool pastAll = position >= 0x100000000ull;
    if (corruptCursor >= corruptBlocks.size() || (!pastAll && position < startOf(corruptCursor)))
        return;
    ++corruptCursor;
    while (corruptCursor < corruptBlocks.size() && (pastAll || startOf(corruptCursor) <= position))
        ++corruptCursor;
    LogEventRecord event;
    event.bytes[0] = LogEventRecord::kCorruptBlock;
    event.timeMs = channelZeroElapsedMs();
    events.push_back(event);
}

// --- the frame decoders ---

/// What the counter rules carry from frame to frame.
struct LogProcessor::CounterState
{
    std::uint16_t startWord = 0;
    std::uint32_t expected = 0;
    std::uint16_t previous = 0;
    bool wrap = false;
    bool gap = false;
    std::int64_t restartIndex = -1;
    std::vector<std::uint64_t> remembered;
    bool stop = false;
};

namespace {

bool hasCounter(std::uint32_t kind)
{
    return kind == 2 || kind == 4 || kind == 5 || kind == 6 || kind == 7;
}

} // namespace

/// The sample order of one frame of kinds 1 to 7 (the counter word left out).
std::vector<LogProcessor::FrameSlot> LogProcessor::frameLayout() const
{
    const LogProcessor& p = *this;
    std::vector<FrameSlot> slots;
    std::uint32_t offset = 0;
    const auto add = [&](std::uint32_t channel, bool twoByteSlot) {
        const std::uint32_t size = p.channels[channel].sampleSize;
        const std::uint32_t width = twoByteSlot ? 2 : size;
        slots.push_back({channel, offset, width, std::min(size, width)});
        offset += width;
    };
    const auto fast = [&] {
        for (std::uint32_t f = 0; f < p.fastCount; ++f)
            add(f, false);
    };
    switch (p.kind)
    {
    case 3:
    {
        const std::uint32_t slowEnd = p.fastCount + p.slowCount;
        const auto slowBlock = [&] {
            for (std::uint32_t a = p.fastCount; a < slowEnd; a += 2)
            {
                fast();
                add(a, false);
                if (a + 1 < slowEnd)
                    add(a + 1, false);
            }
        };
        if (p.extraCount == 0)
            slowBlock();
        const std::uint32_t extraEnd = slowEnd + p.extraCount;
        for (std::uint32_t x = slowEnd; x < extraEnd; x += 2)
        {
            slowBlock();
            fast();
            add(x, false);
            if (x + 1 < extraEnd)
                add(x + 1, false);
        }
        break;
    }
    case 6:
        for (std::uint32_t i = 0; i < 32; ++i)
        {
            for (std::uint32_t f = 0; f < 6; ++f)
                add(f, true);
            add(6 + i % 8, true);
            if (i < 31)
                add(14 + i, true);
        }
        break;
    case 7:
        for (std::uint32_t c = 0; c < p.channelCount; ++c)
            add(c, true);
        break;
    default:
        if (p.slowCount == 0)
            fast();
        for (std::uint32_t s = p.fastCount; s < p.fastCount + p.slowCount; ++s)
        {
            fast();
            add(s, false);
        }
        break;
    }
    return slots;
}

void LogProcessor::decodeFramed(orvo::TStream& stream)
{
    progress(0.0);
    segmentCount = 1;
    segments.clear();

    std::uint8_t header[5] = {};
    const bool hasDataStart = kind == 4 || kind == 5 || kind == 6;
    requireHeader(stream, hasDataStart ? 5 : 3);
    stream.read(header, hasDataStart ? 5 : 3);
    channelCountByte = header[0];
    headerWord = le16(header + 1);
    tickMicros = headerWord;
    dataStart = hasDataStart ? le16(header + 3) : 256;
    channels.clear();
    channels.resize(channelCountByte + (kind == 6 ? 1 : 0));
    requireHeader(stream, 4ull * channelCountByte);
    for (std::uint32_t i = 0; i < channelCountByte; ++i)
    {
        std::uint8_t d[4];
        stream.read(d, 4);
        channels[i].comCode = be16(d);
        channels[i].descriptorByte2 = d[2];
        channels[i].multiplier = d[3];
    }
    if (kind == 6)
        channels.back().multiplier = 1;
    channelCount = std::uint16_t(channels.size());
    progress(0.1);

    rate = channels.empty() ? 0 : channels[0].multiplier;
    if (rate == 0)
        throw BadLogFile(tr("Error in file - log rate set to zero"));
    if (kind == 6 && logRateOption != 0)
        rate = logRateOption;
    channels[0].nominalPeriod = std::uint64_t(channels[0].multiplier) * rate;

    for (LogChannelFileData& c : channels)
    {
        checkAbort();
        EcuComCode code;
        code.setCode16(c.comCode);
        c.range = code.toAddressRange();
        c.sampleSize = c.range.size;
        // A slot of kinds 6 and 7 holds two bytes at most.
        if (kind == 6 && c.sampleSize > 2)
            c.sampleSize = 2;
    }

    switch (kind)
    {
    case 6:
        fastCount = 6;
        slowCount = 8;
        extraCount = 31;
        break;
    case 3:
        fastCount = 14;
        slowCount = 14;
        extraCount = channelCount >= 28 ? channelCount - 28u : 0u;
        break;
    default:
        slowCount = 8;
        fastCount = channelCount >= 8 ? channelCount - 8u : 0u;
        extraCount = 0;
        break;
    }
    if (fastCount + slowCount + extraCount > channelCount || (kind != 6 && kind != 3 && channelCount < 8))
        throw BadLogFile(orvo::String(tr("Error in file - %0 channels are too few for the log layout")).arg(channelCount).str());

    const std::vector<FrameSlot> layout = frameLayout();
    std::uint32_t bytes = 0;
    for (const FrameSlot& s : layout)
        bytes += s.width;
    frameSize = bytes + (hasCounter(kind) ? 2 : 0);

    if (fileSize < dataStart)
        throw BadLogFile(tr("Error in file - log start position exceeds the end of the file."));
    frameCount = frameSize == 0 ? 0 : std::uint32_t(std::min<std::uint64_t>((fileSize - dataStart) / frameSize, 0xFFFFFFFFu));
    if (validateOnly)
        return;

    // Sized once: decoding never reallocates.
    const std::uint64_t frames = kind == 3 ? std::uint64_t(frameCount) + 1 : frameCount;
    std::uint64_t fastTimes = slowCount == 0 ? 1 : slowCount;
    std::uint64_t slowTimes = 1;
    if (kind == 3)
    {
        // An odd last extra channel still has a pair of its own in the layout.
        const std::uint64_t extraPairs = (extraCount + 1) / 2;
        fastTimes = extraCount == 0 ? slowCount / 2 : (slowCount / 2 + 1) * extraPairs;
        slowTimes = extraCount == 0 ? 1 : extraPairs;
    }
    else if (kind == 6)
    {
        fastTimes = 32;
        slowTimes = 4;
    }
    for (std::uint32_t i = 0; i < channelCount; ++i)
    {
        const std::uint64_t times = i < fastCount ? fastTimes : i < fastCount + slowCount ? slowTimes : 1;
        channels[i].raw.assign(std::size_t(channels[i].sampleSize * frames * times), 0);
        channels[i].bytesStored = 0;
    }

    progress(0.2);
    RawLogReader reader(stream);
    reader.seek(dataStart);
    CounterState state;
    if (hasCounter(kind))
    {
        std::uint8_t w0[2];
        if (reader.read(w0, 2) == 2)
            state.startWord = be16(w0);
    }
    state.expected = kind == 4 ? (state.startWord & 0xFFu) : state.startWord;
    state.previous = state.startWord;
    state.wrap = (state.startWord & 0x8000) != 0;

    frameBuffer.assign(frameSize, 0);
    const std::uint64_t total = frames;
    int reported = -1;
    for (std::uint64_t f = 0; f < total && !state.stop; ++f)
    {
        // Progress in thousandths: a posting per frame would flood the GUI thread.
        const int permille = int(1000.0 * (0.2 + 0.8 * double(f) / double(std::max<std::uint32_t>(frameCount, 1))));
        if (permille != reported)
        {
            reported = permille;
            progress(permille / 1000.0);
        }
        else
            checkAbort();
        const std::size_t got = reader.read(frameBuffer.data(), frameSize);
        if (!hasCounter(kind))
        {
            // Samples come straight off the file: those of a cut frame that are there count.
            for (const FrameSlot& s : layout)
                if (s.offset + s.width <= got)
                    channels[s.channel].store(frameBuffer.data() + s.offset, s.kept);
            if (got < frameSize)
                break;
            ++decodedFrames;
        }
        else
        {
            if (got < frameSize)
                break;
            const std::uint16_t c = be16(frameBuffer.data() + frameSize - 2);
            applyCounter(state, c, layout);
        }
        passCorruptBlocks(reader.position());
    }
    finishDecoding(state);
}

void LogProcessor::decodeLinear(orvo::TStream& stream)
{
    progress(0.0);
    segmentCount = 1;
    segments.clear();
    std::uint8_t header[10];
    requireHeader(stream, 10);
    stream.read(header, 10);
    channelCount = be16(header);
    headerWord = be16(header + 2);
    tickMicros = std::uint32_t(headerWord) * 1000;
    dataStart = be16(header + 4);
    requireHeader(stream, 2ull * channelCount);
    channels.clear();
    channels.resize(channelCount);
    for (LogChannelFileData& c : channels)
    {
        checkAbort();
        std::uint8_t code[2];
        stream.read(code, 2);
        c.comCode = be16(code);
        EcuComCode cc;
        cc.setCode16(c.comCode);
        c.range = cc.toAddressRange();
        c.sampleSize = std::min<std::uint32_t>(c.range.size, 2);
        c.multiplier = 1;
    }
    progress(0.1);
    fastCount = channelCount;
    slowCount = 0;
    extraCount = 0;
    rate = 1;
    if (!channels.empty())
        channels[0].nominalPeriod = 1;
    frameSize = std::uint32_t(channelCount) * 2 + 2;
    if (fileSize < dataStart)
        throw BadLogFile(tr("Error in file - log start position exceeds the end of the file."));
    frameCount = std::uint32_t(std::min<std::uint64_t>((fileSize - dataStart) / frameSize, 0xFFFFFFFFu));
    if (validateOnly)
        return;
    for (LogChannelFileData& c : channels)
    {
        c.raw.assign(std::size_t(std::uint64_t(c.sampleSize) * frameCount), 0);
        c.bytesStored = 0;
    }
    const std::vector<FrameSlot> layout = frameLayout();

    progress(0.2);
    RawLogReader reader(stream);
    reader.seek(dataStart);
    CounterState state;
    std::uint8_t w0[2];
    if (reader.read(w0, 2) == 2)
        state.startWord = be16(w0);
    state.expected = state.startWord;
    state.previous = state.startWord;
    state.wrap = (state.startWord & 0x8000) != 0;
    frameBuffer.assign(frameSize, 0);
    int reported = -1;
    for (std::uint32_t f = 0; f < frameCount && !state.stop; ++f)
    {
        const int permille = int(1000.0 * (0.2 + 0.8 * double(f) / double(frameCount)));
        if (permille != reported)
        {
            reported = permille;
            progress(permille / 1000.0);
        }
        else
            checkAbort();
        if (reader.read(frameBuffer.data(), frameSize) < frameSize)
            break;
        applyCounter(state, be16(frameBuffer.data() + frameSize - 2), layout);
        passCorruptBlocks(reader.position());
    }
    finishDecoding(state);
}

// --- counter rules ---

void LogProcessor::storeFrame(const std::vector<FrameSlot>& layout)
{
    for (const FrameSlot& s : layout)
        channels[s.channel].store(frameBuffer.data() + s.offset, s.kept);
    ++decodedFrames;
}

std::uint32_t LogProcessor::segmentTime(std::uint32_t frames) const
{
    const std::uint64_t t = tickMicros, d = frames, r = rate;
    switch (kind)
    {
    case 6: return std::uint32_t(((t * d * 32) / 1000) * r);
    case 7: return std::uint32_t((t * d) / 1000);
    default: return std::uint32_t(((t * d) / 1000) * r * 8);
    }
}

void LogProcessor::newSegment(std::uint32_t counter)
{
    ++segmentCount;
    segments.push_back({segmentTime(decodedFrames), counter, decodedFrames, false});
}

void LogProcessor::restartAt(CounterState& state)
{
    state.restartIndex = decodedFrames;
    state.remembered.resize(channels.size());
    for (std::size_t i = 0; i < channels.size(); ++i)
        state.remembered[i] = channels[i].bytesStored;
}

void LogProcessor::applyCounter(CounterState& state, std::uint16_t c, const std::vector<FrameSlot>& layout)
{
    const auto bits8to14 = [](std::uint16_t w) { return (w >> 8) & 0x7F; };
    // Within one run of the ring (bits 8 to 14 kept) a frame of the same low byte continues the
    // segment and a new low byte starts one.
    const auto sameRun = [&](std::uint16_t w) { return bits8to14(w) == bits8to14(state.previous); };
    const auto followRun = [this](CounterState& st, std::uint16_t w, const std::vector<FrameSlot>& slots) {
        if ((w & 0xFF) == (st.previous & 0xFF))
            storeFrame(slots);
        else
            newSegment(w);
        st.previous = w;
    };
    switch (kind)
    {
    case 2:
    case 4:
    {
        if (c == 0xFFFF)
        {
            if (!state.gap)
            {
                newSegment(0xFFFF);
                state.gap = true;
            }
            return;
        }
        state.gap = false;
        const std::uint32_t current = kind == 4 ? (c & 0xFFu) : c;
        const bool restartFrame = kind == 4 && (c >> 8) != (state.startWord >> 8) && state.restartIndex == -1;
        if (current == state.expected || restartFrame)
        {
            storeFrame(layout);
            state.expected = current;
            if (restartFrame)
                restartAt(state);
        }
        else if (current < state.expected)
            state.expected = current;
        else
        {
            newSegment(c);
            state.expected = current;
        }
        return;
    }
    case 5:
    case 6:
        if (c == 0xFFFF)
        {
            if (!state.wrap || state.restartIndex != -1)
                state.stop = true;
            else
                state.gap = true;
            return;
        }
        if (!state.gap && sameRun(c))
        {
            followRun(state, c, layout);
            return;
        }
        restartAt(state);
        state.gap = false;
        state.previous = c;
        return;
    default: // 7
        if (c == 0xFFFF || (c & 0xFF) == 0xFF || (c >> 8) == 0xFF)
        {
            if (state.wrap && state.restartIndex == -1)
                state.gap = true;
            return;
        }
        if (!state.gap && sameRun(c))
        {
            followRun(state, c, layout);
            return;
        }
        state.gap = false;
        if (state.wrap && bits8to14(c) != bits8to14(state.previous))
            restartAt(state);
        state.previous = c;
        return;
    }
}

void LogProcessor::finishDecoding(const CounterState& state)
{
    for (LogChannelFileData& c : channels)
    {
        c.raw.resize(std::size_t(c.bytesStored));
        c.raw.shrink_to_fit();
    }
    if (hasCounter(kind))
    {
        closeSegments(state);
        if (state.restartIndex != -1)
            undoWrap(state);
    }
    progress(1.0);
}

void LogProcessor::closeSegments(const CounterState& state)
{
    const LogSegmentRecord start{0, state.startWord, 0, false};
    if (state.restartIndex == -1)
    {
        segments.insert(segments.begin(), start);
        return;
    }
    segments.insert(segments.begin(), LogSegmentRecord{0, state.startWord, 0, true});
    const bool moved = kind == 2 || kind == 4 ? state.expected != (kind == 4 ? (state.startWord & 0xFFu) : state.startWord)
                                              : (state.previous & 0xFF) != (state.startWord & 0xFF);
    if (moved)
        segments.insert(segments.begin(), start);
}

void LogProcessor::undoWrap(const CounterState& state)
{
    const std::uint64_t r = std::uint64_t(state.restartIndex);
    for (std::size_t i = 0; i < channels.size() && i < state.remembered.size(); ++i)
    {
        std::vector<std::uint8_t>& bytes = channels[i].raw;
        const std::uint64_t split = state.remembered[i];
        if (bytes.empty() || split > bytes.size())
            continue;
        std::rotate(bytes.begin(), bytes.begin() + std::ptrdiff_t(split), bytes.end());
    }
    std::size_t first = segments.size();
    for (std::size_t i = 0; i < segments.size(); ++i)
    {
        LogSegmentRecord& s = segments[i];
        if (s.frame >= r && first == segments.size())
            first = i;
        s.frame = s.frame >= r ? std::uint32_t(s.frame - r) : std::uint32_t(decodedFrames - r + s.frame);
        s.time = segmentTime(s.frame);
    }
    if (first < segments.size())
        std::rotate(segments.begin(), segments.begin() + std::ptrdiff_t(first), segments.end());
}

} // namespace orvocom
