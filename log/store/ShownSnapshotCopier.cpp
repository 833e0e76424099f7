#include "log/store/ShownSnapshotCopier.h"

#include "log/store/RecordCountsAhead.h"
#include "platform/RecordBlocks.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace {

// A list buffer this big is mapped in at once (in huge pages where the
// kernel allows) rather than page by page as the copy first writes it.
constexpr qsizetype mapInAtOnceBytes = qsizetype(2) << 20;

// A spare with room for more than twice the list (and more than this many
// contacts besides) would keep memory the log no longer needs: let go.
constexpr qsizetype spareSlack = 1024;

// Only the part the copy writes now: room taken for later growth is mapped
// in when the list grows into it, if it ever does.
void mapInIfBig(QSOList &list, qsizetype count)
{
    const qsizetype bytes = count * qsizetype(sizeof(QSORecord));
    if (bytes >= mapInAtOnceBytes)
        RecordBlocks::mapInAhead(list.data(), std::size_t(bytes));
}

// A refilled spare that has to grow takes room for half as much again, so
// that the two copies a long import alternates between grow now and then,
// not at every publish.
qsizetype grownCapacity(qsizetype size)
{
    return size + size / 2;
}

bool sameRecord(const QSORecord &one, const QSORecord &other)
{
    return one.get() == other.get() && !one.owner_before(other) && !other.owner_before(one);
}

} // namespace

ShownSnapshotCopier::Copy ShownSnapshotCopier::copyOf(const QSOList &list)
{
    Copy spare = takeSpare();
    if (!mayRefill(spare, list.size()))
        return freshCopy(list); // the spare, if unshared, is let go here
    refill(*spare, list);
    return spare;
}

void ShownSnapshotCopier::keepAsSpare(Copy replaced)
{
    std::lock_guard lock(m_mutex);
    m_spare.swap(replaced);
    // The spare kept so far is let go on leaving, outside the lock.
}

ShownSnapshotCopier::Copy ShownSnapshotCopier::takeSpare()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_spare, nullptr);
}

bool ShownSnapshotCopier::mayRefill(const Copy &spare, qsizetype size)
{
    if (!spare)
        return false;
    // Only the copier hands a copy out, and it no longer does once the copy
    // is replaced: held by this spare alone, it stays so. The count is
    // raised to be read, not only read: raising it is an ordered change,
    // which orders the reads of a reader that let go of the copy just now
    // before the refill's writes; a plain look at the count is not ordered.
    {
        const Copy counted = spare;
        if (counted.use_count() != 2)
            return false;
    }
    // A reader may have kept the list itself (its buffer is shared then).
    // Qt looks at that count without ordering: the fence orders the reads of
    // a reader that let go of its copy of the list just now.
    if (!spare->isDetached())
        return false;
    std::atomic_thread_fence(std::memory_order_acquire);
    return spare->capacity() <= 2 * size + spareSlack;
}

// The snapshot the window shows, a list of its own. When it is let go its
// contacts' counts go down in the same way as they went up, asked for ahead.
ShownSnapshotCopier::Copy ShownSnapshotCopier::freshCopy(const QSOList &list)
{
    auto *copy = new QSOList;
    copy->reserve(list.size());
    mapInIfBig(*copy, list.size());
    const QSORecord *records = list.constData();
    for (qsizetype index = 0; index < list.size(); ++index) {
        if (index + recordCountsAhead < list.size())
            prefetchCountsOf(records[index + recordCountsAhead]);
        copy->append(records[index]);
    }
    return Copy(copy, [](QSOList *snapshot) {
        if (snapshot->isDetached()) {
            // As in the sort's arrangement: orders the reads of a thread
            // that let go of a copy of the list just now before the resets.
            std::atomic_thread_fence(std::memory_order_acquire);
            QSORecord *records = snapshot->data();
            for (qsizetype index = 0; index < snapshot->size(); ++index) {
                if (index + recordCountsAhead < snapshot->size())
                    prefetchCountsOf(records[index + recordCountsAhead]);
                records[index].reset();
            }
        }
        delete snapshot;
    });
}

// The spare usually holds the list as it was one or two publishes ago: the
// kept part is only compared (two lists read in order, no contact touched)
// and the tail appended. A list put in another order is assigned over.
void ShownSnapshotCopier::refill(QSOList &copy, const QSOList &list)
{
    if (copy.size() > list.size())
        copy.resize(list.size());
    if (copy.capacity() < list.size()) {
        // Mapped in before the kept part moves over.
        QSOList grown;
        grown.reserve(grownCapacity(list.size()));
        mapInIfBig(grown, list.size());
        for (QSORecord &record : copy)
            grown.append(std::move(record));
        copy.swap(grown);
    }
    const QSORecord *records = list.constData();
    QSORecord *kept = copy.data();
    const qsizetype keptCount = copy.size();
    for (qsizetype index = 0; index < keptCount; ++index) {
        if (!sameRecord(kept[index], records[index]))
            kept[index] = records[index];
    }
    for (qsizetype index = keptCount; index < list.size(); ++index) {
        if (index + recordCountsAhead < list.size())
            prefetchCountsOf(records[index + recordCountsAhead]);
        copy.append(records[index]);
    }
}
