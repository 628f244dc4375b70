#include "orvocom/orvocom_logprocessor.h"

#include <algorithm>
#include <filesystem>

#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_tfilestream.h"
#include "orvo/orvocom_icalibration.h"
#include "orvocom/orvocom_axes.h"
#include "orvocom/orvocom_ecucomcode.h"
#include "orvocom/orvocom_eculogfile.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_processlogdelegate.h"
#include "orvocom/orvocom_processlogexception.h"

namespace orvocom {

namespace {

constexpr std::uint32_t kMaxSetupEntries = 8192;

[[noreturn]] void badLog(const char* text)
{
    throw BadLogFile(orvo::translate(orvo::String(text)));
}

std::uint16_t readBigEndian16(orvo::TFileStream& s)
{
    std::uint8_t b[2];
    s.read(b, 2);
    return std::uint16_t((b[0] << 8) | b[1]);
}

bool isFile(const orvo::String& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path(orvo::ToUtf8(path)), ec);
}

} // namespace

IProcessLogDelegate::~IProcessLogDelegate() = default;

ProcessLogAborted::ProcessLogAborted() : orvo::Exception(orvo::translate(orvo::String("Aborted"))) {}

LogProcessor::LogProcessor(std::uint32_t kind, std::uint32_t sizeLow, std::uint32_t sizeHigh, ICalibration* calibration,
                           IProcessLogDelegate* delegate)
    : m_kind(kind), m_fileSize((std::uint64_t(sizeHigh) << 32) | sizeLow), m_calibration(calibration),
      m_delegate(delegate)
{
    m_kiv = calibration ? calibration->getKiv() : nullptr;
    if (const Option* rate = m_kiv ? m_kiv->findOption(orvo::String("log rate")) : nullptr)
    {
        std::int32_t status = 0;
        const Var value = rate->readReal(Axes(), &status, calibration);
        if (!value.isUndefined())
            m_logRateOption = std::int32_t(value.toInt64());
    }
}

LogProcessor::~LogProcessor() = default;

void LogProcessor::setTexts(const orvo::String& text1, const orvo::String& text2)
{
    m_text1 = text1;
    m_text2 = text2;
}

void LogProcessor::message(const char* text)
{
    if (m_delegate)
        m_delegate->onMessage(orvo::translate(orvo::String(text)));
}

void LogProcessor::checkAbort()
{
    if (m_delegate && !m_delegate->isRunning())
        throw ProcessLogAborted();
}

void LogProcessor::progress(double fraction)
{
    if (m_delegate)
        m_delegate->onProgress(fraction);
    checkAbort();
}

void LogProcessor::validate(orvo::TFileStream& stream)
{
    message("Validating File...");
    m_validateOnly = true;
    decode(stream);
    progress(1.0);
    message("Validated OK.");
}

void LogProcessor::process(orvo::TFileStream& stream, const orvo::String& rawPath, const orvo::String& outputPath)
{
    m_rawPath = rawPath;
    m_outputPath = outputPath;
    readCorruptBlocks(rawPath + orvo::String(".corrupt"));
    message("Reading File...");
    m_validateOnly = false;
    decode(stream);
    throw ProcessLogException(
        orvo::translate(orvo::String("Converting raw internal logs into log files is not supported yet")));
}

void LogProcessor::readCorruptBlocks(const orvo::String& path)
{
    if (!isFile(path))
        return;
    message("Reading corrupt blocks file...");
    orvo::TFileStream file(path, orvo::TFileStream::ModeRead | orvo::TFileStream::ModeShare);
    m_corruptBlocks.clear();
    m_corruptBlockSize = file.readUInt32();
    while (file.remaining() >= 4)
        m_corruptBlocks.push_back(file.readUInt32());
    if (m_delegate)
        m_delegate->onMessage(
            orvo::String(orvo::translate(orvo::String("%0 corrupted blocks."))).arg(unsigned(m_corruptBlocks.size())).str());
}

void LogProcessor::decode(orvo::TFileStream& stream)
{
    m_channels.clear();
    switch (m_kind)
    {
    case EcuLogFile::LoggingV001:
    case EcuLogFile::LoggingV002:
    case EcuLogFile::LoggingV003:
    case EcuLogFile::LoggingV004:
    case EcuLogFile::LoggingV005:
    case EcuLogFile::LoggingV006: decodeFrameHeader(stream); break;
    case EcuLogFile::LinearV001: decodeLinearHeader(stream); break;
    case EcuLogFile::LogAndSetup: decodeLogAndSetupHeader(stream); break;
    default: badLog("Unrecognised file type");
    }
}

std::uint64_t LogProcessor::sampleSizeOf(std::uint32_t channel) const
{
    return channel < m_channels.size() ? m_channels[channel].sampleSize : 0;
}

void LogProcessor::lookUpChannels()
{
    for (LogChannelRecord& c : m_channels)
    {
        checkAbort();
        const EcuDataRef range = EcuComCode::fromPackedForm(c.channelCode, 2).toAddressRange();
        c.sampleSize = range.size;
        c.elementSize = range.size;
        c.channelIndex = -1;
        if (!m_kiv || !range.hasAddress())
            continue;
        for (std::int32_t i = 0; const Parameter* p = m_kiv->getParameter(i); ++i)
        {
            const EcuDataRef own = p->getAddressRange();
            if (own.address == range.address && own.addressExtension == range.addressExtension)
            {
                c.channelIndex = i;
                break;
            }
        }
    }
}

