#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QVariantMap>

class DistributedNotificationHost;

// The notifications other programs on the desktop post, as session-bus
// signals: the interface is the name up to its last dot, the member the rest
// ("com.quenbrysoftware.request_lookup" is member request_lookup of interface
// com.quenbrysoftware), the one argument the user-info map. From any sender
// and any object path. (The desktop's appearance change, the portal's
// colour-scheme setting, is watched by the application's own
// InterfaceModeWatcher.) Handlers run on the main thread.
class DistributedNotifications : public QObject
{
    Q_OBJECT

public:
    static const QString senderInterface; // "com.quenbrysoftware"

    explicit DistributedNotifications(DistributedNotificationHost &host, QObject *parent = nullptr);

    // Observes the names once, in order; the satellite change only when
    // satChangedMessages is on (read once, here). False without a bus.
    bool registerDistributedNotifications(QDBusConnection bus, bool satChangedMessages);
    bool satChangedMessages() const { return m_satChangedMessages; }

    // The delegate handlers, each fed the notification's user-info map.
    void distributedLookupCall(const QVariantMap &userInfo);
    void logExternalQSO(const QVariantMap &userInfo);
    void satChanged(const QVariantMap &userInfo);

public slots:
    void distributedRequestUpdateNotificationCallback();
    void distributedLookupCallSignNotificationCallback(const QVariantMap &userInfo);
    void distributedAddSpotNotificationCallback(const QVariantMap &userInfo);
    void distributedAddLineNotificationCallback(const QVariantMap &userInfo);
    void distributedLogQSONotificationCallback(const QVariantMap &userInfo);
    void distributedSatChangedNotificationCallback(const QVariantMap &userInfo);

private:
    bool observe(QDBusConnection &bus, const char *member, const char *signature, const char *slot);

    DistributedNotificationHost &m_host;
    bool m_satChangedMessages = false;
    bool m_registered = false;
};
