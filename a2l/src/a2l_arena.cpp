#include "a2l/a2l_arena.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace A2L {

namespace {
thread_local Arena* t_current = nullptr;
} // namespace

void* mapRegion(std::size_t bytes, std::size_t alignment)
{
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    alignment = std::max(alignment, page);
    bytes = (bytes + page - 1) / page * page;
    // Over-map by the alignment and give back what lies outside the aligned region.
    const std::size_t mapped = bytes + alignment - page;
    void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    const auto base = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = (base + alignment - 1) & ~(std::uintptr_t(alignment) - 1);
    if (aligned > base)
        ::munmap(p, aligned - base);
    const std::uintptr_t tail = base + mapped - (aligned + bytes);
    if (tail > 0)
        ::munmap(reinterpret_cast<void*>(aligned + bytes), tail);
#ifdef MADV_HUGEPAGE
    if (bytes >= Arena::kChunk)
        ::madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(aligned);
}

void unmapRegion(void* region, std::size_t bytes)
{
    if (!region)
        return;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    ::munmap(region, (bytes + page - 1) / page * page);
}

namespace {

// Small chunks come from the heap, which hands them to the next small description as they are;
// huge-page chunks are mapped apart from it.
void* chunkMemory(std::size_t bytes)
{
    if (bytes >= Arena::kChunk)
        return mapRegion(bytes, Arena::kChunk);
    void* p = std::malloc(bytes);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void releaseChunk(void* memory, std::size_t bytes)
{
    if (bytes >= Arena::kChunk)
        unmapRegion(memory, bytes);
    else
        std::free(memory);
}

} // namespace

std::size_t nextChunkSize(std::size_t previous)
{
    return previous == 0 ? std::size_t(64) << 10 : std::min(previous * 2, Arena::kChunk);
}

Arena::~Arena() { release(); }

void Arena::release()
{
    for (const Chunk& c : m_chunks)
        releaseChunk(c.memory, c.bytes);
    m_chunks.clear();
    m_pos = m_end = nullptr;
    m_reserved = 0;
    m_chunkSize = 0;
}

void* Arena::allocate(std::size_t bytes)
{
    bytes = (bytes + 7) & ~std::size_t(7);
    if (bytes > kChunk / 8) {
        void* big = chunkMemory(bytes);
        m_chunks.push_back({big, bytes});
        m_reserved += bytes;
        return big;
    }
    if (static_cast<std::size_t>(m_end - m_pos) < bytes) {
        // Small descriptions take small chunks; large ones grow to huge-page chunks.
        m_chunkSize = nextChunkSize(m_chunkSize);
        void* c = chunkMemory(m_chunkSize);
        m_chunks.push_back({c, m_chunkSize});
        m_pos = static_cast<char*>(c);
        m_end = m_pos + m_chunkSize;
        m_reserved += m_chunkSize;
    }
    void* p = m_pos;
    m_pos += bytes;
    return p;
}

Arena* Arena::current() { return t_current; }

Arena::Scope::Scope(Arena& arena) : m_previous(t_current) { t_current = &arena; }

Arena::Scope::~Scope() { t_current = m_previous; }

} // namespace A2L
