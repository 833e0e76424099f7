#pragma once

#include <QList>
#include <QObject>
#include <QVariantMap>

// Collects the user info of the notifications it is connected to.
class SessionBusNotificationReceiver : public QObject
{
    Q_OBJECT

public:
    QList<QVariantMap> received;

public slots:
    void notify(const QVariantMap &userInfo) { received.append(userInfo); }
};
