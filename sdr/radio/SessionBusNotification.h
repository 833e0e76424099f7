#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariantMap>

// Posts a distributed notification the way the maker's programs listen for
// them on the session bus: a signal of interface "com.quenbrysoftware" whose
// member is the rest of the name ("com.quenbrysoftware.new_dx_spot" is member
// new_dx_spot), with the user info as its one a{sv} argument. False when
// the bus is not there or the name is not of that interface.
bool postSessionBusNotification(QDBusConnection bus, const QString &name, const QVariantMap &userInfo);
