#pragma once
// Views of a file in memory. Views start at multiples of the allocation granularity; a view that
// would reach past the end of the file is refused (null), never mapped to fault later.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "orvo/orvo_string.h"
#include "orvo/orvo_tfilestream.h"

namespace orvo {

class MemoryMappedFile
{
public:
    enum MapFlags : std::uint32_t
    {
        MapCopyOnWrite = 0x1,
    };
    static constexpr std::uint32_t InPageError = 0xC0000006;

    MemoryMappedFile();
    /// Opens the file with TFileStream's mode bits (0x2 or 0x8 make the views writable).
    MemoryMappedFile(const String& path, std::uint32_t mode);
    MemoryMappedFile(const MemoryMappedFile&) = delete;
    MemoryMappedFile& operator=(const MemoryMappedFile&) = delete;
    ~MemoryMappedFile();

    void open(const String& path, std::uint32_t mode);
    void init(std::uint32_t mode);
    /// Length 0 maps to the end of the file. Null when the view cannot be made.
    void* map(std::uint64_t offset, std::size_t length, std::uint32_t flags = 0);
    void* mapAll(std::uint32_t flags = 0)
    {
        return map(0, 0, flags);
    }
    /// Writable views are flushed to the file first.
    void unmap(void* address);
    void unmapAll();
    void resize(std::uint64_t newSize);
    void close();

    std::uint64_t alignOffset(std::uint64_t offset) const
    {
        return offset - offset % m_granularity;
    }
    static std::uint32_t allocationGranularity();
    /// Whether a fault of the given code at faultAddress is an in-page error of the range.
    static bool isInPageErrorIn(const void* start, std::size_t length, std::uint32_t code, const void* faultAddress);

    bool isOpen() const
    {
        return m_stream.isOpen();
    }
    bool writable() const
    {
        return m_writable;
    }
    std::uint64_t size() const
    {
        return m_size;
    }
    const String& path() const
    {
        return m_path;
    }
    const std::vector<void*>& views() const
    {
        return m_views;
    }
    TFileStream& stream()
    {
        return m_stream;
    }

private:
    struct View
    {
        std::size_t length;
        bool writable;
    };
    void release(void* address, const View& view);

    String m_path;
    TFileStream m_stream;
    std::uint32_t m_mode = 0;
    bool m_mapping = false;
    int m_duplicate = -1;
    bool m_writable = false;
    std::vector<void*> m_views;
    std::vector<View> m_viewInfo; // parallel to m_views
    std::uint64_t m_size = 0;
    std::uint32_t m_granularity;
};

} // namespace orvo
