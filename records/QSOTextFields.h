#pragma once

#include <QString>
#include <QtGlobal>

class QSOSharedText;
class RecordArena;

// The text fields of one contact, kept sparsely. A log holds a hundred
// thousand contacts or more and most of their fifty-odd texts are empty, so
// only non-empty values take room; whether a field is absent (null), empty or
// holds a value is kept in two bit masks. The values live in one block per
// record: a QString for a text of the record's own, or a pointer to a
// QSOSharedText for a value the whole log repeats (8 bytes instead of 24).
class QSOTextFields
{
public:
    static constexpr int maxFields = 63;

    QSOTextFields() = default;
    QSOTextFields(const QSOTextFields &other);
    QSOTextFields &operator=(const QSOTextFields &other);
    QSOTextFields(QSOTextFields &&other) noexcept;
    QSOTextFields &operator=(QSOTextFields &&other) noexcept;
    ~QSOTextFields();

    // The field's text: a null QString when absent, an empty one when empty.
    QString value(int index) const;
    // The same text without a copy, for passes over a whole log where taking
    // and dropping a reference per field shows. Valid while the record lives
    // and the field is not set again.
    const QString &view(int index) const;
    // Asks the processor to fetch the slots ahead of their reading: a pass
    // over a whole log otherwise waits on memory for every record.
    void prefetch() const
    {
        if (m_block)
            __builtin_prefetch(m_block);
    }
    // The same for the text of one field; its slot must be fetched already.
    void prefetchValue(int index) const;
    bool isAbsent(int index) const { return !(m_present & bit(index)); }
    bool isEmpty(int index) const { return !(m_stored & bit(index)); }
    void setValue(int index, QString value);
    // Sets every field whose bit is in `fields` to values[index] (moved from)
    // with a single allocation: filling a record one setValue at a time
    // would reallocate the slots once per field. Fields whose bit is also in
    // `sharedFields` take shared[index] instead (a reference is added).
    // With an arena the block is a piece of it (for the records of a long
    // read), else it is on the heap.
    void setValues(quint64 fields, QString *values, quint64 sharedFields = 0,
                   const QSOSharedText *const *shared = nullptr, RecordArena *arena = nullptr);

private:
    struct Block;
    static quint64 bit(int index) { return quint64(1) << index; }
    // Bits set, inline: without a popcount instruction in the target the
    // library's call costs more than this on every field read.
    static int countBits(quint64 bits)
    {
        bits = bits - ((bits >> 1) & 0x5555555555555555ULL);
        bits = (bits & 0x3333333333333333ULL) + ((bits >> 2) & 0x3333333333333333ULL);
        bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
        return int((bits * 0x0101010101010101ULL) >> 56);
    }
    void clear();
    // setValues with the caller's values read through valueAt(index).
    template <typename ValueAt>
    void assign(quint64 fields, const ValueAt &valueAt, quint64 sharedFields, const QSOSharedText *const *shared,
                RecordArena *arena);

    quint64 m_present = 0; // not null
    quint64 m_stored = 0;  // not empty: has a slot in m_block
    Block *m_block = nullptr;
};
