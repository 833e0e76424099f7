#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// Numbers the calls of a log (0, 1, 2 ... in the order first met) without
// regard to case. A call of up to 16 ASCII characters, nearly every one, is
// kept packed in its slot, so a look-up compares two words in the table and
// reads no text elsewhere in memory: a hash of texts reads the characters of
// every key it probes, a miss of the cache each on a big log. Longer calls
// and others are compared as texts. Not thread-safe; const look-ups may run
// on any number of threads while nobody adds.
class CallNumberTable
{
public:
    static constexpr int none = -1;

    // The call's number, or none.
    int find(QStringView call) const;
    // The call's number, a new one for a call not met yet. The call must
    // not be empty.
    int insert(QStringView call);

    bool isEmpty() const { return m_calls.empty(); }
    qsizetype size() const { return qsizetype(m_calls.size()); }
    void reserve(qsizetype calls);

private:
    // A call packed seven bits a character into two words, upper case; a
    // call that does not fit has its hash in the first word and a mark no
    // packed call has in the second.
    struct Key
    {
        quint64 low = 0;
        quint64 high = 0;
        bool operator==(const Key &other) const { return low == other.low && high == other.high; }
    };
    struct Slot
    {
        Key key;
        int number = none;
    };
    static constexpr quint64 unpackedMark = ~quint64(0);

    // The key of the call; for a call not packed, also its upper case.
    static Key keyOf(QStringView call, QString &upper);
    static bool packed(const Key &key) { return key.high != unpackedMark; }
    // The slot of the key, or the free one where it goes.
    size_t slotOf(const Key &key, const QString &upper) const;
    void grow(size_t slotCount);

    std::vector<Slot> m_slots; // a power of two, at most half used
    std::vector<QString> m_calls; // by number, upper case: the texts of the calls not packed
};
