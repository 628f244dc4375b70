// Chunk checks on first read, positional reads out of files, and mapped ranges for value pointers.

#include "cv5_image.h"

#include "cv5_internal.h"

#include "orvo/platform/file.h"
#include "orvo/platform/mapping.h"
#include "orvo/platform/winerror.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <unistd.h>

namespace cv5 {

namespace {

// A mapping made for a pinned range; unmapped with the pin.
class MappedPin : public Pin
{
public:
    MappedPin(const std::uint8_t* data, void* address, std::size_t length) : address_(address), length_(length)
    {
        data_ = data;
    }
    ~MappedPin() override
    {
        if (address_)
            orvo::platform::unmapFileView(address_, length_);
    }

private:
    void* address_;
    std::size_t length_;
};

class BorrowedPin : public Pin
{
public:
    explicit BorrowedPin(const std::uint8_t* data) { data_ = data; }
};

bool imagePreadAll(int fd, std::uint8_t* destination, std::size_t size, std::uint64_t offset)
{
    while (size > 0) {
        ssize_t got = ::pread(fd, destination, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        destination += got;
        size -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

} // namespace

std::shared_ptr<Image> Image::overFile(int fd, std::string path, const ImageLayout& layout,
                                       std::unique_ptr<std::uint8_t[]> structure, std::vector<std::uint32_t> chunkCrcs)
{
    std::shared_ptr<Image> image(new Image);
    image->fd_ = fd;
    image->path_ = std::move(path);
    image->layout_ = layout;
    image->owned_ = std::move(structure);
    image->structure_ = image->owned_.get();
    image->chunkCrcs_ = std::move(chunkCrcs);
    image->checked_ = std::make_unique<std::atomic<std::uint64_t>[]>((image->chunkCrcs_.size() + 63) / 64);
    return image;
}

std::shared_ptr<Image> Image::overMemory(std::unique_ptr<std::uint8_t[]> bytes, const ImageLayout& layout,
                                         const std::uint8_t* structure, std::vector<std::uint32_t> chunkCrcs)
{
    std::shared_ptr<Image> image(new Image);
    image->layout_ = layout;
    image->owned_ = std::move(bytes);
    image->structure_ = structure;
    image->chunkCrcs_ = std::move(chunkCrcs);
    image->checked_ = std::make_unique<std::atomic<std::uint64_t>[]>((image->chunkCrcs_.size() + 63) / 64);
    return image;
}

Image::~Image()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::uint64_t Image::chunkBegin(std::uint64_t absolute) const
{
    return std::max(absolute << layout_.chunkShift, layout_.dataOffset);
}

std::uint64_t Image::chunkEnd(std::uint64_t absolute) const
{
    return std::min((absolute + 1) << layout_.chunkShift, layout_.dataOffset + layout_.dataLength);
}

bool Image::chunkChecked(std::uint64_t absolute) const
{
    auto chunk = static_cast<std::size_t>(absolute - (layout_.dataOffset >> layout_.chunkShift));
    return checked_[chunk / 64].load(std::memory_order_acquire) & (std::uint64_t{1} << (chunk % 64));
}

bool Image::checkChunk(std::uint64_t absolute, const std::uint8_t* bytes) const
{
    auto chunk = static_cast<std::size_t>(absolute - (layout_.dataOffset >> layout_.chunkShift));
    if (crc32c(0, bytes, static_cast<std::size_t>(chunkEnd(absolute) - chunkBegin(absolute))) != chunkCrcs_[chunk])
        return false;
    checked_[chunk / 64].fetch_or(std::uint64_t{1} << (chunk % 64), std::memory_order_release);
    return true;
}

ReadFailure Image::checkInView(const View& view, std::uint64_t offset, std::size_t length, void* destination) const
{
    struct Job
    {
        const Image* image;
        const View* view;
        std::uint64_t offset;
        std::size_t length;
        void* destination;
        bool damaged = false;
    } job{this, &view, offset, length, destination};
    // Each chunk not checked yet is checked, and its part copied right after, while still in the cache.
    auto run = [](void* context) {
        auto& j = *static_cast<Job*>(context);
        const Image& image = *j.image;
        std::uint64_t end = j.offset + j.length;
        for (std::uint64_t absolute = j.offset >> image.layout_.chunkShift;
             (absolute << image.layout_.chunkShift) < end; ++absolute) {
            std::uint64_t from = image.chunkBegin(absolute);
            if (!image.chunkChecked(absolute) && !image.checkChunk(absolute, j.view->base + (from - j.view->start))) {
                j.damaged = true;
                return;
            }
            if (j.destination) {
                std::uint64_t copyFrom = std::max(from, j.offset);
                std::uint64_t copyTo = std::min(image.chunkEnd(absolute), end);
                std::memcpy(static_cast<std::uint8_t*>(j.destination) + (copyFrom - j.offset),
                            j.view->base + (copyFrom - j.view->start), static_cast<std::size_t>(copyTo - copyFrom));
            }
        }
    };
    if (fd_ < 0)
        run(&job);
    else if (!orvo::platform::runGuardedAgainstBusError(view.base, static_cast<std::size_t>(view.length), run, &job))
        return ReadFailure::Unreadable; // the file was cut short under the mapping
    return job.damaged ? ReadFailure::Damaged : ReadFailure::None;
}

// Runs of chunks that are checked already or wholly wanted go straight into the destination and are
// checked there; a chunk wanted only in part and not checked yet is read whole into a scratch buffer.
ReadFailure Image::readFile(std::uint64_t offset, std::uint8_t* destination, std::size_t length) const
{
    const std::uint32_t shift = layout_.chunkShift;
    const std::uint64_t end = offset + length;
    std::uint64_t at = offset;
    while (at < end) {
        std::uint64_t absolute = at >> shift;
        bool whole = at == chunkBegin(absolute) && end >= chunkEnd(absolute);
        if (chunkChecked(absolute) || whole) {
            std::uint64_t runEnd = std::min(chunkEnd(absolute), end);
            for (std::uint64_t next = absolute + 1; runEnd < end; ++next) {
                if (!chunkChecked(next) && end < chunkEnd(next))
                    break;
                runEnd = std::min(chunkEnd(next), end);
            }
            std::uint8_t* out = destination + (at - offset);
            if (!imagePreadAll(fd_, out, static_cast<std::size_t>(runEnd - at), at))
                return ReadFailure::Unreadable;
            for (std::uint64_t c = absolute; (c << shift) < runEnd; ++c)
                if (!chunkChecked(c) && !checkChunk(c, out + (chunkBegin(c) - at)))
                    return ReadFailure::Damaged;
            at = runEnd;
            continue;
        }
        thread_local std::vector<std::uint8_t> scratch;
        std::uint64_t from = chunkBegin(absolute);
        std::uint64_t to = chunkEnd(absolute);
        try {
            scratch.resize(static_cast<std::size_t>(to - from));
        } catch (const std::bad_alloc&) {
            return ReadFailure::NoMemory;
        }
        if (!imagePreadAll(fd_, scratch.data(), scratch.size(), from))
            return ReadFailure::Unreadable;
        if (!checkChunk(absolute, scratch.data()))
            return ReadFailure::Damaged;
        std::uint64_t copyTo = std::min(to, end);
        std::memcpy(destination + (at - offset), scratch.data() + (at - from), static_cast<std::size_t>(copyTo - at));
        at = copyTo;
    }
    return ReadFailure::None;
}

ReadFailure Image::read(std::uint64_t offset, void* destination, std::size_t length) const
{
    if (length == 0)
        return ReadFailure::None;
    if (fd_ >= 0)
        return readFile(offset, static_cast<std::uint8_t*>(destination), length);
    return checkInView(View{owned_.get(), 0, layout_.fileSize}, offset, length, destination);
}

std::shared_ptr<const Pin> Image::pin(std::uint64_t offset, std::size_t length, ReadFailure& failure) const
{
    failure = ReadFailure::None;
    static const std::uint8_t kNothing = 0;
    try {
        if (length == 0) // no chunk to check, perhaps none at all
            return std::make_shared<BorrowedPin>(&kNothing);
        if (fd_ < 0) {
            if ((failure = checkInView(View{owned_.get(), 0, layout_.fileSize}, offset, length, nullptr)) !=
                ReadFailure::None)
                return nullptr;
            return std::make_shared<BorrowedPin>(owned_.get() + offset);
        }
        // The view covers whole chunks, so that each can be checked in it.
        std::uint32_t shift = layout_.chunkShift;
        std::uint64_t last = offset + std::max<std::size_t>(length, 1) - 1;
        std::uint64_t from = chunkBegin(offset >> shift);
        std::uint64_t to = chunkEnd(last >> shift);
        std::uint64_t start = from - from % orvo::platform::mapGranularity();
        std::size_t mapped = 0;
        void* address = orvo::platform::mapFileView(fd_, layout_.fileSize, start, static_cast<std::size_t>(to - start),
                                                    orvo::platform::ViewAccess::Read, mapped);
        if (!address) {
            failure = orvo::platform::lastError() == orvo::platform::ERROR_NOT_ENOUGH_MEMORY ? ReadFailure::NoMemory
                                                                                             : ReadFailure::Unreadable;
            return nullptr;
        }
        const auto* base = static_cast<const std::uint8_t*>(address);
        std::shared_ptr<const Pin> pinned;
        try {
            pinned = std::make_shared<MappedPin>(base + (offset - start), address, mapped);
        } catch (const std::bad_alloc&) {
            orvo::platform::unmapFileView(address, mapped);
            throw;
        }
        if ((failure = checkInView(View{base, start, mapped}, offset, length, nullptr)) != ReadFailure::None)
            return nullptr;
        return pinned;
    } catch (const std::bad_alloc&) {
        failure = ReadFailure::NoMemory;
        return nullptr;
    }
}

} // namespace cv5
