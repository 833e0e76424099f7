#pragma once

#include <cstddef>

// Memory for the many small pieces of the records one long read makes (the
// contacts of a large import and their text blocks), cut side by side from
// 2 MiB chunks whose pages the kernel maps in at once, in huge pages where it
// allows. Mapping hundreds of megabytes of new records in page by page, as
// each is first written, costs more than reading them.
//
// Each chunk counts what was cut from it and goes back to the heap with the
// last of it, wherever and on whichever thread that goes: a piece needs no
// pointer to its arena, its chunk is found from its address. A piece let go
// of early (a record refused, a text replaced) keeps its room until the whole
// chunk goes, so use it for records that stay together (a log keeps its
// contacts for its life).
//
// One arena is used by one thread at a time; release() may run anywhere.
class RecordArena
{
public:
    // Larger pieces would waste the chunks: take them from the heap.
    static constexpr std::size_t maxPieceBytes = std::size_t(64) << 10;

    RecordArena() = default;
    // The chunk in hand goes when its pieces have gone; its pages not yet
    // cut from go back to the system at once.
    ~RecordArena();
    RecordArena(const RecordArena &) = delete;
    RecordArena &operator=(const RecordArena &) = delete;

    // Room for one piece of at most maxPieceBytes, aligned to `alignment`
    // (at most 64). Throws std::bad_alloc as operator new does.
    void *allocate(std::size_t bytes, std::size_t alignment);
    // Lets go of a piece from any arena.
    static void release(void *piece) noexcept;

    // The allocator of a record made with std::allocate_shared: the record
    // and its counts in one piece. The arena must outlive the making only.
    template <typename T>
    class Allocator
    {
    public:
        using value_type = T;
        explicit Allocator(RecordArena &arena)
            : m_arena(&arena)
        {
        }
        template <typename U>
        Allocator(const Allocator<U> &other) // NOLINT: allocators convert implicitly
            : m_arena(other.m_arena)
        {
        }
        T *allocate(std::size_t count) { return static_cast<T *>(m_arena->allocate(count * sizeof(T), alignof(T))); }
        // The arena may be gone by now: the piece finds its own chunk.
        void deallocate(T *pointer, std::size_t) noexcept { RecordArena::release(pointer); }
        template <typename U>
        bool operator==(const Allocator<U> &other) const
        {
            return m_arena == other.m_arena;
        }

    private:
        template <typename U>
        friend class Allocator;
        RecordArena *m_arena;
    };

private:
    struct Chunk;
    void letGoOfChunk();

    Chunk *m_chunk = nullptr;
};
