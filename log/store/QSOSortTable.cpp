#include "log/store/QSOSortTable.h"

#include "platform/RecordBlocks.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

namespace {

constexpr std::size_t hugePageBytes = std::size_t(2) << 20;

// Eleven bits a pass: six passes cover a key where bytes would take eight,
// and a pass's 2048 counters and the lines it writes to still sit in the
// second-level cache.
constexpr int digitBits = 11;
constexpr int digitCount = (64 + digitBits - 1) / digitBits;
constexpr std::size_t bucketCount = std::size_t(1) << digitBits;

std::size_t digitOf(quint64 key, int digit)
{
    return std::size_t(key >> (digit * digitBits)) & (bucketCount - 1);
}

// How far ahead the arrangement asks for what it moves or copies: first the
// list's slot of the contact (its place is random), then, for a copy, the
// contact's reference counts, which the copy writes (make_shared keeps them
// just before the contact).
constexpr qsizetype slotsAhead = 24;
constexpr qsizetype countsAhead = 12;

} // namespace

// A block for tables: huge pages mapped in at once for big ones. The block
// of the last table is kept for the next sort, which then maps nothing.
struct QSOSortTable::Memory
{
    void *begin = nullptr;
    std::size_t bytes = 0;

    static Memory *take(std::size_t bytes)
    {
        {
            std::lock_guard lock(keptMutex());
            if (Memory *memory = std::exchange(kept(), nullptr)) {
                if (memory->bytes >= bytes)
                    return memory;
                std::free(memory->begin);
                delete memory;
            }
        }
        const bool huge = bytes >= hugePageBytes;
        const std::size_t size = huge ? (bytes + hugePageBytes - 1) / hugePageBytes * hugePageBytes : bytes;
        void *begin = huge ? std::aligned_alloc(hugePageBytes, size) : std::malloc(std::max<std::size_t>(size, 1));
        if (!begin)
            throw std::bad_alloc();
        if (huge)
            RecordBlocks::mapInAhead(begin, size);
        return new Memory{begin, size};
    }
    // Keeps the larger of the kept block and this one.
    static void giveBack(Memory *memory)
    {
        std::lock_guard lock(keptMutex());
        Memory *&slot = kept();
        if (!slot || slot->bytes < memory->bytes)
            std::swap(slot, memory);
        if (memory) {
            std::free(memory->begin);
            delete memory;
        }
    }

private:
    static std::mutex &keptMutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static Memory *&kept()
    {
        static Memory *memory = nullptr;
        return memory;
    }
};

QSOSortTable::QSOSortTable(qsizetype count)
    : m_memory(Memory::take(std::size_t(count) * 2 * sizeof(Entry)))
    , m_count(count)
    , m_entries(static_cast<Entry *>(m_memory->begin))
    , m_spare(m_entries + count)
{
}

QSOSortTable::~QSOSortTable()
{
    Memory::giveBack(m_memory);
}

// Least significant digit first, each pass stable, so equal keys keep the
// order the entries were written in; digits every key shares are skipped
// (dates share their high ones, short texts their low ones).
void QSOSortTable::sortByKey()
{
    const std::size_t count = std::size_t(m_count);
    std::array<std::array<std::size_t, bucketCount>, digitCount> counts{};
    for (const Entry &entry : *this) {
        for (int digit = 0; digit < digitCount; ++digit)
            ++counts[std::size_t(digit)][digitOf(entry.key, digit)];
    }
    for (int digit = 0; digit < digitCount; ++digit) {
        std::array<std::size_t, bucketCount> &bucketStart = counts[std::size_t(digit)];
        if (std::find(bucketStart.begin(), bucketStart.end(), count) != bucketStart.end())
            continue;
        std::size_t offset = 0;
        for (std::size_t &bucket : bucketStart)
            offset += std::exchange(bucket, offset);
        for (const Entry &entry : *this)
            m_spare[bucketStart[digitOf(entry.key, digit)]++] = entry;
        std::swap(m_entries, m_spare);
    }
}

void QSOSortTable::arrange(QSOList &list) const
{
    Q_ASSERT(list.size() == m_count);
    QSOList arranged;
    arranged.reserve(m_count);
    if (list.isDetached()) {
        // Qt looks at the list's count without ordering: the fence orders
        // the reads of a thread that let go of its copy just now before the
        // moves here.
        std::atomic_thread_fence(std::memory_order_acquire);
        QSORecord *records = list.data();
        for (qsizetype position = 0; position < m_count; ++position) {
            if (position + slotsAhead < m_count)
                __builtin_prefetch(&records[m_entries[position + slotsAhead].index], 1);
            arranged.append(std::move(records[m_entries[position].index]));
        }
    } else {
        const QSORecord *records = list.constData();
        for (qsizetype position = 0; position < m_count; ++position) {
            if (position + slotsAhead < m_count)
                __builtin_prefetch(&records[m_entries[position + slotsAhead].index]);
            if (position + countsAhead < m_count)
                __builtin_prefetch(
                    reinterpret_cast<const char *>(records[m_entries[position + countsAhead].index].get()) - 8, 1);
            arranged.append(records[m_entries[position].index]);
        }
    }
    list = std::move(arranged);
}
