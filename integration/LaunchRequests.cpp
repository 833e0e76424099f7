/*
 * Carries launch arguments from a second start to the running copy over the session bus. The
 * running copy registers this object, and its open slot feeds the opener one argument at a time,
 * in order. The second start needs no object, just the static forwardToRunningInstance, which
 * blocks until it has an answer.
 */
#include "integration/LaunchRequests.h"

#include "platform/desktop/SingleInstanceLock.h"
#include "platform/DebugLog.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>

const QString LaunchRequests::launchPath = QStringLiteral("/Launch");

LaunchRequests::LaunchRequests(Opener opener, QObject *parent) : QObject(parent), m_opener(std::move(opener)) {}

LaunchRequests::~LaunchRequests()
{
    if (m_registered)
        QDBusConnection::sessionBus().unregisterObject(launchPath);
}

bool LaunchRequests::registerOnSessionBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // Exports only slots marked Q_SCRIPTABLE, so open can be called from the bus.
    m_registered = bus.registerObject(launchPath, this, QDBusConnection::ExportScriptableSlots);
    if (!m_registered)
        debugLog(QStringLiteral("LaunchRequests:%1 not registered: %2").arg(launchPath, bus.lastError().message()));
    return m_registered;
}

void LaunchRequests::open(const QStringList &arguments)
{
    for (const QString &argument : arguments)
        m_opener(argument);
}

bool LaunchRequests::forwardToRunningInstance(const QStringList &arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(SingleInstanceLock::serviceName, launchPath,
                                                       QStringLiteral("com.quenbrysoftware.Vellumar.Launch"),
                                                       QStringLiteral("open"));
    // The extra braces make the list one argument, a string array as open expects, instead of one
    // argument per string.
    call.setArguments({arguments});
    // Waits at most ten seconds; a timeout comes back as an error message and so gives false.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        debugLog(QStringLiteral("forwardToRunningInstance:%1").arg(reply.errorMessage()));
        return false;
    }
    debugLog(QStringLiteral("forwardToRunningInstance:handed %1 to the running copy").arg(arguments.join(QLatin1Char(' '))));
    return true;
}
