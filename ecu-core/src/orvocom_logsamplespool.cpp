#include "orvocom/orvocom_logsamplespool.h"

#include <algorithm>
#include <cstring>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_folderscan.h"
#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_tfilestream.h"

namespace orvocom {

const char* const LogSampleSpool::kTempSubFolder = "ORVOCOM-E0AEAD016078";

orvo::String LogSampleSpool::newTempFile(const orvo::String& prefix)
{
    const orvo::String failed = orvo::translate(orvo::String("Failed to generate temporary file name"));
    const orvo::String temp = orvo::GetTempFolder();
    if (temp.empty())
        throw orvo::Exception(failed);
    const orvo::String folder = orvo::AppendPath(temp, orvo::String(kTempSubFolder));
    orvo::CreateDirectories(folder);
    try
    {
        return orvo::GenerateTemporaryFileNameSubDir(prefix, orvo::String(kTempSubFolder));
    }
    catch (const orvo::Exception&)
    {
        throw orvo::Exception(failed);
    }
}

LogSampleSpool::LogSampleSpool() = default;
LogSampleSpool::LogSampleSpool(LogSampleSpool&&) noexcept = default;
LogSampleSpool& LogSampleSpool::operator=(LogSampleSpool&&) noexcept = default;

LogSampleSpool::~LogSampleSpool()
{
    try
    {
        finish();
    }
    catch (const std::exception&)
    {
        // The file goes anyway; what it held is of no use once its reader has gone.
    }
    deleteTempFile();
}

std::size_t LogSampleSpool::chunkBytes(std::size_t index) const
{
    return index < m_chunks.size() ? m_chunks[index].size() : 0;
}

void LogSampleSpool::append(const std::uint8_t* word)
{
    if (m_file && m_bytesHeld > kFlushAbove)
        flush();
    for (std::uint8_t i = 0; i < m_sampleSize; ++i)
    {
        // Chunks grow as they fill, so a short channel holds little.
        if (m_chunks.empty() || m_chunks.back().size() >= kChunkBytes)
            m_chunks.emplace_back();
        m_chunks.back().push_back(word[i]);
    }
    m_bytesHeld += m_sampleSize;
    if (!m_file && m_tempPath.empty() && m_bytesHeld > kMoveToFileAbove)
        moveToFile();
}

std::uint64_t LogSampleSpool::sampleCount() const
{
    return m_sampleSize == 0 ? 0 : (m_bytesFlushed + m_bytesHeld) / m_sampleSize;
}

void LogSampleSpool::dropLastSample()
{
    if (m_bytesHeld != 0)
    {
        for (std::size_t n = std::min<std::size_t>(m_bytesHeld, m_sampleSize); n > 0; --n)
        {
            m_chunks.back().pop_back();
            if (m_chunks.back().empty() && m_chunks.size() > 1)
                m_chunks.pop_back();
        }
        m_bytesHeld -= std::min<std::size_t>(m_bytesHeld, m_sampleSize);
        return;
    }
    if (m_file && m_bytesFlushed >= m_sampleSize && m_sampleSize != 0)
    {
        m_bytesFlushed -= m_sampleSize;
        m_file->seek(-std::int64_t(m_sampleSize), 1);
    }
}

void LogSampleSpool::moveToFile()
{
    m_tempPath = newTempFile(orvo::String("DiskBufferedChannel"));
    m_file = std::make_unique<orvo::TFileStream>(
        m_tempPath, orvo::TFileStream::ModeWrite | orvo::TFileStream::ModeShare | orvo::TFileStream::ModeCreate);
    flush();
    // From now on memory holds one batch between writes.
    m_chunks.assign(1, {});
    m_chunks[0].reserve(kFlushAbove + 2);
}

void LogSampleSpool::flush()
{
    for (const std::vector<std::uint8_t>& c : m_chunks)
        if (!c.empty())
            m_file->write(c.data(), std::uint32_t(c.size()));
    m_bytesFlushed += m_bytesHeld;
    m_bytesHeld = 0;
    if (m_chunks.size() > 1)
        m_chunks.resize(1);
    if (!m_chunks.empty())
        m_chunks[0].clear();
}

void LogSampleSpool::finish()
{
    if (!m_file)
        return;
    flush();
    m_file->close();
    m_file.reset();
}

void LogSampleSpool::deleteTempFile()
{
    if (m_tempPath.empty())
        return;
    m_file.reset();
    orvo::RemoveFile(m_tempPath);
    m_tempPath.clear();
}

} // namespace orvocom
