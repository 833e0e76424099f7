#include "log/store/QSOTextInterner.h"

#include "records/QSOSharedText.h"

#include <cstring>

namespace {

// Small to begin with: every ADIF reading pass owns an interner, and a pass
// over a single record (a logged contact sent by another program) must not
// pay for a table sized for a whole log. Doubling gets a log's table there
// in a few steps.
constexpr size_t kFirstSlotCount = 64;

} // namespace

QSOTextInterner::QSOTextInterner(int maxEntries)
    : m_maxEntries(maxEntries)
    , m_slots(kFirstSlotCount)
{
}

QSOTextInterner::~QSOTextInterner()
{
    for (const Slot &slot : m_slots) {
        if (slot.shared)
            slot.shared->release();
    }
}

QString QSOTextInterner::text(const char *utf8, int length)
{
    const QSOSharedText *shared = sharedText(utf8, length);
    return shared ? shared->text() : QString::fromUtf8(utf8, length);
}

const QSOSharedText *QSOTextInterner::knownText(const char *utf8, int length) const
{
    if (length > maxInternedLength)
        return nullptr;
    return slotOf(utf8, length, hashOf(utf8, length)).shared;
}

const QSOSharedText *QSOTextInterner::sharedText(const char *utf8, int length)
{
    if (length > maxInternedLength)
        return nullptr;
    const quint32 hash = hashOf(utf8, length);
    const Slot &found = slotOf(utf8, length, hash);
    if (found.shared)
        return found.shared;
    if (m_size >= m_maxEntries)
        return nullptr;
    if (size_t(m_size + 1) * 2 > m_slots.size()) {
        grow();
        return sharedText(utf8, length);
    }
    Slot &slot = const_cast<Slot &>(found);
    slot.shared = QSOSharedText::create(QString::fromUtf8(utf8, length));
    slot.hash = hash;
    slot.length = quint8(length);
    std::memcpy(slot.bytes, utf8, size_t(length));
    ++m_size;
    return slot.shared;
}

// The place holding the bytes, or the empty place where they would go.
const QSOTextInterner::Slot &QSOTextInterner::slotOf(const char *utf8, int length, quint32 hash) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t place = hash & mask;; place = (place + 1) & mask) {
        const Slot &slot = m_slots[place];
        if (!slot.shared)
            return slot;
        if (slot.hash == hash && slot.length == length && std::memcmp(slot.bytes, utf8, size_t(length)) == 0)
            return slot;
    }
}

void QSOTextInterner::grow()
{
    std::vector<Slot> old(m_slots.size() * 2);
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (const Slot &slot : old) {
        if (!slot.shared)
            continue;
        size_t place = slot.hash & mask;
        while (m_slots[place].shared)
            place = (place + 1) & mask;
        m_slots[place] = slot;
    }
}

// Eight bytes at a time: the values are at most a few dozen bytes, and the
// multiply-and-fold spreads them well enough for a power-of-two table.
quint32 QSOTextInterner::hashOf(const char *utf8, int length)
{
    constexpr quint64 multiplier = 0x9E3779B97F4A7C15ULL;
    quint64 hash = quint64(length) * multiplier;
    int position = 0;
    for (; position + 8 <= length; position += 8) {
        quint64 word;
        std::memcpy(&word, utf8 + position, 8);
        hash = (hash ^ word) * multiplier;
        hash ^= hash >> 29;
    }
    if (position < length) {
        quint64 word = 0;
        for (int i = 0; position + i < length; ++i)
            word |= quint64(quint8(utf8[position + i])) << (8 * i);
        hash = (hash ^ word) * multiplier;
        hash ^= hash >> 29;
    }
    hash *= 0xBF58476D1CE4E5B9ULL;
    return quint32(hash ^ (hash >> 32));
}
