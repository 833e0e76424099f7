#include "log/store/QSOTextInterner.h"

QSOTextInterner::QSOTextInterner(int maxEntries)
    : m_maxEntries(maxEntries)
{
    m_table.reserve(1024);
}

QString QSOTextInterner::text(const char *utf8, int length)
{
    if (length > maxInternedLength)
        return QString::fromUtf8(utf8, length);
    const std::string_view bytes(utf8, size_t(length));
    const auto found = m_table.find(bytes);
    if (found != m_table.end())
        return found->second;
    QString value = QString::fromUtf8(utf8, length);
    if (int(m_table.size()) < m_maxEntries) {
        const std::string &key = m_keys.emplace_back(bytes);
        m_table.emplace(std::string_view(key), value);
    }
    return value;
}
