#include "a2l/a2l_arena.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace A2L {

namespace {
thread_local Arena* t_current = nullptr;
}

void* allocateChunk(std::size_t bytes)
{
    if (bytes < Arena::kChunk) {
        void* p = std::malloc(bytes);
        if (!p)
            throw std::bad_alloc();
        return p;
    }
    const std::size_t size = (bytes + Arena::kChunk - 1) / Arena::kChunk * Arena::kChunk;
    void* p = std::aligned_alloc(Arena::kChunk, size);
    if (!p)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    ::madvise(p, size, MADV_HUGEPAGE);
#endif
    return p;
}

std::size_t nextChunkSize(std::size_t previous)
{
    return previous == 0 ? std::size_t(64) << 10 : std::min(previous * 2, Arena::kChunk);
}

Arena::~Arena() { release(); }

void Arena::release()
{
    for (void* c : m_chunks)
        std::free(c);
    m_chunks.clear();
    m_pos = m_end = nullptr;
    m_reserved = 0;
    m_chunkSize = 0;
}

void* Arena::allocate(std::size_t bytes)
{
    bytes = (bytes + 7) & ~std::size_t(7);
    if (bytes > kChunk / 8) {
        void* big = allocateChunk(bytes);
        m_chunks.push_back(big);
        m_reserved += bytes;
        return big;
    }
    if (static_cast<std::size_t>(m_end - m_pos) < bytes) {
        // Small descriptions take small chunks; large ones grow to huge-page chunks.
        m_chunkSize = nextChunkSize(m_chunkSize);
        void* c = allocateChunk(m_chunkSize);
        m_chunks.push_back(c);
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
