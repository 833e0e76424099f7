/*
 * Turns a badge label into a launcher Update signal and broadcasts it on the session bus. The
 * signal has no receiver to answer, so only a failure to send is logged.
 */
#include "platform/desktop/UnityLauncherBadge.h"

#include "platform/DebugLog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

QDBusMessage UnityLauncherBadge::updateMessage(const QString &label)
{
    bool isCount = false;
    const qint64 count = label.toLongLong(&isCount);
    QVariantMap properties;
    // "7" gives 7 and visible, "0" gives 0 and hidden, and "12a" does not parse and gives 0 and
    // hidden.
    properties.insert(QStringLiteral("count"), isCount ? count : qint64(0));
    properties.insert(QStringLiteral("count-visible"), isCount && count > 0);
    QDBusMessage message = QDBusMessage::createSignal(QLatin1String(objectPath), QLatin1String(interfaceName),
                                                      QStringLiteral("Update"));
    message << QString::fromLatin1(applicationUri) << properties;
    return message;
}

void UnityLauncherBadge::setBadgeLabel(const QString &label)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.send(updateMessage(label)))
        debugLog(QStringLiteral("UnityLauncherBadge:setBadgeLabel:no session bus for [%1]").arg(label));
}
