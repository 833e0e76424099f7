#include "log/store/QSOTextInterner.h"

#include "records/QSOSharedText.h"

QSOTextInterner::QSOTextInterner(int maxEntries)
    : m_maxEntries(maxEntries)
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
    const auto found = m_table.find(bytes);
    if (found != m_table.end())
        return found->second;
    if (int(m_table.size()) >= m_maxEntries)
        return nullptr;
    const std::string &key = m_keys.emplace_back(bytes);
    const QSOSharedText *shared = QSOSharedText::create(QString::fromUtf8(utf8, length));
    m_table.emplace(std::string_view(key), shared);
    return shared;
}
