// Windows of the data region, chunk checks on first read, and pinned ranges for value pointers.

#include "cv5_image.h"

#include "cv5_internal.h"

#include "orvo/platform/file.h"
#include "orvo/platform/mapping.h"
#include "orvo/platform/winerror.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unistd.h>

namespace cv5 {

namespace {

constexpr std::uint64_t kWindowSize = 8u << 20;

std::uint64_t mapGranularity()
{
    return orvo::platform::mapGranularity();
}

// A mapping made for this image; unmapped when the last holder lets go.
class Mapping
{
public:
    Mapping(void* address, std::size_t length) : address_(address), length_(length) {}
    ~Mapping()
    {
        if (address_)
            orvo::platform::unmapFileView(address_, length_);
    }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;

private:
    void* address_;
    std::size_t length_;
};

ReadFailure mapFailure()
{
    return orvo::platform::lastError() == orvo::platform::ERROR_NOT_ENOUGH_MEMORY ? ReadFailure::NoMemory
                                                                                   : ReadFailure::Unreadable;
}

} // namespace

struct Image::Window
{
    const std::uint8_t* base = nullptr; // file offset `start` is at base[0]
    std::uint64_t start = 0;
    std::uint64_t length = 0;
    std::unique_ptr<Mapping> mapping;

    bool covers(std::uint64_t offset) const { return offset >= start && offset - start < length; }
};

namespace {

class PinnedBytes : public Pin
{
public:
    PinnedBytes(const std::uint8_t* data, std::unique_ptr<Mapping> mapping) : mapping_(std::move(mapping))
    {
        data_ = data;
    }

private:
    std::unique_ptr<Mapping> mapping_;
};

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
    image->windowSize_ = std::max<std::uint64_t>(kWindowSize, std::uint64_t{1} << layout.chunkShift);
    std::size_t words = (image->chunkCrcs_.size() + 63) / 64;
    image->checked_ = std::make_unique<std::atomic<std::uint64_t>[]>(words);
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
    image->windowSize_ = layout.fileSize;
    std::size_t words = (image->chunkCrcs_.size() + 63) / 64;
    image->checked_ = std::make_unique<std::atomic<std::uint64_t>[]>(words);
    auto whole = std::make_shared<Window>();
    whole->base = image->owned_.get();
    whole->length = layout.fileSize;
    image->whole_ = std::move(whole);
    return image;
}

Image::~Image()
{
    for (auto& cached : cache_)
        cached.window.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

bool Image::chunkChecked(std::size_t chunk) const
{
    return checked_[chunk / 64].load(std::memory_order_acquire) & (std::uint64_t{1} << (chunk % 64));
}

void Image::markChecked(std::size_t chunk) const
{
    checked_[chunk / 64].fetch_or(std::uint64_t{1} << (chunk % 64), std::memory_order_release);
}

std::shared_ptr<const Image::Window> Image::window(std::uint64_t offset, ReadFailure& failure) const
{
    if (whole_)
        return whole_;
    std::uint64_t index = offset / windowSize_;
    std::lock_guard lock(cacheMutex_);
    CachedWindow* oldest = &cache_[0];
    for (auto& cached : cache_) {
        if (cached.window && cached.index == index) {
            cached.lastUse = ++useClock_;
            return cached.window;
        }
        if (!cached.window || (oldest->window && cached.lastUse < oldest->lastUse))
            oldest = &cached;
    }
    // Readers still holding the evicted window keep it mapped until they let go.
    oldest->window.reset();
    std::uint64_t start = index * windowSize_;
    std::size_t length = static_cast<std::size_t>(std::min(windowSize_, layout_.fileSize - start));
    std::size_t mapped = 0;
    void* address = orvo::platform::mapFileView(fd_, layout_.fileSize, start, length,
                                                orvo::platform::ViewAccess::Read, mapped);
    if (!address) {
        failure = mapFailure();
        return nullptr;
    }
    try {
        auto made = std::make_shared<Window>();
        made->mapping = std::make_unique<Mapping>(address, mapped);
        made->base = static_cast<const std::uint8_t*>(address);
        made->start = start;
        made->length = mapped;
        oldest->index = index;
        oldest->lastUse = ++useClock_;
        oldest->window = std::move(made);
        return oldest->window;
    } catch (const std::bad_alloc&) {
        orvo::platform::unmapFileView(address, mapped);
        failure = ReadFailure::NoMemory;
        return nullptr;
    }
}

namespace {

struct CheckJob
{
    const std::uint8_t* base;   // file offset `start` of the window
    std::uint64_t start;
    std::uint64_t dataBegin;
    std::uint64_t dataEnd;
    std::uint32_t shift;
    std::uint64_t firstChunk;   // absolute chunk number of the data region's first chunk
    std::uint64_t offset;
    std::size_t length;
    void* destination;          // null: only check
    const std::vector<std::uint32_t>* crcs;
    const Image* image;
    bool (Image::*checked)(std::size_t) const;
    void (Image::*mark)(std::size_t) const;
    bool damaged = false;
};

void runCheck(void* context)
{
    auto& job = *static_cast<CheckJob*>(context);
    std::uint64_t end = job.offset + job.length;
    for (std::uint64_t absolute = job.offset >> job.shift; (absolute << job.shift) < end; ++absolute) {
        std::size_t chunk = static_cast<std::size_t>(absolute - job.firstChunk);
        if ((job.image->*job.checked)(chunk))
            continue;
        std::uint64_t from = std::max(absolute << job.shift, job.dataBegin);
        std::uint64_t to = std::min((absolute + 1) << job.shift, job.dataEnd);
        if (crc32c(0, job.base + (from - job.start), static_cast<std::size_t>(to - from)) != (*job.crcs)[chunk]) {
            job.damaged = true;
            return;
        }
        (job.image->*job.mark)(chunk);
    }
    if (job.destination && job.length)
        std::memcpy(job.destination, job.base + (job.offset - job.start), job.length);
}

} // namespace

ReadFailure Image::checkAndCopy(const Window& window, std::uint64_t offset, std::size_t length, void* destination) const
{
    CheckJob job{window.base,
                 window.start,
                 layout_.dataOffset,
                 layout_.dataOffset + layout_.dataLength,
                 layout_.chunkShift,
                 layout_.dataOffset >> layout_.chunkShift,
                 offset,
                 length,
                 destination,
                 &chunkCrcs_,
                 this,
                 &Image::chunkChecked,
                 &Image::markChecked};
    if (fd_ < 0)
        runCheck(&job);
    else if (!orvo::platform::runGuardedAgainstBusError(window.base, static_cast<std::size_t>(window.length), runCheck,
                                                         &job))
        return ReadFailure::Unreadable;
    return job.damaged ? ReadFailure::Damaged : ReadFailure::None;
}

ReadFailure Image::read(std::uint64_t offset, void* destination, std::size_t length, Cursor* cursor) const
{
    auto* out = static_cast<std::uint8_t*>(destination);
    while (length > 0) {
        std::shared_ptr<const Window> held;
        if (cursor && cursor->window && cursor->window->covers(offset)) {
            held = cursor->window;
        } else {
            ReadFailure failure = ReadFailure::None;
            held = window(offset, failure);
            if (!held)
                return failure;
        }
        std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(length, held->start + held->length - offset));
        if (ReadFailure failure = checkAndCopy(*held, offset, part, out); failure != ReadFailure::None)
            return failure;
        out += part;
        offset += part;
        length -= part;
        if (cursor)
            cursor->window = std::move(held);
    }
    return ReadFailure::None;
}

std::shared_ptr<const Pin> Image::pin(std::uint64_t offset, std::size_t length, ReadFailure& failure) const
{
    failure = ReadFailure::None;
    try {
        if (whole_) {
            if ((failure = checkAndCopy(*whole_, offset, length, nullptr)) != ReadFailure::None)
                return nullptr;
            return std::make_shared<PinnedBytes>(whole_->base + offset, nullptr);
        }
        // The view covers whole chunks, so that each can be checked in it.
        std::uint32_t shift = layout_.chunkShift;
        std::uint64_t last = offset + std::max<std::size_t>(length, 1) - 1;
        std::uint64_t from = std::max((offset >> shift) << shift, layout_.dataOffset);
        std::uint64_t to = std::min(((last >> shift) + 1) << shift, layout_.dataOffset + layout_.dataLength);
        std::uint64_t start = from - from % mapGranularity();
        std::size_t mapped = 0;
        void* address = orvo::platform::mapFileView(fd_, layout_.fileSize, start, static_cast<std::size_t>(to - start),
                                                    orvo::platform::ViewAccess::Read, mapped);
        if (!address) {
            failure = mapFailure();
            return nullptr;
        }
        auto mapping = std::make_unique<Mapping>(address, mapped);
        Window view;
        view.base = static_cast<const std::uint8_t*>(address);
        view.start = start;
        view.length = mapped;
        if ((failure = checkAndCopy(view, offset, length, nullptr)) != ReadFailure::None)
            return nullptr;
        return std::make_shared<PinnedBytes>(view.base + (offset - start), std::move(mapping));
    } catch (const std::bad_alloc&) {
        failure = ReadFailure::NoMemory;
        return nullptr;
    }
}

} // namespace cv5
