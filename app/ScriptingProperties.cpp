/*
 * Hands the standard D-Bus property calls to the ScriptingBus, which answers reads and refuses
 * writes.
 */
#include "app/ScriptingProperties.h"

#include "app/ScriptingBus.h"

ScriptingProperties::ScriptingProperties(ScriptingBus &bus) : QDBusAbstractAdaptor(&bus), m_bus(bus)
{
    // Keeps signals of the bus object from being repeated as signals of the properties interface.
    setAutoRelaySignals(false);
}

QDBusVariant ScriptingProperties::Get(const QString &interface_name, const QString &property_name)
{
    return m_bus.readProperty(interface_name, property_name);
}

QVariantMap ScriptingProperties::GetAll(const QString &interface_name)
{
    Q_UNUSED(interface_name) // Qt answered every property whatever the name
    return m_bus.readAllProperties();
}

void ScriptingProperties::Set(const QString &interface_name, const QString &property_name, const QDBusVariant &value)
{
    Q_UNUSED(value)
    m_bus.refuseWrite(interface_name, property_name);
}
