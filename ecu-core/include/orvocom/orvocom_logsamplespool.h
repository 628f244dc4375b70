#pragma once
// The samples of one channel of a log-and-setup log while it is decoded: kept in memory (in a
// chunk that grows as it fills) up to about 1 MiB, then moved to a temporary file of their own and
// written in batches of about 4 KiB, so that a log of any length decodes in bounded memory. The log-file writer reads the chunks or the file
// directly; the file goes when the spool does.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "orvo/orvo_string.h"

namespace orvo {
class TFileStream;
}

namespace orvocom {

class LogSampleSpool
{
public:
    static constexpr std::size_t kChunkBytes = 0x100000;
    /// Held bytes beyond which a spool moves to its file.
    static constexpr std::size_t kMoveToFileAbove = 0xFFFFE;
    /// Held bytes beyond which a file-backed spool writes them out.
    static constexpr std::size_t kFlushAbove = 4095;
    /// Temporary files are made in this sub-folder of the system's temporary folder.
    static const char* const kTempSubFolder;

    /// A new empty file with the prefix in the temporary sub-folder (created when missing);
    /// throws orvo::Exception "Failed to generate temporary file name" when none can be made.
    static orvo::String newTempFile(const orvo::String& prefix);

    LogSampleSpool();
    ~LogSampleSpool();
    LogSampleSpool(LogSampleSpool&&) noexcept;
    LogSampleSpool& operator=(LogSampleSpool&&) noexcept;
    LogSampleSpool(const LogSampleSpool&) = delete;
    LogSampleSpool& operator=(const LogSampleSpool&) = delete;

    /// 1 or 2 (2 for a new spool).
    std::uint8_t sampleSize() const { return m_sampleSize; }
    void setSampleSize(std::uint8_t size) { m_sampleSize = size; }

    /// Appends the first sampleSize bytes of the word. A temporary file that cannot be made
    /// throws orvo::Exception "Failed to generate temporary file name".
    void append(const std::uint8_t* word);
    std::uint64_t sampleCount() const;
    /// A file-backed spool whose memory is empty steps its file back, so that the next write
    /// replaces the sample.
    void dropLastSample();
    /// Writes what memory holds to the file and closes it.
    void finish();
    void deleteTempFile();

    std::uint64_t bytesFlushed() const { return m_bytesFlushed; }
    std::size_t bytesHeld() const { return m_bytesHeld; }
    /// Empty while the samples live in memory.
    const orvo::String& tempPath() const { return m_tempPath; }
    std::size_t chunkCount() const { return m_chunks.size(); }
    const std::uint8_t* chunk(std::size_t index) const { return m_chunks[index].data(); }
    /// Bytes held in that chunk.
    std::size_t chunkBytes(std::size_t index) const;

private:
    void moveToFile();
    void flush();

    std::uint64_t m_bytesFlushed = 0;
    std::uint8_t m_sampleSize = 2;
    std::vector<std::vector<std::uint8_t>> m_chunks;
    std::size_t m_bytesHeld = 0;
    orvo::String m_tempPath;
    std::unique_ptr<orvo::TFileStream> m_file;
};

} // namespace orvocom
