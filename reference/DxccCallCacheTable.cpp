/*
 * Maps packed keys to 32-bit values by linear probing in a power-of-two slot array, with a QHash
 * beside it for keys that stay text. Callers holding the lock work on m_array, while lock-free
 * readers reach the same array through m_published and check m_sequence around the read. Each
 * change to the slots runs between beginWrite and endWrite, including the growth that replaces the
 * array. The QHash has no such protection, so it is touched only under the lock.
 */
#include "reference/DxccCallCacheTable.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace {

// Must be a power of two, because the mask is the count minus one. With 1024 slots the first
// growth comes at the 769th packed key.
constexpr size_t initialSlots = 1024;
constexpr size_t hugePageBytes = 2 * 1024 * 1024;

} // namespace

DxccCallCacheTable::SlotArray::SlotArray(size_t count)
    : mask(count - 1)
{
    const size_t bytes = count * sizeof(Slot);
    void *memory = nullptr;
    // Reached from 131072 slots of 16 bytes. The byte count is then a power-of-two multiple of the
    // alignment, as aligned_alloc requires. The madvise result is ignored because ordinary pages
    // serve as well, only slower.
    if (bytes >= hugePageBytes) {
        memory = std::aligned_alloc(hugePageBytes, bytes);
        if (memory)
            ::madvise(memory, bytes, MADV_HUGEPAGE);
    } else {
        memory = std::aligned_alloc(alignof(Slot) < 64 ? 64 : alignof(Slot), bytes);
    }
    if (!memory)
        throw std::bad_alloc();
    cells = static_cast<Slot *>(memory);
    // The memory comes raw, so each slot is constructed in place; its zeroed fields read as an
    // empty key, which marks it free.
    for (size_t i = 0; i < count; ++i)
        new (&cells[i]) Slot;
}

DxccCallCacheTable::SlotArray::~SlotArray()
{
    // Slots hold only atomics of plain integers: nothing to destroy.
    std::free(cells);
}

DxccCallCacheTable::DxccCallCacheTable()
    : m_array(std::make_unique<SlotArray>(initialSlots))
{
    m_published.store(m_array.get(), std::memory_order_release);
}

DxccCallCacheTable::~DxccCallCacheTable() = default;

DxccCallCacheKey::Packed DxccCallCacheTable::keyOf(const Slot &slot)
{
    // The two loads may see halves of different writes, so without the lock the result counts only
    // after the sequence check.
    DxccCallCacheKey::Packed key;
    key.low = slot.low.load(std::memory_order_relaxed);
    key.high = quint32(slot.highAndValue.load(std::memory_order_relaxed) >> 32);
    return key;
}

qint32 DxccCallCacheTable::valueOf(const Slot &slot)
{
    return qint32(quint32(slot.highAndValue.load(std::memory_order_relaxed)));
}

void DxccCallCacheTable::put(Slot &slot, const DxccCallCacheKey::Packed &key, qint32 value)
{
    slot.low.store(key.low, std::memory_order_relaxed);
    // The value goes through quint32 first, since sign extension of a negative one would overwrite
    // the key's half. High part 5 with value -1 gives 0x00000005FFFFFFFF.
    slot.highAndValue.store((quint64(key.high) << 32) | quint32(value), std::memory_order_relaxed);
}

// The slot holding the key, or the free slot where it would go. The probe is
// bounded by the table size, so even a torn read during a write ends.
const DxccCallCacheTable::Slot *DxccCallCacheTable::probe(const SlotArray &array,
                                                          const DxccCallCacheKey::Packed &key, quint64 hash)
{
    size_t index = size_t(hash) & array.mask;
    for (size_t probes = 0; probes <= array.mask; ++probes) {
        const Slot &slot = array.cells[index];
        const DxccCallCacheKey::Packed stored = keyOf(slot);
        if (stored == key || stored.isEmpty())
            return &slot;
        // Wraps at the end: with mask 1023, index 1023 is followed by 0.
        index = (index + 1) & array.mask;
    }
    return nullptr;
}

DxccCallCacheTable::ReadOutcome DxccCallCacheTable::readWithoutLock(const DxccCallCacheKey &key,
                                                                    qint32 *value) const
{
    // Text keys live in the QHash, which cannot be read while a writer changes it.
    if (!key.isPacked())
        return ReadOutcome::Busy;
    const quint64 before = m_sequence.load(std::memory_order_acquire);
    if (before & 1)
        return ReadOutcome::Busy;
    const SlotArray *array = m_published.load(std::memory_order_acquire);
    const Slot *slot = probe(*array, key.packed(), key.hash());
    bool found = false;
    // The value is written out before the sequence is checked again, so the caller may use it only
    // when the outcome is Found.
    if (slot && !keyOf(*slot).isEmpty()) {
        found = true;
        *value = valueOf(*slot);
    }
    // Keeps the slot loads ahead of the second sequence load; an acquire on that load alone would
    // not stop them from sliding past it.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (m_sequence.load(std::memory_order_relaxed) != before || !slot)
        return ReadOutcome::Busy;
    return found ? ReadOutcome::Found : ReadOutcome::Missing;
}

void DxccCallCacheTable::prefetch(const DxccCallCacheKey &key) const
{
    if (!key.isPacked())
        return;
    const SlotArray *array = m_published.load(std::memory_order_acquire);
    __builtin_prefetch(&array->cells[size_t(key.hash()) & array->mask]);
}

