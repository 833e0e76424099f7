/*
 * Maps packed texts to numbers by linear probing: the hash's low bits pick the first slot, and a
 * clash moves on to the next, wrapping at the end. An empty key marks a free slot, so an empty
 * text cannot be stored.
 */
#include "reference/PackedTextIndex.h"

PackedTextIndex::PackedTextIndex()
    : m_slots(64)
{
}

size_t PackedTextIndex::indexOf(const PackedCallText::Packed &key, quint64 hash) const
{
    const size_t mask = m_slots.size() - 1;
    size_t index = size_t(hash) & mask;
    while (!(m_slots[index].key == key) && !m_slots[index].key.isEmpty())
        index = (index + 1) & mask;
    return index;
}

bool PackedTextIndex::insertIfAbsent(const PackedCallText::Packed &key, qint32 value)
{
    if (key.isEmpty())
        return false;
    Slot &slot = m_slots[indexOf(key, PackedCallText::hash(key))];
    if (!slot.key.isEmpty())
        return false;
    slot.key = key;
    slot.value = value;
    // At most half the slots stay filled, so probing always meets a free one: the 33rd key in 64
    // slots gives 66 > 64 and doubles the table.
    if (size_t(++m_count) * 2 > m_slots.size())
        grow();
    return true;
}

qint32 PackedTextIndex::find(const PackedCallText::Packed &key) const
{
    return find(key, PackedCallText::hash(key));
}

qint32 PackedTextIndex::find(const PackedCallText::Packed &key, quint64 hash) const
{
    return m_slots[indexOf(key, hash)].value;
}

void PackedTextIndex::grow()
{
    std::vector<Slot> old(m_slots.size() * 2);
    old.swap(m_slots);
    for (const Slot &slot : old) {
        if (!slot.key.isEmpty())
            m_slots[indexOf(slot.key, PackedCallText::hash(slot.key))] = slot;
    }
}
