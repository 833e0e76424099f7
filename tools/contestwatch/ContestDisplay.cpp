/*
 * Builds the status text from one datagram under a UTC stamp, and logs the same text.
 */
#include "tools/contestwatch/ContestDisplay.h"

#include <cstdio>

void ContestDisplay::messsageReceived(const QString &text, const QDateTime &arrived)
{
    m_statusField = QStringLiteral("messsageReceived");
    const QString stamp = arrived.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
    const QString shown = stamp + QStringLiteral("\n\n") + text;
    std::fprintf(stderr, "%s\n", QStringLiteral("messsageReceived:[%1]").arg(shown).toLocal8Bit().constData());
    std::fflush(stderr);
    // For an empty datagram the status stays the bare method name set above.
    if (!text.isEmpty())
        m_statusField = shown;
}
