#include "spots/intake/SpotBlockPool.h"

#include <mutex>
#include <new>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELLUMAR_POOL_POISONS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELLUMAR_POOL_POISONS 1
#endif
#ifdef VELLUMAR_POOL_POISONS
#include <sanitizer/asan_interface.h>
#endif

namespace {

void poison([[maybe_unused]] void *block, [[maybe_unused]] std::size_t bytes)
{
#ifdef VELLUMAR_POOL_POISONS
    ASAN_POISON_MEMORY_REGION(block, bytes);
#endif
}

void unpoison([[maybe_unused]] void *block, [[maybe_unused]] std::size_t bytes)
{
#ifdef VELLUMAR_POOL_POISONS
    ASAN_UNPOISON_MEMORY_REGION(block, bytes);
#endif
}

// One size is pooled, the first one asked for: the parser's spots are all
// one type. A block of any other size comes from and goes to the system.
struct Pool
{
    std::mutex mutex;
    std::size_t blockBytes = 0;
    std::vector<void *> blocks;
};

// Never destroyed: spots may be let go by threads still running while the
// program's statics are torn down.
Pool &pool()
{
    static Pool *const instance = [] {
        auto *created = new Pool;
        created->blocks.reserve(SpotBlockPool::keptBlocks);
        return created;
    }();
    return *instance;
}

} // namespace

void *SpotBlockPool::take(std::size_t bytes)
{
    Pool &p = pool();
    {
        std::lock_guard lock(p.mutex);
        if (p.blockBytes == 0)
            p.blockBytes = bytes;
        if (bytes == p.blockBytes && !p.blocks.empty()) {
            void *block = p.blocks.back();
            p.blocks.pop_back();
            unpoison(block, bytes);
            return block;
        }
    }
    return ::operator new(bytes);
}

void SpotBlockPool::give(void *block, std::size_t bytes) noexcept
{
    if (!block)
        return;
    Pool &p = pool();
    {
        std::lock_guard lock(p.mutex);
        if (bytes == p.blockBytes && p.blocks.size() < keptBlocks) {
            poison(block, bytes);
            p.blocks.push_back(block);
            return;
        }
    }
    ::operator delete(block);
}

std::size_t SpotBlockPool::waiting()
{
    Pool &p = pool();
    std::lock_guard lock(p.mutex);
    return p.blocks.size();
}
