#pragma once
// The comms capture: a file of fixed 256 KiB blocks used as a ring of serialised trace records.
// One writer appends (the logger's worker); readers fill Spans. Every operation takes the
// file's recursive lock, so a reader never sees a half-appended record.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "orvo/orvo_string.h"

namespace orvo {
class MemoryMappedFile;
}

namespace orvo::orvcap {

class Span;

class File
{
public:
    static constexpr std::uint32_t kBlockSize = 0x40000;
    static constexpr std::uint32_t kHeaderSize = 16;

    struct Options
    {
        int mode = 0; ///< 0 create and write (the file goes when closed), 1 read an existing one
        String path;
        std::uint64_t maxSize = 0; ///< 0: a sixteenth of the free disk space, at most 256 MiB
        bool flag = false;
    };

    explicit File(const Options& options);
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    /// Appends every serialised record in the buffer. A failure sets the write-failed latch
    /// instead of throwing; later appends then do nothing.
    void append(const void* buffer, std::size_t size);
    /// The number of the next record: the records appended so far.
    std::uint64_t recordCount() const;
    void reset();
    void reopen();
    void flush();
    /// A capture of the same format; written beside the target and renamed into place.
    void saveCopy(const String& path);
    /// The capture as one xz stream.
    void saveCopyCompressed(const String& path);

    /// Grows on every append batch, reset and reopen.
    std::uint32_t changeCount() const;
    bool writeFailed() const;
    std::uint32_t blockCount() const;
    std::uint32_t ringBlocks() const;
    std::uint32_t oldestBlock() const;
    std::recursive_mutex& mutex() const
    {
        return m_mutex;
    }

private:
    friend class Span;

    struct Block
    {
        std::int64_t number = -1; ///< -1: nothing mapped
        std::uint8_t* data = nullptr;
        std::size_t length = 0;
        /// Start of the first record in the block, then the end of each record (ends may lie
        /// past the block for a record that continues in the next one).
        std::vector<std::uint64_t> bounds;
        std::size_t records() const
        {
            return bounds.empty() ? 0 : bounds.size() - 1;
        }
    };

    void open();
    void startNew();
    void scanExisting();
    void appendRecord(const std::uint8_t* record, std::uint32_t length);
    void nextBlock();
    void mapBlock(Block& slot, std::uint32_t number, bool writable);
    void unmapBlock(Block& slot);
    void buildIndex(Block& slot);
    /// The mapped block with its index; the write block or the read block.
    Block& blockFor(std::uint32_t number);
    std::uint32_t nextPhysical(std::uint32_t number) const;
    bool readAt(std::uint64_t offset, void* buffer, std::size_t length);
    /// Copies record recNo, which starts at offset in the block, onto out when it is whole
    /// (every continuation present and consistent); out is unchanged otherwise.
    bool gatherRecord(const Block& block, std::uint64_t offset, std::uint64_t recNo, std::vector<std::uint8_t>* out);
    std::uint64_t fileSize() const;
    void fillSpan(Span& span, std::uint64_t first, std::uint64_t end);

    Options m_options;
    std::unique_ptr<MemoryMappedFile> m_file;
    std::uint32_t m_blocks = 0;
    std::uint32_t m_maxBlocks = 0;
    std::deque<std::uint64_t> m_firstRecord;
    Block m_write;
    Block m_read;
    std::uint64_t m_writePos = 0;
    std::uint64_t m_nextRecord = 0;
    std::uint32_t m_oldest = 0;
    bool m_writeFailed = false;
    bool m_writing = false;
    std::uint32_t m_changes = 0;
    mutable std::recursive_mutex m_mutex;
};

} // namespace orvo::orvcap
