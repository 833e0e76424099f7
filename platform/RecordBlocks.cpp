#include "platform/RecordBlocks.h"

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr std::size_t hugePageBytes = std::size_t(2) << 20;

// Linux 5.14 and later: maps every page of a range in at once.
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

std::size_t roundedUp(std::size_t bytes, std::size_t step) { return (bytes + step - 1) / step * step; }

} // namespace

std::shared_ptr<RecordBlocks::Block> RecordBlocks::Block::make(std::size_t bytes)
{
    const std::size_t size = roundedUp(bytes, hugePageBytes);
    // Taken from the heap, so that tools watching the heap see the records.
    auto *begin = static_cast<std::byte *>(std::aligned_alloc(hugePageBytes, size));
    if (!begin)
        return nullptr;
    mapInAhead(begin, size);
    return std::shared_ptr<Block>(new Block(begin, size));
}

void RecordBlocks::mapInAhead(void *begin, std::size_t bytes)
{
    static const auto pageBytes = std::uintptr_t(sysconf(_SC_PAGESIZE));
    // Whole pages inside the range only: the advice covers pages, and the
    // ones at the edges may hold other data.
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(begin) + pageBytes - 1) / pageBytes * pageBytes;
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(begin) + bytes) / pageBytes * pageBytes;
    if (end <= first)
        return;
    void *const pages = reinterpret_cast<void *>(first);
    // A kernel that declines either maps the pages one by one as they are
    // first written, as for any other memory.
#ifdef MADV_HUGEPAGE
    madvise(pages, end - first, MADV_HUGEPAGE);
#endif
    madvise(pages, end - first, MADV_POPULATE_WRITE);
}

RecordBlocks::Block::Block(std::byte *begin, std::size_t size)
    : m_begin(begin)
    , m_size(size)
{
}

RecordBlocks::Block::~Block() { std::free(m_begin); }

void *RecordBlocks::Block::take(std::size_t bytes, std::size_t alignment) noexcept
{
    const std::size_t start = roundedUp(m_used, alignment);
    if (start > m_size || bytes > m_size - start)
        return nullptr;
    m_used = start + bytes;
    return m_begin + start;
}

RecordBlocks::RecordBlocks(std::size_t blockBytes)
    : m_blockBytes(blockBytes)
{
}

std::shared_ptr<RecordBlocks::Block> RecordBlocks::blockFor(std::size_t bytes)
{
    if (!m_current || m_current->left() < bytes)
        m_current = Block::make(std::max(bytes, m_blockBytes));
    // Null: the record comes from the heap alone.
    return m_current;
}
