// Log-and-setup files (kind 8): the setup area with the channel lists, the log in
// error-corrected pages with a beacon table at the start of every block, and the model decoder
// for the setups this processor does not read itself.
#include "orvocom/orvocom_logprocessor.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_tstream.h"
#include "orvocom/orvocom_ecucomcode.h"
#include "orvocom/orvocom_processlogexception.h"
#include "orvocom/orvocom_processlogthread.h"

namespace orvocom {

namespace {

std::uint64_t le64(const std::uint8_t* p)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

std::uint32_t le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

int bitsSet(std::uint8_t b)
{
    int n = 0;
    for (; b; b &= std::uint8_t(b - 1))
        ++n;
    return n;
}

std::mutex& modelDecoderLock()
{
    static std::mutex lock;
    return lock;
}

LogProcessor::ModelDecoder& modelDecoderSlot()
{
    static LogProcessor::ModelDecoder decoder;
    return decoder;
}

constexpr std::uint32_t kMaxEntries = 8192;

} // namespace

void LogProcessor::setModelDecoder(ModelDecoder decoder)
{
    std::lock_guard lock(modelDecoderLock());
    modelDecoderSlot() = std::move(decoder);
}

bool LogProcessor::readBlock(orvo::ECCPageReader& reader, std::uint8_t* buffer, std::uint32_t count,
                             std::uint64_t& remaining)
{
    if (remaining < count)
        return false;
    if (!reader.read(buffer, count))
        throw orvo::Exception(orvo::translate(orvo::String("Failed to read stream: ")) + reader.lastError());
    remaining -= count;
    return true;
}

void LogProcessor::decodeLogAndSetupFile(orvo::TStream& stream)
{
    std::uint8_t head[12];
    requireHeader(stream, sizeof head);
    stream.read(head, sizeof head);
    const std::uint64_t setupOffset = le64(head);
    const std::uint32_t count = std::min(le32(head + 8), kMaxEntries);
    requireHeader(stream, 8ull * count);
    std::vector<std::uint64_t> entries(count);
    for (std::uint64_t& e : entries)
    {
        std::uint8_t b[8];
        stream.read(b, 8);
        e = le64(b);
    }
    if (setupOffset > stream.size() || !stream.seek(std::int64_t(setupOffset), 0))
        return;
    std::uint8_t id[16];
    if (stream.size() - setupOffset < sizeof id)
        return;
    stream.read(id, sizeof id);
    if (std::memcmp(id, "ZQ80 SETUP 00v01", 16) == 0)
    {
        if (!entries.empty())
            decodeLogAndSetup(stream, setupOffset, entries[0]);
        return;
    }
    if (std::memcmp(id, "ZQ80M LOG ", 10) != 0 || entries.empty() || validateOnly)
        return;
    stream.close();
    ModelDecoder decoder;
    {
        std::lock_guard lock(modelDecoderLock());
        decoder = modelDecoderSlot();
    }
    if (!decoder || !decoder(delegate, definition, rawPath, outPath))
        throw orvo::Exception(orvo::translate(orvo::String("Failed to process ZQ80M log file")));
    alreadyWritten = true;
}

void LogProcessor::decodeLogAndSetup(orvo::TStream& stream, std::uint64_t setupOffset, std::uint64_t logOffset)
{
    resample = false;
    stream.seek(std::int64_t(setupOffset), 0);
    std::uint8_t setup[25];
    requireHeader(stream, sizeof setup);
    stream.read(setup, sizeof setup);
    const std::uint32_t pageData = (std::uint32_t(setup[16]) << 8) | setup[17];
    const std::uint32_t pageCheck = (std::uint32_t(setup[18]) << 8) | setup[19];
    const std::uint64_t periodWord = (std::uint64_t(setup[20]) << 8) | setup[21];
    const std::uint64_t fastPeriod = std::uint64_t(setup[22]) * periodWord;
    const std::uint64_t slowPeriod = 16 * fastPeriod;
    const std::uint32_t fast = setup[23];
    const std::uint32_t slow = setup[24];
    std::vector<std::uint16_t> codes(fast + slow);
    requireHeader(stream, 2ull * codes.size());
    for (std::uint16_t& code : codes)
    {
        std::uint8_t b[2];
        stream.read(b, 2);
        code = std::uint16_t((b[0] << 8) | b[1]);
    }

    if (logOffset > stream.size() || !stream.seek(std::int64_t(logOffset), 0))
        throw BadLogFile(orvo::translate(orvo::String("Error in file - log start position exceeds the end of the file.")));
    orvo::ECCPageLayout layout;
    layout.dataBytes = pageData;
    layout.eccBytes = pageCheck;
    layout.totalSize = stream.size() - logOffset;
    orvo::ECCPageReader reader(stream, layout, this);

    channels.clear();
    channels.resize(codes.size());
    channelCount = std::uint16_t(channels.size());
    fastCount = fast;
    slowCount = slow;
    extraCount = 0;
    for (std::size_t i = 0; i < channels.size(); ++i)
    {
        LogChannelFileData& c = channels[i];
        c.comCode = codes[i];
        EcuComCode code;
        code.setCode16(c.comCode);
        c.range = code.toAddressRange();
        c.sampleSize = std::min<std::uint32_t>(c.range.size, 2);
        c.spool.setSampleSize(std::uint8_t(c.sampleSize));
        c.samplePeriod = i < fast ? fastPeriod : slowPeriod;
    }

    std::vector<std::uint32_t> sequence;
    sequence.reserve(16 * fast + slow);
    for (int pass = 0; pass < 16; ++pass)
        for (std::uint32_t f = 0; f < fast; ++f)
            sequence.push_back(f);
    for (std::uint32_t s = 0; s < slow; ++s)
        sequence.push_back(fast + s);
    if (delegate)
    {
        std::uint64_t trimmed = 0;
        for (std::uint32_t c : sequence)
            trimmed += channels[c].sampleSize;
        delegate->onMessage(orvo::String(orvo::translate(orvo::String("Info: fast: %0, slow: %2")))
                                .arg(std::uint64_t(16) * fast)
                                .arg(slow)
                                .str());
        delegate->onMessage(orvo::String(orvo::translate(orvo::String("Info: frame size: %0, trimmed size: %1")))
                                .arg(std::uint64_t(fast) * 2)
                                .arg(trimmed)
                                .str());
        delegate->onMessage(orvo::translate(orvo::String("Processing log...")));
    }

    const std::uint64_t pageBytes = std::uint64_t(pageData) + pageCheck;
    const std::uint64_t readable = (stream.size() - logOffset) / pageBytes * pageData;
    std::uint64_t remaining = readable;
    std::vector<std::uint8_t> block(pageData);
    std::uint64_t frames = 0;
    std::size_t position = 0;
    bool haveId = false;
    std::uint16_t lastId = 0;
    std::uint64_t blockTime = 0;
    int reported = -1;

    const auto dropPartialFrame = [&] {
        while (position > 0)
        {
            --position;
            channels[sequence[position]].spool.dropLastSample();
            checkAbort();
        }
    };

    while (readBlock(reader, block.data(), pageData, remaining))
    {
        checkAbort();
        const std::uint16_t id = std::uint16_t(block[0] | (block[1] << 8));
        if (!haveId || id != lastId)
        {
            if (haveId)
            {
                dropPartialFrame();
                blockTime = frames * slowPeriod;
            }
            haveId = true;
            lastId = id;
        }
        std::size_t at = 2;
        bool marked = false;
        for (; at + 12 <= block.size(); at += 12)
        {
            const std::uint8_t* entry = block.data() + at;
            if (entry[0] == 0xFF && entry[1] == 0xFF)
            {
                marked = true;
                break;
            }
            if (bitsSet(entry[0]) >= 7 && bitsSet(entry[1]) >= 7)
            {
                report("Corrupted end of beacon table marker detected, continuing.");
                marked = true;
                break;
            }
            LogEventRecord event;
            std::memcpy(event.bytes, entry, 8);
            event.timeMs = std::uint32_t(le32(entry + 8) + blockTime / 1000);
            events.push_back(event);
            checkAbort();
        }
        if (marked && !sequence.empty())
            for (std::size_t w = at + 2; w + 2 <= block.size(); w += 2)
            {
                channels[sequence[position]].spool.append(block.data() + w);
                if (++position == sequence.size())
                {
                    ++frames;
                    position = 0;
                }
                checkAbort();
            }
        if (delegate && readable != 0)
        {
            const int permille = int(1000 * (readable - remaining) / readable);
            if (permille != reported)
            {
                reported = permille;
                delegate->onProgress(permille / 1000.0);
            }
        }
    }
    dropPartialFrame();
    for (LogChannelFileData& c : channels)
        c.spool.finish();
    runTimeMs = std::uint32_t(std::min<std::uint64_t>((frames * slowPeriod + 999) / 1000, 0xFFFFFFFFu));
}

} // namespace orvocom
