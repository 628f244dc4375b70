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
    const std::size_t from = index * kChunkBytes;
    return from >= m_bytesHeld ? 0 : std::min(kChunkBytes, m_bytesHeld - from);
}

void LogSampleSpool::append(const std::uint8_t* word)
{
    if (m_file && m_bytesHeld > kFlushAbove)
        flush();
    const std::size_t index = m_bytesHeld / kChunkBytes;
    const std::size_t offset = m_bytesHeld % kChunkBytes;
    if (m_sampleSize != 0 && index < m_chunks.size() && offset + m_sampleSize <= kChunkBytes)
    {
        // The common case: the sample fits in the chunk being filled.
        std::uint8_t* to = m_chunks[index].get() + offset;
        to[0] = word[0];
        if (m_sampleSize == 2)
            to[1] = word[1];
        m_bytesHeld += m_sampleSize;
    }
    else
    {
        std::size_t at = m_bytesHeld;
        for (std::uint8_t i = 0; i < m_sampleSize; ++i, ++at)
        {
            if (at / kChunkBytes >= m_chunks.size())
                // Left uninitialised: pages a short channel never reaches are never touched.
                m_chunks.push_back(std::unique_ptr<std::uint8_t[]>(new std::uint8_t[kChunkBytes]));
            m_chunks[at / kChunkBytes][at % kChunkBytes] = word[i];
        }
        m_bytesHeld = at;
    }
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
}

void LogSampleSpool::flush()
{
    for (std::size_t i = 0; i < m_chunks.size(); ++i)
        if (const std::size_t n = chunkBytes(i))
            m_file->write(m_chunks[i].get(), std::uint32_t(n));
    m_bytesFlushed += m_bytesHeld;
    m_bytesHeld = 0;
    // Once in the file, one chunk is all the batches need.
    if (m_chunks.size() > 1)
        m_chunks.resize(1);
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
