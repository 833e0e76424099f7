/*
 * Claims a well-known name on the session bus and turns the bus's answer into one of three
 * results, so that a running copy can be told from a missing bus. Nothing here gives the name
 * back.
 */
#include "platform/desktop/SingleInstanceLock.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusReply>

const QString SingleInstanceLock::serviceName = QStringLiteral("com.quenbrysoftware.Vellumar");

SingleInstanceLock::Result SingleInstanceLock::acquire(QString *detail)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusConnectionInterface *busInterface = bus.isConnected() ? bus.interface() : nullptr;
    if (!busInterface) {
        if (detail)
            *detail = bus.lastError().message();
        return Result::NoSessionBus;
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = busInterface->registerService(
        serviceName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    // An invalid reply means the call itself failed and says nothing about an owner, so it counts
    // as no bus and not as a running copy.
    if (!reply.isValid()) {
        if (detail)
            *detail = reply.error().message();
        return Result::NoSessionBus;
    }
    if (reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return Result::Acquired;
    if (detail)
        *detail = QStringLiteral("the name is owned by process %1")
                      .arg(busInterface->servicePid(serviceName).value());
    return Result::AlreadyRunning;
}
