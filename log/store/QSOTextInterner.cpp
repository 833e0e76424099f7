#include "log/store/QSOTextInterner.h"

#include "records/QSOSharedText.h"

QSOTextInterner::QSOTextInterner(int maxEntries)
    : m_maxEntries(maxEntries)
    , m_recent(recentSize)
{
    m_table.reserve(1024);
}

QSOTextInterner::~QSOTextInterner()
{
    for (const auto &[key, shared] : m_table)
        shared->release();
}

QString QSOTextInterner::text(const char *utf8, int length)
{
    const QSOSharedText *shared = sharedText(utf8, length);
    return shared ? shared->text() : QString::fromUtf8(utf8, length);
}

const QSOSharedText *QSOTextInterner::sharedText(const char *utf8, int length)
{
    if (length > maxInternedLength)
        return nullptr;
    const std::string_view bytes(utf8, size_t(length));
    Recent &recent = m_recent[placeOf(bytes)];
    if (recent.shared && recent.key == bytes)
        return recent.shared;
    const auto found = m_table.find(bytes);
    if (found != m_table.end()) {
        recent = {found->first, found->second};
        return found->second;
    }
    if (int(m_table.size()) >= m_maxEntries)
        return nullptr;
    const std::string &key = m_keys.emplace_back(bytes);
    const QSOSharedText *shared = QSOSharedText::create(QString::fromUtf8(utf8, length));
    m_table.emplace(std::string_view(key), shared);
    recent = {std::string_view(key), shared};
    return shared;
}

// FNV-1a: the values are at most a few dozen bytes, and a cheap spread is
// all the small table needs.
size_t QSOTextInterner::placeOf(std::string_view bytes)
{
    quint64 hash = 14695981039346656037ULL;
    for (const char byte : bytes) {
        hash ^= quint8(byte);
        hash *= 1099511628211ULL;
    }
    return size_t(hash ^ (hash >> 29)) & (recentSize - 1);
}
