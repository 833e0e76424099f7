/*
 * Sends a named notification as a D-Bus signal, after checking the connection and the name's
 * prefix.
 */
#include "sdr/radio/SessionBusNotification.h"

#include <QDBusMessage>

bool postSessionBusNotification(QDBusConnection bus, const QString &name, const QVariantMap &userInfo)
{
    static const QString interface = QStringLiteral("com.quenbrysoftware");
    static const QString path = QStringLiteral("/com/quenbrysoftware");
    if (!bus.isConnected() || !name.startsWith(interface + QLatin1Char('.')))
        return false;
    QDBusMessage signal = QDBusMessage::createSignal(path, interface, name.mid(interface.size() + 1));
    signal << userInfo;
    // True means the message was queued, not that anyone received it.
    return bus.send(signal);
}
