/*
 * Turns the portal's change signal into interfaceModeChanged. After start() has subscribed, each
 * matching announcement reaches settingChanged, which stores the choice and passes it on; the
 * current setting is not asked for.
 */
#include "platform/desktop/InterfaceModeWatcher.h"

#include "platform/DebugLog.h"

#include <QDBusConnection>

InterfaceModeWatcher::InterfaceModeWatcher(QObject *parent)
    : QObject(parent)
{
}

bool InterfaceModeWatcher::start()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // The slot is found by its text signature, so its parameter types must match settingChanged
    // and the signal's two strings and variant.
    const bool listening = bus.connect(QStringLiteral("org.freedesktop.portal.Desktop"),
                                       QStringLiteral("/org/freedesktop/portal/desktop"),
                                       QStringLiteral("org.freedesktop.portal.Settings"),
                                       QStringLiteral("SettingChanged"), this,
                                       SLOT(settingChanged(QString, QString, QDBusVariant)));
    if (!listening)
        debugLog(QStringLiteral("InterfaceModeWatcher:cannot follow the desktop's colour scheme"));
    return listening;
}

void InterfaceModeWatcher::settingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    if (group != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme"))
        return;
    bool ok = false;
    const uint scheme = value.variant().toUInt(&ok);
    // A value that is no number leaves the last known choice in place.
    if (!ok)
        return;
    // Stored before the signal, so a listener calling prefersDark() already gets the new choice.
    m_prefersDark = scheme == 1;
    emit interfaceModeChanged(*m_prefersDark);
}
