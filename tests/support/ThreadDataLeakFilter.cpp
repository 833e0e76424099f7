#include "tests/support/ThreadDataLeakFilter.h"

#ifdef VELLUMAR_ADDRESS_SANITIZER

#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sanitizer/allocator_interface.h>
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>

namespace {

// What identifies the block: its size and the return address of the call
// that allocated it, both learnt from a QThread made at install. The
// sanitizer keeps each allocation's stack, so the hook only compares.
std::atomic<std::size_t> threadDataSize{0};
std::atomic<void *> threadDataCaller{nullptr};
// Where the block keeps its QThread; Qt clears it when the QThread goes.
std::size_t threadFieldOffset = 0;

std::atomic<bool> learning{false};
std::atomic<void *> learntBlock{nullptr};

// Every block allocated so far; a freed one is told apart at exit. A program
// that makes more threads than this is left unfiltered past the limit. The
// addresses are kept disguised: the leak check reads this list like any
// other memory, and a plain address here would keep a lost block alive.
constexpr std::size_t maximumBlocks = 1 << 16;
constexpr std::uintptr_t disguise = 0xa5a5a5a5a5a5a5a5;
std::array<std::atomic<std::uintptr_t>, maximumBlocks> blocks;
std::atomic<std::size_t> blockCount{0};

void *allocatingCaller(const volatile void *block)
{
    // Frame 0 is operator new itself, frame 1 the code that called it.
    void *frames[2] = {};
    int threadId = 0;
    const std::size_t depth = __asan_get_alloc_stack(const_cast<void *>(block), frames, 2, &threadId);
    return depth == 2 ? frames[1] : nullptr;
}

bool isInsideQThreadConstructor(const void *address)
{
    Dl_info info;
    if (!dladdr(address, &info) || !info.dli_sname)
        return false;
    return std::strcmp(info.dli_sname, "_ZN7QThreadC2EP7QObject") == 0
           || std::strcmp(info.dli_sname, "_ZN7QThreadC1EP7QObject") == 0;
}

bool isInQtCore(const void *address)
{
    Dl_info info;
    return dladdr(address, &info) && info.dli_fname && std::strstr(info.dli_fname, "libQt6Core.so");
}

// While the probe QThread is made: the thread data is allocated by a QtCore
// function that the constructor calls, while the QThread's own private part
// is allocated by the constructor itself.
void learnFrom(const volatile void *block, std::size_t size)
{
    void *caller = allocatingCaller(block);
    if (caller && isInQtCore(caller) && !isInsideQThreadConstructor(caller)) {
        threadDataSize.store(size);
        threadDataCaller.store(caller);
        learntBlock.store(const_cast<void *>(block));
    }
}

void onMalloc(const volatile void *block, std::size_t size)
{
    if (learning.load(std::memory_order_relaxed)) {
        learnFrom(block, size);
        return;
    }
    if (size != threadDataSize.load(std::memory_order_relaxed)
        || allocatingCaller(block) != threadDataCaller.load(std::memory_order_relaxed))
        return;
    const std::size_t index = blockCount.fetch_add(1);
    if (index < maximumBlocks)
        blocks[index].store(reinterpret_cast<std::uintptr_t>(block) ^ disguise);
}

// The sanitizer installs a malloc hook only together with a free hook;
// a freed block is told apart at exit instead.
void onFree(const volatile void *) {}

void *const *wordAt(const void *block, std::size_t offset)
{
    return reinterpret_cast<void *const *>(static_cast<const char *>(block) + offset);
}

// The probe's block holds the probe's address in one word, and that word is
// cleared when the probe goes; without both, nothing is filtered.
bool learnThreadField(const QThread &probe, const void *block)
{
    for (std::size_t offset = 0; offset + sizeof(void *) <= threadDataSize.load(); offset += sizeof(void *)) {
        if (*wordAt(block, offset) == &probe) {
            threadFieldOffset = offset;
            return true;
        }
    }
    return false;
}

bool stillThreadData(void *block)
{
    return __sanitizer_get_ownership(block) && __sanitizer_get_allocated_size(block) == threadDataSize.load()
           && allocatingCaller(block) == threadDataCaller.load();
}

} // namespace

void ThreadDataLeakFilter::install()
{
    __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
    bool found = false;
    void *block = nullptr;
    {
        learning.store(true);
        QThread probe;
        learning.store(false);
        // Read once and forgotten: a plain address kept here would hold
        // whatever later takes the block's place.
        block = learntBlock.exchange(nullptr);
        found = block && learnThreadField(probe, block);
    }
    if (!found) {
        threadDataCaller.store(nullptr);
        threadDataSize.store(0);
        return;
    }
    std::atexit(letGoOrphanedThreadData);
}

bool ThreadDataLeakFilter::isActive()
{
    return threadDataCaller.load() != nullptr;
}

std::size_t ThreadDataLeakFilter::blockSize()
{
    return threadDataSize.load();
}

void ThreadDataLeakFilter::letGoOrphanedThreadData()
{
    const std::size_t count = std::min(blockCount.load(), maximumBlocks);
    for (std::size_t i = 0; i < count; ++i) {
        void *block = reinterpret_cast<void *>(blocks[i].load() ^ disguise);
        if (stillThreadData(block) && *wordAt(block, threadFieldOffset) == nullptr)
            __lsan_ignore_object(block);
    }
}

#else

void ThreadDataLeakFilter::install() {}
bool ThreadDataLeakFilter::isActive() { return false; }
std::size_t ThreadDataLeakFilter::blockSize() { return 0; }
void ThreadDataLeakFilter::letGoOrphanedThreadData() {}

#endif
