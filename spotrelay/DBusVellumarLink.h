#pragma once

#include "spotrelay/VellumarLink.h"

#include <QDBusConnection>

// The main program over the session bus: it runs while its bus name has an
// owner; its version is the read-only property "version" of its scripting
// object; the notifications are signals of interface "com.quenbrysoftware".
class DBusVellumarLink : public VellumarLink
{
public:
    static const QString serviceName;       // "com.quenbrysoftware.Vellumar"
    static const QString scriptingPath;     // "/Scripting"
    static const QString scriptingInterface;
    static const QString notificationInterface;
    static const QString senderPath;

    explicit DBusVellumarLink(QDBusConnection bus = QDBusConnection::sessionBus());

    bool appIsRunning(QString *versionText) override;
    void postNotification(const QString &name, const QVariantMap &userInfo) override;
    QString processSpot(const QString &line) override;

private:
    QDBusConnection m_bus;
};
