#include "platform/RecordArena.h"

#include "platform/RecordBlocks.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr std::size_t chunkBytes = std::size_t(2) << 20;
constexpr std::size_t headerBytes = 64;

std::size_t roundedUp(std::size_t value, std::size_t step) { return (value + step - 1) / step * step; }

} // namespace

// At the start of each chunk, which is aligned to its size: a piece's chunk
// is its address rounded down.
struct RecordArena::Chunk
{
    // The pieces cut and not yet let go of, and one more while an arena cuts
    // from the chunk.
    std::atomic<std::size_t> holds{1};
    std::size_t used = headerBytes;

    static Chunk *of(void *piece)
    {
        return reinterpret_cast<Chunk *>(reinterpret_cast<std::uintptr_t>(piece) & ~std::uintptr_t(chunkBytes - 1));
    }
    void drop() noexcept
    {
        if (holds.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            this->~Chunk();
            std::free(this);
        }
    }
};

RecordArena::~RecordArena()
{
    letGoOfChunk();
}

void RecordArena::letGoOfChunk()
{
    if (!m_chunk)
        return;
    // The pages past the last piece were mapped in ahead and will never be
    // written: give them back rather than keep them with the chunk.
    static const std::size_t pageBytes = std::size_t(sysconf(_SC_PAGESIZE));
    const std::size_t firstUnused = roundedUp(m_chunk->used, pageBytes);
    if (firstUnused < chunkBytes)
        madvise(reinterpret_cast<std::byte *>(m_chunk) + firstUnused, chunkBytes - firstUnused, MADV_DONTNEED);
    std::exchange(m_chunk, nullptr)->drop();
}

void *RecordArena::allocate(std::size_t bytes, std::size_t alignment)
{
    static_assert(sizeof(Chunk) <= headerBytes);
    if (bytes > maxPieceBytes || alignment > headerBytes)
        throw std::bad_alloc();
    std::size_t start = m_chunk ? roundedUp(m_chunk->used, alignment) : chunkBytes;
    if (start + bytes > chunkBytes) {
        letGoOfChunk();
        void *memory = std::aligned_alloc(chunkBytes, chunkBytes);
        if (!memory)
            throw std::bad_alloc();
        RecordBlocks::mapInAhead(memory, chunkBytes);
        m_chunk = new (memory) Chunk;
        start = roundedUp(m_chunk->used, alignment);
    }
    m_chunk->used = start + bytes;
    m_chunk->holds.fetch_add(1, std::memory_order_relaxed);
    return reinterpret_cast<std::byte *>(m_chunk) + start;
}

void RecordArena::release(void *piece) noexcept
{
    if (piece)
        Chunk::of(piece)->drop();
}
