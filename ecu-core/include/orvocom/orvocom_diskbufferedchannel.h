#pragma once
// The decoded values of one logged channel while a raw internal log is processed: values are
// appended to 1 MiB memory blocks; past about 1 MiB the channel moves to a temporary spill file
// and from then on writes its memory out in batches of at least 4 KiB. Log-processing thread
// only.

#include <cstdint>
#include <memory>

#include "orvo/orvo_string.h"
#include "orvo/orvo_tfilestream.h"
#include "orvocom/orvocom_segmentedarray.h"

namespace orvocom {

class DiskBufferedChannel
{
public:
    static constexpr std::uint32_t kBlockBytes = 1048576;
    /// Without a spill file, memory beyond this many bytes moves to one.
    static constexpr std::uint32_t kSpillThreshold = 0xFFFFE;
    /// With a spill file, memory beyond this many bytes is written out before the next value.
    static constexpr std::uint32_t kFlushThreshold = 4095;
    /// The temporary folder's sub-folder of the spill files, and their name prefix.
    static const char* const kSpillFolder;
    static const char* const kSpillPrefix;

    DiskBufferedChannel();
    /// Copies the counts and the bytes in memory and takes the spill file (its path included)
    /// over from the source, which keeps no part of it: the file always has exactly one owner.
    DiskBufferedChannel(const DiskBufferedChannel& source);
    DiskBufferedChannel& operator=(const DiskBufferedChannel& source);
    /// finish, then deletes the spill file; errors are swallowed.
    ~DiskBufferedChannel();

    /// Appends the first elementSize bytes of the value; orvo::Exception "Failed to generate
    /// temporary file name" when no spill file can be made, EWriteError when it cannot be written.
    void append(const void* value);
    /// Removes the last value; with the memory empty, moves the spill file back over it.
    void dropLastValue();
    /// Writes memory to the spill file, ends the file there and closes it (the path stays for
    /// the reader).
    void finish();
    /// Deletes the spill file and forgets its path.
    void deleteSpillFile();

    /// (flushedBytes + bytes in memory) / elementSize.
    std::uint64_t valueCount() const;
    std::uint64_t flushedBytes() const { return m_flushedBytes; }
    std::uint8_t elementSize() const { return m_elementSize; }
    void setElementSize(std::uint8_t size) { m_elementSize = size; }
    /// Bytes not yet in the spill file.
    const SegmentedArray<std::uint8_t>& memory() const { return m_memory; }
    const orvo::String& spillPath() const { return m_spillPath; }
    bool hasSpillFile() const { return m_spillFile != nullptr; }

private:
    void spill();
    void flush();
    void takeSpillFileFrom(const DiskBufferedChannel& source);

    std::uint64_t m_flushedBytes = 0;
    std::uint8_t m_elementSize = 2;
    SegmentedArray<std::uint8_t> m_memory{kBlockBytes};
    // Moved, not copied, by the copy operations (see the copy constructor).
    mutable orvo::String m_spillPath;
    mutable std::unique_ptr<orvo::TFileStream> m_spillFile;
};

} // namespace orvocom
