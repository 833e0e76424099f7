#pragma once

#include "reference/PackedCallText.h"

#include <vector>

// An immutable-after-building map from packed texts to small numbers
// (positions in the owner's record list), open-addressed with the keys
// inline. Built once by its owner, then read from any thread.
class PackedTextIndex
{
public:
    static constexpr qint32 absent = -1;

    PackedTextIndex();

    // Adds the key unless it is there already: the first one added stays.
    bool insertIfAbsent(const PackedCallText::Packed &key, qint32 value);
    qint32 find(const PackedCallText::Packed &key) const;
    qint32 find(const PackedCallText::Packed &key, quint64 hash) const;
    qsizetype size() const { return m_count; }

private:
    struct Slot
    {
        PackedCallText::Packed key;
        qint32 value = absent;
    };

    size_t indexOf(const PackedCallText::Packed &key, quint64 hash) const;
    void grow();

    std::vector<Slot> m_slots;
    qsizetype m_count = 0;
};
