#pragma once

#include <cstddef>
#include <vector>

namespace A2L {

/// Bump allocation in large chunks, released all at once: the objects and tokens of one parsed
/// description. Chunks ask for transparent huge pages, so a large description takes few page
/// faults.
class Arena {
public:
    static constexpr std::size_t kChunk = std::size_t(2) << 20;

    Arena() = default;
    ~Arena();
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    /// 8-byte aligned.
    void* allocate(std::size_t bytes);
    void release();
    std::size_t reserved() const { return m_reserved; }

    /// The arena new objects of the tree go to on this thread (none: the heap).
    static Arena* current();
    class Scope {
    public:
        explicit Scope(Arena& arena);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Arena* m_previous;
    };

private:
    struct Chunk {
        void* memory;
        std::size_t bytes;
    };
    std::vector<Chunk> m_chunks;
    char* m_pos = nullptr;
    char* m_end = nullptr;
    std::size_t m_reserved = 0;
    std::size_t m_chunkSize = 0;
};

/// Zeroed memory mapped straight from the system, aligned to `alignment` (a power of two); from
/// kChunk bytes up it asks for huge pages. Kept apart from the heap: regions cut from the heap
/// with an alignment leave gaps that break it up and keep it from shrinking.
void* mapRegion(std::size_t bytes, std::size_t alignment);
void unmapRegion(void* region, std::size_t bytes);
/// Chunk sizes grow from 64 KiB to kChunk.
std::size_t nextChunkSize(std::size_t previous);

} // namespace A2L
