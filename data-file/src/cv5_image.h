#pragma once

// The stored bytes behind a session opened from an image of the current format: its structure,
// checked whole when it is opened and held in memory, and its data region, whose chunks are checked
// against their checksums the first time any of their bytes is read. Copies out of a file's data
// region are positional reads straight into the caller's buffer, checked there (mapping pages costs
// several times more than reading them, on a virtual machine twenty times); a value asked for by
// address is mapped, its range only, so a file larger than the address space left still opens and
// reads. An image opened from memory is one owned copy. Reads may come from several threads at once.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace cv5 {

enum class ReadFailure : std::uint8_t
{
    None,
    Damaged,    ///< a chunk does not match its checksum
    Unreadable, ///< the file's storage failed or the file was cut short behind our back
    NoMemory,   ///< no address space for a mapping
};

/// A contiguous, checked range of stored bytes that stays valid while it is held.
class Pin
{
public:
    virtual ~Pin() = default;
    const std::uint8_t* data() const { return data_; }

protected:
    const std::uint8_t* data_ = nullptr;
};

struct ImageLayout
{
    std::uint64_t fileSize = 0;
    std::uint64_t dataOffset = 0; ///< file offset of the data region
    std::uint64_t dataLength = 0;
    std::uint32_t chunkShift = 0; ///< chunks cover the file offsets [k << shift, (k + 1) << shift)
};

class Image : public std::enable_shared_from_this<Image>
{
public:

    /// Takes ownership of `fd`. `structure` holds the structure bytes, `chunkCrcs` one checksum per chunk.
    static std::shared_ptr<Image> overFile(int fd, std::string path, const ImageLayout& layout,
                                           std::unique_ptr<std::uint8_t[]> structure,
                                           std::vector<std::uint32_t> chunkCrcs);
    /// `image` is the whole image; `structure` points into it.
    static std::shared_ptr<Image> overMemory(std::unique_ptr<std::uint8_t[]> image, const ImageLayout& layout,
                                             const std::uint8_t* structure, std::vector<std::uint32_t> chunkCrcs);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    /// Copies `length` bytes of the data region from file offset `offset`, checking the chunks they lie in.
    ReadFailure read(std::uint64_t offset, void* destination, std::size_t length) const;
    /// The checked bytes [offset, offset + length) as one range; null with `failure` set.
    std::shared_ptr<const Pin> pin(std::uint64_t offset, std::size_t length, ReadFailure& failure) const;

    const std::uint8_t* structure() const { return structure_; }
    bool fileBacked() const { return fd_ >= 0; }
    /// UTF-8 path of the file; empty for an image opened from memory.
    const std::string& path() const { return path_; }

private:
    struct View
    {
        const std::uint8_t* base; // file offset `start` is at base[0]
        std::uint64_t start;
        std::uint64_t length;
    };

    Image() = default;
    ReadFailure readFile(std::uint64_t offset, std::uint8_t* destination, std::size_t length) const;
    /// Checks the unchecked chunks of [offset, offset + length), all inside `view`, copying the range
    /// to `destination` unless it is null.
    ReadFailure checkInView(const View& view, std::uint64_t offset, std::size_t length, void* destination) const;
    bool chunkChecked(std::uint64_t absoluteChunk) const;
    /// Compares the chunk's checksum and remembers a match.
    bool checkChunk(std::uint64_t absoluteChunk, const std::uint8_t* bytes) const;
    std::uint64_t chunkBegin(std::uint64_t absoluteChunk) const;
    std::uint64_t chunkEnd(std::uint64_t absoluteChunk) const;

    int fd_ = -1;
    std::string path_;
    ImageLayout layout_;
    std::unique_ptr<std::uint8_t[]> owned_;
    const std::uint8_t* structure_ = nullptr;
    std::vector<std::uint32_t> chunkCrcs_;
    std::unique_ptr<std::atomic<std::uint64_t>[]> checked_;
};

} // namespace cv5
