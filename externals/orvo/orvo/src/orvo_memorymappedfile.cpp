#include "orvo/orvo_memorymappedfile.h"

#include "orvo/orvo_exception.h"
#include "orvo/orvo_winapiexception.h"
#include "orvo/platform/file.h"
#include "orvo/platform/mapping.h"

#include <algorithm>

namespace orvo {

MemoryMappedFile::MemoryMappedFile() : m_granularity(allocationGranularity())
{
}

MemoryMappedFile::MemoryMappedFile(const String& path, std::uint32_t mode) : MemoryMappedFile()
{
    m_stream.open(path, mode);
    m_path = path;
    m_mode = mode;
    init(mode);
}

MemoryMappedFile::~MemoryMappedFile()
{
    close();
}

void MemoryMappedFile::open(const String& path, std::uint32_t mode)
{
    close();
    m_stream.open(path, mode);
    m_path = path;
    m_mode = mode;
    init(mode);
}

void MemoryMappedFile::init(std::uint32_t mode)
{
    if (!m_stream.isOpen())
        throw InternalException(String("MemoryMappedFile::init: File is not open"));
    m_size = m_stream.size();
    if (m_size == 0)
        return;
    if (m_mapping)
        throw InternalException(String("MemoryMappedFile::init: Mapping already open"));
    m_writable = (mode & (TFileStream::ModeWrite | TFileStream::ModeCreate)) != 0;
    const int duplicate = platform::duplicateFile(m_stream.handle());
    if (duplicate < 0)
        throw WinApiException(translate(String("Could not duplicate file handle:")), platform::lastError());
    if (m_duplicate >= 0)
        platform::closeDuplicate(m_duplicate);
    m_duplicate = duplicate;
    m_mapping = true;
}

void* MemoryMappedFile::map(std::uint64_t offset, std::size_t length, std::uint32_t flags)
{
    if (!m_stream.isOpen())
        throw InternalException(String("MemoryMappedFile::map: File is not open"));
    if (m_size == 0)
        throw Exception(String("MemoryMappedFile::map: File is zero size"));
    if (offset % m_granularity != 0)
        throw InternalException(String("MemoryMappedFile::map: Invalid offset alignment"));
    const platform::ViewAccess access = (flags & MapCopyOnWrite) ? platform::ViewAccess::CopyOnWrite
                                        : m_writable           ? platform::ViewAccess::Write
                                                               : platform::ViewAccess::Read;
    std::size_t mapped = 0;
    void* view = platform::mapFileView(m_duplicate, m_size, offset, length, access, mapped);
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end()) {
        m_views.push_back(view);
        m_viewInfo.push_back(View{mapped, access == platform::ViewAccess::Write});
    }
    return view;
}

void MemoryMappedFile::release(void* address, const View& view)
{
    if (view.writable)
        platform::flushFileView(address, view.length);
    platform::unmapFileView(address, view.length);
}

void MemoryMappedFile::unmap(void* address)
{
    const auto it = std::find(m_views.begin(), m_views.end(), address);
    if (it == m_views.end())
        throw InternalException(String("Address is not mapped"));
    const std::size_t index = static_cast<std::size_t>(it - m_views.begin());
    const View view = m_viewInfo[index];
    m_views.erase(it);
    m_viewInfo.erase(m_viewInfo.begin() + static_cast<std::ptrdiff_t>(index));
    release(address, view);
}

void MemoryMappedFile::unmapAll()
{
    if (!m_stream.isOpen())
        return;
    for (std::size_t i = 0; i < m_views.size(); ++i)
        release(m_views[i], m_viewInfo[i]);
    m_views.clear();
    m_viewInfo.clear();
    m_mapping = false;
}

void MemoryMappedFile::resize(std::uint64_t newSize)
{
    unmapAll();
    m_stream.flush();
    platform::truncateFile(m_stream.handle(), newSize);
    init(m_mode);
}

void MemoryMappedFile::close()
{
    if (!m_stream.isOpen())
        return;
    unmapAll();
    if (m_duplicate >= 0) {
        platform::closeDuplicate(m_duplicate);
        m_duplicate = -1;
    }
    m_stream.close();
    m_writable = false;
    m_size = 0;
}

std::uint32_t MemoryMappedFile::allocationGranularity()
{
    return static_cast<std::uint32_t>(platform::mapGranularity());
}

bool MemoryMappedFile::isInPageErrorIn(const void* start, std::size_t length, std::uint32_t code, const void* faultAddress)
{
    const auto begin = reinterpret_cast<std::uintptr_t>(start);
    const auto fault = reinterpret_cast<std::uintptr_t>(faultAddress);
    return code == InPageError && fault >= begin && fault - begin < length;
}

} // namespace orvo
