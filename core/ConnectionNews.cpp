/*
 * Compares each reported state with the last one and, on a change, builds the status line and also
 * writes it to the debug log.
 */
#include "core/ConnectionNews.h"

#include "platform/DebugLog.h"

#include <utility>

ConnectionNews::ConnectionNews(QString device)
    : m_device(std::move(device))
{
}

QString ConnectionNews::report(bool connected, const QString &detail)
{
    // A new detail alone, with the state unchanged, makes no line.
    if (connected == m_connected)
        return {};
    m_connected = connected;
    QString line = m_device + (connected ? QStringLiteral(" connected") : QStringLiteral(" disconnected"));
    if (!detail.trimmed().isEmpty())
        line += QStringLiteral(" (%1)").arg(detail.trimmed());
    debugLog(QStringLiteral("ConnectionNews: %1").arg(line));
    return line;
}
