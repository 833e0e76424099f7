#pragma once

#include <QString>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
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

    ~QSOTextInterner();
    QSOTextInterner(const QSOTextInterner &) = delete;
    QSOTextInterner &operator=(const QSOTextInterner &) = delete;

    int size() const { return int(m_table.size()); }

private:
    // The last value seen at each place of a small table, in front of the
    // hash table: the few hundred values most fields repeat (band, mode,
    // country, own station) are then found without walking the big table.
    struct Recent
    {
        std::string_view key;
        const QSOSharedText *shared = nullptr;
    };
    static constexpr size_t recentSize = 4096;
    static size_t placeOf(std::string_view bytes);

    int m_maxEntries;
    std::vector<Recent> m_recent;
    std::deque<std::string> m_keys; // stable storage the table's keys point into
    std::unordered_map<std::string_view, const QSOSharedText *> m_table;
};
