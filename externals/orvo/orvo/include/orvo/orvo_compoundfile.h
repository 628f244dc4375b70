#pragma once
// One file holding several named byte streams, each a chain of fixed-size blocks that grows at
// the end of the file while the others are written. A block starts with the 8-byte file offset
// of the next block of its chain (0: none); the directory is the chain that starts at offset 0.
// Not thread-safe: a container, its writers and readers are used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orvo/orvo_string.h"

namespace orvo {

class CompoundFile;

struct CompoundFileEntry
{
    static constexpr std::uint64_t kNoBlock = ~std::uint64_t(0);

    std::uint64_t length = 0;
    std::uint64_t firstBlock = kNoBlock;
    std::uint32_t blockSize = 0;
    std::string name;
};

/// Writes one chain as a continuous byte stream; owned by its CompoundFile.
class CompoundStreamWriter
{
public:
    CompoundStreamWriter(const CompoundStreamWriter&) = delete;
    CompoundStreamWriter& operator=(const CompoundStreamWriter&) = delete;

    /// Writes at the logical position, appending blocks at the chain's end as needed.
    bool write(const void* buffer, std::size_t count);
    /// Records the length in the directory when it changed since the last record.
    bool flush();
    /// Moves to a logical position along the existing chain; false (cursor unchanged) when the
    /// chain ends first. A multiple of the payload size lands after the link of the next block.
    bool seek(std::uint64_t position);

    std::uint64_t position() const
    {
        return m_logical;
    }
    std::uint64_t length() const
    {
        return m_length;
    }
    /// File offset of the next byte to transfer.
    std::uint64_t filePosition() const
    {
        return m_physical;
    }
    std::uint64_t currentBlock() const
    {
        return m_current;
    }
    /// CompoundFileEntry::kNoBlock while the chain is empty.
    std::uint64_t firstBlock() const
    {
        return m_hasBlock ? m_first : CompoundFileEntry::kNoBlock;
    }
    std::uint32_t blockSize() const
    {
        return m_blockSize;
    }
    std::uint32_t payloadSize() const
    {
        return m_payload;
    }

private:
    friend class CompoundFile;
    static constexpr std::size_t kDirectory = ~std::size_t(0);

    CompoundStreamWriter(CompoundFile& file, std::uint32_t blockSize, std::uint64_t triplePosition,
                         std::size_t entryIndex);
    bool nextBlock();
    bool appendBlock();
    bool readLink();
    void advance(std::uint64_t count);

    CompoundFile* m_file;
    std::uint32_t m_blockSize;
    std::uint32_t m_payload;
    std::uint64_t m_triplePosition;
    std::uint64_t m_recordedLength = 0;
    std::size_t m_entryIndex;

    std::uint64_t m_physical = 0;
    std::uint64_t m_logical = 0;
    std::uint64_t m_current = 0;
    std::uint64_t m_currentIndex = 0;
    std::uint64_t m_first = 0;
    std::uint64_t m_nextLink = 0;
    bool m_nextLinkKnown = false;
    bool m_hasBlock = false;
    std::uint64_t m_length = 0;
};

/// Reads one stream of a container; owned by its CompoundFile.
class CompoundStreamReader
{
public:
    CompoundStreamReader(const CompoundStreamReader&) = delete;
    CompoundStreamReader& operator=(const CompoundStreamReader&) = delete;

    /// Reads exactly count bytes; false, with nothing read, when fewer remain before the length.
    bool read(void* buffer, std::size_t count);
    /// False when the position is at or beyond the length.
    bool seek(std::uint64_t position);
    std::uint64_t position() const;
    std::uint64_t length() const
    {
        return m_length;
    }
    std::uint64_t size() const
    {
        return m_length;
    }
    bool atEnd() const;
    std::uint32_t blockSize() const
    {
        return m_blockSize;
    }
    std::uint64_t firstBlock() const
    {
        return m_first;
    }
    /// File offset of the next byte to transfer, 0 before the first block is entered.
    std::uint64_t filePosition() const
    {
        return m_physical;
    }

private:
    friend class CompoundFile;

    CompoundStreamReader(CompoundFile& file, std::uint32_t blockSize, std::uint64_t length, std::uint64_t first);
    struct Cursor
    {
        bool entered = false;
        std::uint64_t current = 0;
        std::uint64_t index = 0;
        std::uint64_t nextLink = 0;
        std::uint64_t physical = 0;
    };
    bool enter(Cursor& c, std::uint64_t block, std::uint64_t index) const;
    bool step(Cursor& c) const;
    Cursor cursor() const;
    void take(const Cursor& c);

