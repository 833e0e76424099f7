#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusVariant>
#include <QVariantMap>

class ScriptingBus;

// The standard properties interface of the scripting object, answered by the
// object itself rather than by Qt, so that a read of the contacts is made and
// written into its reply off the main thread: Qt would build that reply, tens
// of megabytes for a large log, on the main thread. Every other property reads
// as before, with the errors Qt gives; Qt still lists the interface once in
// the object's introspection.
class ScriptingProperties : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.Properties")
    // Empty: Qt adds the standard interface's description itself.
    Q_CLASSINFO("D-Bus Introspection", "")

public:
    explicit ScriptingProperties(ScriptingBus &bus);

public slots:
    QDBusVariant Get(const QString &interface_name, const QString &property_name);
    QVariantMap GetAll(const QString &interface_name);
    void Set(const QString &interface_name, const QString &property_name, const QDBusVariant &value);

private:
    ScriptingBus &m_bus;
};