std::optional<qint32> DxccCallCacheTable::find(const DxccCallCacheKey &key) const
{
    if (!key.isPacked()) {
        const auto found = m_textEntries.constFind(key.text());
        if (found == m_textEntries.cend())
            return std::nullopt;
        return *found;
    }
    const Slot *slot = probe(*m_array, key.packed(), key.hash());
    if (!slot || keyOf(*slot).isEmpty())
        return std::nullopt;
    return valueOf(*slot);
}

void DxccCallCacheTable::beginWrite()
{
    // A plain load and store is enough because the lock admits one writer at a time. The fence
    // keeps the following slot stores from becoming visible before the odd number.
    m_sequence.store(m_sequence.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
}

void DxccCallCacheTable::endWrite()
{
    // Release order makes the slot stores visible before the even number that vouches for them.
    m_sequence.store(m_sequence.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

DxccCallCacheTable::Slot &DxccCallCacheTable::slotFor(const DxccCallCacheKey::Packed &key, quint64 hash)
{
    // Some slots are always free, so the probe always ends on a slot.
    return const_cast<Slot &>(*probe(*m_array, key, hash));
}

void DxccCallCacheTable::insertPacked(const DxccCallCacheKey::Packed &key, quint64 hash, qint32 value)
{
    Slot &slot = slotFor(key, hash);
    // Checked before put fills the slot; overwriting a key already present must not raise the
    // count.
    if (keyOf(slot).isEmpty())
        ++m_packedCount;
    put(slot, key, value);
}

void DxccCallCacheTable::insert(const DxccCallCacheKey &key, qint32 value)
{
    if (!key.isPacked()) {
        m_textEntries.insert(key.text(), value);
        return;
    }
    // Storing the same value again is skipped, so readers are not turned away as Busy for nothing.
    // The key is compared too, because a free slot holds value 0 and would pass for a stored 0.
    if (const Slot *slot = probe(*m_array, key.packed(), key.hash()); slot && valueOf(*slot) == value
        && keyOf(*slot) == key.packed())
        return;
    beginWrite();
    insertPacked(key.packed(), key.hash(), value);
    growIfNeeded();
    endWrite();
}

// Sixteen-byte slots put four to a cache line, so linear probing stays within
// one line on average while at most three quarters of the slots are taken.
void DxccCallCacheTable::growIfNeeded()
{
    // With 1024 slots, 768 keys give 3072 <= 3072 and stay; 769 give 3076 and double the array.
    if (size_t(m_packedCount) * 4 <= (m_array->mask + 1) * 3)
        return;
    auto grown = std::make_unique<SlotArray>((m_array->mask + 1) * 2);
    std::unique_ptr<SlotArray> old = std::exchange(m_array, std::move(grown));
    // insertPacked counts each moved key again, so the count starts over.
    m_packedCount = 0;
    for (size_t i = 0; i <= old->mask; ++i) {
        const DxccCallCacheKey::Packed key = keyOf(old->cells[i]);
        if (!key.isEmpty())
            insertPacked(key, PackedCallText::hash(key), valueOf(old->cells[i]));
    }
    // Published only once refilled, with release order so that a reader following the pointer sees
    // constructed slots.
    m_published.store(m_array.get(), std::memory_order_release);
    m_outgrown.push_back(std::move(old));
}

void DxccCallCacheTable::emptySlots()
{
    for (size_t i = 0; i <= m_array->mask; ++i)
        put(m_array->cells[i], DxccCallCacheKey::Packed(), 0);
    m_packedCount = 0;
}

void DxccCallCacheTable::clear()
{
    beginWrite();
    emptySlots();
    endWrite();
    m_textEntries.clear();
}

void DxccCallCacheTable::keepFirst(qsizetype count)
{
    if (size() <= count)
        return;
    // Packed entries come first, in slot order rather than by age. With 5 packed and 3 text
    // entries, a count of 6 keeps all 5 and one text entry; a count of 4 keeps 4 packed and no
    // text.
    Entries kept = entries();
    if (qsizetype(kept.packed.size()) > count)
        kept.packed.resize(size_t(count));
    QHash<QString, qint32> keptText;
    for (auto entry = kept.text.cbegin(); entry != kept.text.cend(); ++entry) {
        if (qsizetype(kept.packed.size()) + keptText.size() >= count)
            break;
        keptText.insert(entry.key(), entry.value());
    }
    kept.text = std::move(keptText);
    // The table is refilled rather than thinned in place: a slot emptied in the middle of a probe
    // run would end the search early and hide the keys behind it.
    assign(kept);
}

DxccCallCacheTable::Entries DxccCallCacheTable::entries() const
{
    Entries result;
    result.packed.reserve(size_t(m_packedCount));
    for (size_t i = 0; i <= m_array->mask; ++i) {
        const DxccCallCacheKey::Packed key = keyOf(m_array->cells[i]);
        if (!key.isEmpty())
            result.packed.emplace_back(key, valueOf(m_array->cells[i]));
    }
    result.text = m_textEntries;
    return result;
}

void DxccCallCacheTable::assign(const Entries &entries)
{
    // One write section spans the whole refill, so lock-free readers get Busy instead of missing
    // keys that are not back yet.
    beginWrite();
    emptySlots();
    for (const auto &[key, value] : entries.packed) {
        insertPacked(key, PackedCallText::hash(key), value);
        growIfNeeded();
    }
    endWrite();
    m_textEntries = entries.text;
}

void DxccCallCacheTable::forEach(const Entries &entries, const std::function<void(const QString &, qint32)> &visit)
{
    for (const auto &[key, value] : entries.packed)
        visit(PackedCallText::unpack(key), value);
    for (auto entry = entries.text.cbegin(); entry != entries.text.cend(); ++entry)
        visit(entry.key(), entry.value());
}