void LogProcessor::countFrames()
{
    if (m_fileSize < m_dataStart)
        badLog("Error in file - log start position exceeds the end of the file.");
    // Channels of size 0 alone make frames of no bytes: the file then holds none.
    m_frameCount = m_frameSize == 0 ? 0 : (m_fileSize - m_dataStart) / m_frameSize;
}

void LogProcessor::decodeFrameHeader(orvo::TFileStream& stream)
{
    progress(0.0);
    const std::uint32_t count = stream.readUInt8();
    m_headerWord = stream.readUInt16();
    m_tickMicros = m_headerWord;
    const bool hasDataStart = m_kind == 4 || m_kind == 5 || m_kind == 6;
    m_dataStart = hasDataStart ? stream.readUInt16() : 256;
    m_channels.reserve(count + 1);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::uint8_t d[4];
        stream.read(d, 4);
        m_channels.emplace_back(LogChannelListEntry{std::uint16_t((d[0] << 8) | d[1]), d[2], d[3]});
    }
    if (m_kind == 6)
        m_channels.emplace_back(LogChannelListEntry{0, 0, 1});
    progress(0.1);

    m_rate = m_channels.empty() ? 0 : m_channels.front().rateFactor;
    if (m_rate == 0)
        badLog("Error in file - log rate set to zero");
    if (m_kind == 6 && m_logRateOption != 0)
        m_rate = std::uint32_t(m_logRateOption);
    m_channels.front().fallbackPeriod = std::uint64_t(m_channels.front().rateFactor) * m_rate;
    lookUpChannels();

    if (m_kind == 6)
    {
        m_fastCount = 6;
        m_slowCount = 8;
        m_extraCount = 31;
    }
    else if (m_kind == 3)
    {
        m_fastCount = 14;
        m_slowCount = 14;
        m_extraCount = count >= 28 ? count - 28 : 0;
    }
    else
    {
        // Eight slow channels follow the fast ones; fewer channels have no layout.
        if (count < 8)
            badLog("Error in file - fewer than 8 channels logged");
        m_slowCount = 8;
        m_fastCount = count - 8;
        m_extraCount = 0;
    }
    std::uint64_t sumFast = 0;
    for (std::uint32_t i = 0; i < m_fastCount; ++i)
        sumFast += sampleSizeOf(i);

    if (m_kind == 6)
        m_frameSize = 510;
    else if (m_kind == 3)
    {
        std::uint64_t slowBlock = 0;
        for (std::uint32_t a = m_fastCount; a < m_fastCount + m_slowCount; a += 2)
            slowBlock += sumFast + sampleSizeOf(a) + sampleSizeOf(a + 1);
        if (m_extraCount == 0)
            m_frameSize = slowBlock;
        else
        {
            m_frameSize = 0;
            const std::uint32_t first = m_fastCount + m_slowCount;
            for (std::uint32_t x = first; x < first + m_extraCount; x += 2)
                m_frameSize += slowBlock + sumFast + sampleSizeOf(x) + (x + 1 < first + m_extraCount ? sampleSizeOf(x + 1) : 0);
        }
    }
    else
    {
        m_frameSize = 0;
        for (std::uint32_t s = m_fastCount; s < m_fastCount + m_slowCount; ++s)
            m_frameSize += sumFast + sampleSizeOf(s);
    }
    if (m_kind == 2 || m_kind == 4 || m_kind == 5 || m_kind == 6)
        m_frameSize += 2;
    countFrames();
}

void LogProcessor::decodeLinearHeader(orvo::TFileStream& stream)
{
    progress(0.0);
    const std::uint32_t count = readBigEndian16(stream);
    m_tickMicros = std::uint32_t(readBigEndian16(stream)) * 1000;
    m_dataStart = readBigEndian16(stream);
    readBigEndian16(stream);
    readBigEndian16(stream);
    m_channels.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
        m_channels.emplace_back(LogChannelListEntry{readBigEndian16(stream), 0, 1});
    progress(0.1);
    lookUpChannels();
    m_fastCount = count;
    m_slowCount = 0;
    m_extraCount = 0;
    m_rate = 1;
    m_frameSize = std::uint64_t(count) * 2 + 2;
    countFrames();
}

void LogProcessor::decodeLogAndSetupHeader(orvo::TFileStream& stream)
{
    progress(0.0);
    m_setupOffset = stream.readUInt64();
    m_setupEntryCount = std::min(stream.readUInt32(), kMaxSetupEntries);
    std::uint8_t entry[8];
    for (std::uint32_t i = 0; i < m_setupEntryCount; ++i)
        stream.read(entry, 8);
    // The setup area must lie within the file; its signature tells the decoder to use.
    if (m_setupOffset > m_fileSize || m_fileSize - m_setupOffset < 16 ||
        !stream.seek(std::int64_t(m_setupOffset), 0))
        throw orvo::EReadError(orvo::translate(orvo::String("Failed to read from stream: End of stream")),
                               orvo::streamerror::kReadFault);
    char signature[16];
    stream.read(signature, 16);
    progress(0.1);
}

} // namespace orvocom