    CompoundFile* m_file;
    std::uint32_t m_blockSize;
    std::uint32_t m_payload;
    std::uint64_t m_length;
    std::uint64_t m_first;
    std::uint64_t m_nextLink = 0;
    std::uint64_t m_physical = 0;
    std::uint64_t m_current = 0;
    std::uint64_t m_currentIndex = 0;
    bool m_entered = false;
};

class CompoundFile
{
public:
    enum Error : std::uint32_t {
        NoError = 0,
        OpenFailed = 1,
        SeekFailed = 2,
        PositionFailed = 3,
        FlushFailed = 4,
        ReadFailed = 5,
        WriteFailed = 6,
        StreamNotFound = 7,
    };

    static constexpr std::uint32_t kDirectoryBlockSize = 4096;
    /// Directory bytes of the header, counted from file offset 8.
    static constexpr std::uint64_t kHeaderLength = 54;
    static constexpr std::uint32_t kMaxRestSize = 1u << 28;
    static const char kMagic[26];

    CompoundFile();
    CompoundFile(const CompoundFile&) = delete;
    CompoundFile& operator=(const CompoundFile&) = delete;
    /// Closes; failures while closing are recorded, not thrown.
    ~CompoundFile();

    /// Creates or empties the file for exclusive writing; false with OpenFailed recorded.
    bool create(const String& path);
    /// Opens for reading and loads the directory; false when the file cannot be opened or is
    /// no well-formed container (entries read before the fault stay in entries()).
    bool open(const String& path);
    /// A writer for a new stream; null when no file is open for writing, the block size leaves
    /// no payload, or the entry cannot be written.
    CompoundStreamWriter* createStream(const std::string& name, std::uint32_t blockSize);
    /// A reader of the first stream of that name; null with StreamNotFound recorded.
    CompoundStreamReader* openStream(const std::string& name);
    /// Records the writer's length and deletes it; false when it is not one of this file's.
    bool closeStream(CompoundStreamWriter* writer);
    bool closeStream(CompoundStreamReader* reader);
    /// The system's flush of file buffers; true at once for a file opened for reading.
    bool flush();
    /// Flushes, records every writer's length and the directory's, deletes all streams and
    /// closes the file.
    void close();

    bool isOpen() const
    {
        return m_fd >= 0;
    }
    bool isReadOnly() const
    {
        return m_readOnly;
    }
    const String& path() const
    {
        return m_path;
    }
    const std::vector<CompoundFileEntry>& entries() const
    {
        return m_entries;
    }
    std::uint32_t lastError() const
    {
        return m_lastError;
    }
    /// The Windows-style system error recorded with lastError().
    std::uint32_t lastSystemError() const
    {
        return m_lastSystemError;
    }
    /// While on (the default) failed reads, writes, seeks and flushes throw CompoundFileException.
    void setThrowOnError(bool on)
    {
        m_throwOnError = on;
    }
    bool throwOnError() const
    {
        return m_throwOnError;
    }

private:
    friend class CompoundStreamWriter;
    friend class CompoundStreamReader;

    bool readAt(std::uint64_t offset, void* buffer, std::size_t count);
    bool writeAt(std::uint64_t offset, const void* buffer, std::size_t count);
    bool readUInt64At(std::uint64_t offset, std::uint64_t& value);
    bool writeUInt64At(std::uint64_t offset, std::uint64_t value);
    bool writeZeros(std::uint64_t offset, std::uint64_t count);
    bool fileSize(std::uint64_t& size);
    /// Records the failure and throws while the error switch is on and not held.
    bool fail(std::uint32_t code, std::uint32_t systemError);
    bool loadDirectory();
    void closeFile();

    int m_fd = -1;
    std::vector<std::unique_ptr<CompoundStreamWriter>> m_writers;
    std::vector<std::unique_ptr<CompoundStreamReader>> m_readers;
    std::vector<std::uint8_t> m_zeros;
    std::unique_ptr<CompoundStreamWriter> m_directory;
    std::vector<CompoundFileEntry> m_entries;
    String m_path;
    std::uint32_t m_lastError = NoError;
    std::uint32_t m_lastSystemError = 0;
    bool m_throwOnError = true;
    int m_holdThrow = 0;
    bool m_readOnly = false;
};

} // namespace orvo
