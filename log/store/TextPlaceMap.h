#pragma once

#include <QString>

#include <algorithm>
#include <utility>
#include <vector>

// Values found by where a text's characters are, not by what they say. The
// records of a log or of a file read at once share one buffer per repeated
// value (a call worked many times), so a job that works out something per
// value (its entry in a set, its number in an index) finds it again with one
// compare of an address, where a hash of the text would read the characters
// of every text it probes, each a miss of the cache on a big log.
//
// Each key is held as a copy of the text, so its characters stay where they
// are while the map keeps it: an address is never taken over by another text.
// Equal texts in other buffers are other keys; the caller's own map behind it
// makes them one. An empty text is never a key. Not thread-safe.
template <typename Value>
class TextPlaceMap
{
public:
    // The value kept for the text, or null when none is.
    Value *find(const QString &text)
    {
        if (m_slots.empty() || text.isEmpty())
            return nullptr;
        Slot &slot = slotOf(text);
        return slot.text.isNull() ? nullptr : &slot.value;
    }

    // Keeps the value for the text (not empty, not kept yet).
    Value &insert(const QString &text, Value value)
    {
        if (2 * (m_used + 1) > qsizetype(m_slots.size()))
            grow();
        Slot &slot = slotOf(text);
        slot.text = text;
        slot.value = std::move(value);
        ++m_used;
        return slot.value;
    }

    qsizetype size() const { return m_used; }

    void clear()
    {
        m_slots.clear();
        m_used = 0;
    }

private:
    struct Slot
    {
        QString text; // null: a free slot
        Value value{};
    };

    Slot &slotOf(const QString &text)
    {
        const QChar *place = text.constData();
        const size_t mask = m_slots.size() - 1;
        // Buffers lie at least 8 bytes apart: the low bits say nothing, the
        // multiplication spreads the others over the table.
        const quint64 mixed = (quint64(quintptr(place)) >> 3) * 0x9E3779B97F4A7C15ULL;
        size_t index = size_t(mixed ^ (mixed >> 32)) & mask;
        while (!m_slots[index].text.isNull()
               && (m_slots[index].text.constData() != place || m_slots[index].text.size() != text.size()))
            index = (index + 1) & mask;
        return m_slots[index];
    }

    void grow()
    {
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(std::max<size_t>(64, 2 * m_slots.size())));
        for (Slot &slot : old) {
            if (!slot.text.isNull()) {
                const QString text = slot.text;
                slotOf(text) = std::move(slot);
            }
        }
    }

    std::vector<Slot> m_slots; // a power of two, at most half used
    qsizetype m_used = 0;
};
