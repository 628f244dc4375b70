#include "orvocom/orvocom_diskbufferedchannel.h"

#include <filesystem>
#include <system_error>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_folderscan.h"
#include "orvo/orvo_logging.h"

namespace orvocom {

const char* const DiskBufferedChannel::kSpillFolder = "ORVOCOM-E0AEAD016078";
const char* const DiskBufferedChannel::kSpillPrefix = "DiskBufferedChannel";

namespace {

constexpr std::uint32_t kSpillOpenMode =
    orvo::TFileStream::ModeWrite | orvo::TFileStream::ModeShare | orvo::TFileStream::ModeCreate;

} // namespace

DiskBufferedChannel::DiskBufferedChannel() = default;

DiskBufferedChannel::DiskBufferedChannel(const DiskBufferedChannel& source)
    : m_flushedBytes(source.m_flushedBytes), m_elementSize(source.m_elementSize), m_memory(source.m_memory)
{
    takeSpillFileFrom(source);
}

DiskBufferedChannel& DiskBufferedChannel::operator=(const DiskBufferedChannel& source)
{
    if (this == &source)
        return *this;
    SegmentedArray<std::uint8_t> memory(source.m_memory);
    // What this channel held before is dropped as its destruction would drop it.
    try
    {
        deleteSpillFile();
    }
    catch (const std::exception&)
    {
    }
    m_memory.swap(memory);
    m_flushedBytes = source.m_flushedBytes;
    m_elementSize = source.m_elementSize;
    takeSpillFileFrom(source);
    return *this;
}

DiskBufferedChannel::~DiskBufferedChannel()
{
    try
    {
        finish();
    }
    catch (const std::exception& e)
    {
        orvo::logging::logInfo(orvo::String("DiskBufferedChannel: ") + orvo::String(e.what()));
    }
    try
    {
        deleteSpillFile();
    }
    catch (const std::exception&)
    {
    }
}

void DiskBufferedChannel::takeSpillFileFrom(const DiskBufferedChannel& source)
{
    // A copied path would let whichever channel goes first delete the other's data.
    m_spillPath = source.m_spillPath;
    m_spillFile = std::move(source.m_spillFile);
    source.m_spillPath.clear();
}

std::uint64_t DiskBufferedChannel::valueCount() const
{
    if (m_elementSize == 0)
        return 0;
    return (m_flushedBytes + m_memory.size()) / m_elementSize;
}

void DiskBufferedChannel::append(const void* value)
{
    if (m_spillFile && m_memory.size() > kFlushThreshold)
        flush();
    m_memory.append(static_cast<const std::uint8_t*>(value), m_elementSize);
    if (!m_spillFile && m_memory.size() > kSpillThreshold)
        spill();
}

void DiskBufferedChannel::spill()
{
    const orvo::String temp = orvo::GetTempFolder();
    if (temp.empty())
        throw orvo::Exception(orvo::translate(orvo::String("Failed to generate temporary file name")));
    orvo::CreateDirectories(orvo::AppendPath(temp, orvo::String(kSpillFolder)));
    orvo::String path;
    try
    {
        path = orvo::GenerateTemporaryFileNameSubDir(orvo::String(kSpillPrefix), orvo::String(kSpillFolder));
    }
    catch (const orvo::Exception&)
    {
        throw orvo::Exception(orvo::translate(orvo::String("Failed to generate temporary file name")));
    }
    m_spillPath = path;
    m_spillFile = std::make_unique<orvo::TFileStream>(path, kSpillOpenMode);
    flush();
}

void DiskBufferedChannel::flush()
{
    for (std::size_t b = 0; b < m_memory.blockCount(); ++b)
    {
        const std::uint32_t n = m_memory.usedInBlock(b);
        if (n == 0)
            break;
        m_spillFile->write(m_memory.block(b), n);
    }
    m_flushedBytes += m_memory.size();
    m_memory.truncate(0);
}

void DiskBufferedChannel::dropLastValue()
{
    if (m_memory.size() != 0)
    {
        m_memory.truncate(m_memory.size() >= m_elementSize ? m_memory.size() - m_elementSize : 0);
        return;
    }
    if (m_spillFile && m_flushedBytes > m_elementSize)
    {
        // The next flush writes over the dropped value.
        m_flushedBytes -= m_elementSize;
        m_spillFile->seek(-std::int64_t(m_elementSize), 1);
    }
}

void DiskBufferedChannel::finish()
{
    if (!m_spillFile)
        return;
    flush();
    // A dropped value may still stand behind the last one written.
    m_spillFile->fileHandle().truncate(m_flushedBytes);
    m_spillFile->close();
    m_spillFile.reset();
}

void DiskBufferedChannel::deleteSpillFile()
{
    if (m_spillFile)
    {
        m_spillFile->close();
        m_spillFile.reset();
    }
    if (m_spillPath.empty())
        return;
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(orvo::ToUtf8(m_spillPath)), ec);
    m_spillPath.clear();
}

} // namespace orvocom
