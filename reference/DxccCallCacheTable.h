#pragma once

#include "reference/DxccCallCacheKey.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The call cache's map from key to entity number. Packed keys live inline in
// an open-addressing table of 16-byte slots, so a look-up is one probe into
// one slot with no pointer to follow; the rare key that does not pack goes to
// a plain hash.
//
// Writers hold the cache's lock. Readers of packed keys may instead read
// without it, sequence-lock style: every slot field is atomic, a writer makes
// the sequence odd while it changes anything, and a reader keeps its answer
// only when the sequence was even and unchanged around the read. A slot array
// outgrown by the table is kept until the table goes, so a reader never
// touches freed memory; arrays only double, so the kept ones together are
// smaller than the live one.
class DxccCallCacheTable
{
public:
    // A plain copy of the content, for writing the cache file.
    struct Entries
    {
        std::vector<std::pair<DxccCallCacheKey::Packed, qint32>> packed;
        QHash<QString, qint32> text;
        qsizetype size() const { return qsizetype(packed.size()) + text.size(); }
    };

    enum class ReadOutcome { Found, Missing, Busy };

    DxccCallCacheTable();
    ~DxccCallCacheTable();
    DxccCallCacheTable(const DxccCallCacheTable &) = delete;
    DxccCallCacheTable &operator=(const DxccCallCacheTable &) = delete;

    // Without the lock; Busy when the key does not pack or a writer was at
    // work, and the caller must ask again under the lock.
    ReadOutcome readWithoutLock(const DxccCallCacheKey &key, qint32 *value) const;

    // Starts loading the key's slot into the processor cache; no lock needed.
    void prefetch(const DxccCallCacheKey &key) const;

    // The rest under the cache's lock.
    std::optional<qint32> find(const DxccCallCacheKey &key) const;
    void insert(const DxccCallCacheKey &key, qint32 value);
    qsizetype size() const { return m_packedCount + m_textEntries.size(); }
    void clear();
    // Keeps the first count entries in the table's own order, drops the rest.
    void keepFirst(qsizetype count);
    Entries entries() const;
    void assign(const Entries &entries);

    static void forEach(const Entries &entries, const std::function<void(const QString &key, qint32 value)> &visit);

private:
    struct Slot
    {
        std::atomic<quint64> low{0};
        // The key's high 32 bits over the value's 32 bits.
        std::atomic<quint64> highAndValue{0};
    };
    // A power-of-two run of slots. Large runs sit on huge pages where the
    // system offers them: a look-up is one random access into megabytes, and
    // the page-table walk would otherwise cost as much as the access.
    struct SlotArray
    {
        explicit SlotArray(size_t count);
        ~SlotArray();
        SlotArray(const SlotArray &) = delete;
        SlotArray &operator=(const SlotArray &) = delete;
        size_t mask;
        Slot *cells;
    };

    static const Slot *probe(const SlotArray &array, const DxccCallCacheKey::Packed &key, quint64 hash);
    static DxccCallCacheKey::Packed keyOf(const Slot &slot);
    static qint32 valueOf(const Slot &slot);
    static void put(Slot &slot, const DxccCallCacheKey::Packed &key, qint32 value);

    Slot &slotFor(const DxccCallCacheKey::Packed &key, quint64 hash);
    void insertPacked(const DxccCallCacheKey::Packed &key, quint64 hash, qint32 value);
    void growIfNeeded();
    void emptySlots();
    void beginWrite();
    void endWrite();

    std::atomic<quint64> m_sequence{0};
    std::atomic<const SlotArray *> m_published{nullptr};
    std::unique_ptr<SlotArray> m_array;
    std::vector<std::unique_ptr<SlotArray>> m_outgrown;
    qsizetype m_packedCount = 0;
    QHash<QString, qint32> m_textEntries;
};
