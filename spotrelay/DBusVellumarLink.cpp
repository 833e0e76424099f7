/*
 * Talks to the main program over D-Bus in three ways: a bus name lookup tells whether it runs,
 * signals carry notifications, and a method call hands over a spot line. The version query and the
 * spot call block the calling thread until a reply or the timeout, while a notification is sent
 * without waiting.
 */
#include "spotrelay/DBusVellumarLink.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>

const QString DBusVellumarLink::serviceName = QStringLiteral("com.quenbrysoftware.Vellumar");
const QString DBusVellumarLink::scriptingPath = QStringLiteral("/Scripting");
const QString DBusVellumarLink::scriptingInterface = QStringLiteral("com.quenbrysoftware.Vellumar.Scripting");
const QString DBusVellumarLink::notificationInterface = QStringLiteral("com.quenbrysoftware");
const QString DBusVellumarLink::senderPath = QStringLiteral("/com/quenbrysoftware");

namespace {

// A main program that hangs must not hold the hand-off queue for long.
constexpr int callTimeoutMsecs = 5000;

} // namespace

DBusVellumarLink::DBusVellumarLink(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

// Without a bus connection the answer is simply "not running". Pass null to skip the version
// query; if that query fails the text becomes empty, yet the result stays true because the name
// has an owner.
bool DBusVellumarLink::appIsRunning(QString *versionText)
{
    if (!m_bus.isConnected() || !m_bus.interface())
        return false;
    const QDBusReply<bool> owned = m_bus.interface()->isServiceRegistered(serviceName);
    if (!owned.isValid() || !owned.value())
        return false;
    if (versionText) {
        QDBusMessage get = QDBusMessage::createMethodCall(serviceName, scriptingPath,
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << scriptingInterface << QStringLiteral("version");
        const QDBusReply<QDBusVariant> version = m_bus.call(get, QDBus::Block, callTimeoutMsecs);
        *versionText = version.isValid() ? version.value().variant().toString() : QString();
    }
    return true;
}

// A signal gets no reply, so nothing here tells whether anyone received it.
void DBusVellumarLink::postNotification(const QString &name, const QVariantMap &userInfo)
{
    QDBusMessage signal = QDBusMessage::createSignal(senderPath, notificationInterface, name);
    signal << userInfo;
    m_bus.send(signal);
}

QString DBusVellumarLink::processSpot(const QString &line)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(serviceName, scriptingPath, scriptingInterface, QStringLiteral("processSpot"));
    // The line travels wrapped in a D-Bus variant, not as a plain string argument.
    call << QVariant::fromValue(QDBusVariant(line));
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, callTimeoutMsecs);
    // A timeout also arrives as an error message. The error's name stands in for a missing text,
    // so an empty result means success.
    if (reply.type() == QDBusMessage::ErrorMessage)
        return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
    return QString();
}
