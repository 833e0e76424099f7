#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

class QSOSharedText;

// Shares one text among the equal short values of a log load. Most fields
// of a large log repeat a few values (own call, mode, band, country), and one
// shared text per value keeps a million contacts small and spares an
// allocation per field. Bounded, so unique values cannot grow it without
// limit; owned by one load and used on one thread.
class QSOTextInterner
{
public:
    static constexpr int defaultMaxEntries = 250000;
    static constexpr int maxInternedLength = 32;

    explicit QSOTextInterner(int maxEntries = defaultMaxEntries);

    // The text of the UTF-8 bytes (which must be valid), shared where seen before.
    QString text(const char *utf8, int length);
    // The same as a text records can hold by pointer; null for a value the
    // interner does not keep (too long, or past its limit). The interner's
    // own reference lasts as long as the interner.
    const QSOSharedText *sharedText(const char *utf8, int length);
    // The shared text of bytes seen before, without adding them; null when
    // they are new. Any bytes may be asked for: only well-formed ones are
    // ever kept, so a reader can leave checking its bytes to the new values.
    const QSOSharedText *knownText(const char *utf8, int length) const;

    ~QSOTextInterner();
    QSOTextInterner(const QSOTextInterner &) = delete;
    QSOTextInterner &operator=(const QSOTextInterner &) = delete;

    int size() const { return m_size; }

private:
    // One place of an open-addressing table. The value's bytes are kept in
    // the place itself, so a look-up touches one place of memory instead of
    // walking a bucket chain to a node and from there to a key elsewhere:
    // the calls and grid squares of a big log are tens of thousands of
    // values, and every row looks several of them up.
    struct Slot
    {
        const QSOSharedText *shared = nullptr;
        quint32 hash = 0;
        quint8 length = 0;
        char bytes[maxInternedLength];
    };
    static quint32 hashOf(const char *utf8, int length);
    const Slot &slotOf(const char *utf8, int length, quint32 hash) const;
    void grow();

    int m_maxEntries;
    int m_size = 0;
    std::vector<Slot> m_slots; // a power of two, at most half full
};
