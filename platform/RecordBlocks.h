#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

// Memory for the many records one long read makes (a day of spots read back
// at start-up), taken from large blocks whose pages the kernel maps in one
// step, in huge pages where it allows. Mapping a hundred megabytes of new
// records in page by page, as each is first written, costs more than reading
// them. Each record keeps its block: a block is given back when the last
// record made in it is gone, so records read together should also go
// together (they age out in the order they were read).
class RecordBlocks
{
public:
    // One block: records never cross it.
    class Block
    {
    public:
        // Null when no block of that size could be had.
        static std::shared_ptr<Block> make(std::size_t bytes);
        ~Block();
        Block(const Block &) = delete;
        Block &operator=(const Block &) = delete;

        // The next bytes of the block, or null when they do not fit.
        void *take(std::size_t bytes, std::size_t alignment) noexcept;
        std::size_t left() const { return m_size - m_used; }
        bool holds(const void *pointer) const
        {
            return pointer >= m_begin && pointer < static_cast<const void *>(m_begin + m_size);
        }

    private:
        Block(std::byte *begin, std::size_t size);
        std::byte *m_begin;
        std::size_t m_size;
        std::size_t m_used = 0;
    };

    // The allocator of one record: its block, or the heap when the block
    // cannot hold it.
    template <typename T>
    class Allocator
    {
    public:
        using value_type = T;
        explicit Allocator(std::shared_ptr<Block> block)
            : m_block(std::move(block))
        {
        }
        template <typename U>
        Allocator(const Allocator<U> &other) // NOLINT: allocators convert implicitly
            : m_block(other.m_block)
        {
        }
        T *allocate(std::size_t count)
        {
            if (void *memory = m_block ? m_block->take(count * sizeof(T), alignof(T)) : nullptr)
                return static_cast<T *>(memory);
            return static_cast<T *>(::operator new(count * sizeof(T), std::align_val_t(alignof(T))));
        }
        void deallocate(T *pointer, std::size_t) noexcept
        {
            // Block memory goes back with the block.
            if (!m_block || !m_block->holds(pointer))
                ::operator delete(pointer, std::align_val_t(alignof(T)));
        }
        template <typename U>
        bool operator==(const Allocator<U> &other) const
        {
            return m_block == other.m_block;
        }

    private:
        template <typename U>
        friend class Allocator;
        std::shared_ptr<Block> m_block;
    };

    // blockBytes: the size of each block (a multiple of the huge page).
    explicit RecordBlocks(std::size_t blockBytes = defaultBlockBytes);

    // A new record in the current block, a new block when it is full.
    template <typename T, typename... Args>
    std::shared_ptr<T> makeShared(Args &&...args)
    {
        return std::allocate_shared<T>(Allocator<T>(blockFor(sizeof(T) + recordOverhead)),
                                       std::forward<Args>(args)...);
    }

    static constexpr std::size_t defaultBlockBytes = std::size_t(2) << 20;

    // Asks the kernel to map the whole pages of a range about to be written
    // at once (a large read buffer); only advice, nothing changes if it
    // declines.
    static void mapInAhead(void *begin, std::size_t bytes);

private:
    // A shared pointer's counts and allocator, beside the record.
    static constexpr std::size_t recordOverhead = 128;
    std::shared_ptr<Block> blockFor(std::size_t bytes);

    std::size_t m_blockBytes;
    std::shared_ptr<Block> m_current;
};
