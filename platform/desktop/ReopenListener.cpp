/*
 * Carries a reopen request between two copies of the program over the session bus. The running
 * copy exports its Reopen slot at a fixed object path; the second copy calls that path on the
 * running copy's bus name and waits for the answer. Both ends rely on one path and one interface
 * name, and the latter must match the class's D-Bus class info.
 */
#include "platform/desktop/ReopenListener.h"

#include "platform/DebugLog.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>

const QString ReopenListener::objectPath = QStringLiteral("/Application");
const QString ReopenListener::interfaceName = QStringLiteral("com.quenbrysoftware.Vellumar.Application");

ReopenListener::ReopenListener(std::function<void()> reopen, QObject *parent)
    : QObject(parent)
    , m_reopen(std::move(reopen))
{
}

ReopenListener::~ReopenListener()
{
    // A listener whose registration failed leaves the path alone, as another object may hold it.
    if (m_registered)
        QDBusConnection::sessionBus().unregisterObject(objectPath);
}

bool ReopenListener::registerOnSessionBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    m_registered = bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots);
    if (!m_registered)
        debugLog(QStringLiteral("ReopenListener:%1 not registered: %2").arg(objectPath, bus.lastError().message()));
    return m_registered;
}

bool ReopenListener::askRunningCopyToReopen(const QString &serviceName)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    const QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName,
                                                             QStringLiteral("Reopen"));
    // Waits up to 5000 ms; a timeout comes back as an error message too and answers false.
    const QDBusMessage answer = bus.call(call, QDBus::Block, 5000);
    if (answer.type() == QDBusMessage::ErrorMessage) {
        debugLog(QStringLiteral("ReopenListener:the running copy did not answer: %1").arg(answer.errorMessage()));
        return false;
    }
    return true;
}

void ReopenListener::Reopen()
{
    if (m_reopen)
        m_reopen();
}
