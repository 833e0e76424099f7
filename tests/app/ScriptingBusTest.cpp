// The scripting properties and commands on the session bus. Runs only inside
// the private session bus of run-with-session-bus.sh (see CMakeLists.txt).

#include "app/AppController.h"
#include "app/ScriptingBus.h"
#include "platform/DispatchQueue.h"
#include "rig/core/NullRigControl.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <gtest/gtest.h>

namespace {

struct TunedRig : NullRigControl
{
    bool portIsOpen() const override { return true; }
    double getRxFrequency() const override { return 14.074; }
    QString currentDriverName() const override { return QStringLiteral("Dummy"); }
};

// A second connection to the bus, as a script would have: it reads the
// program's properties while the program's main thread answers.
class ScriptClient
{
public:
    explicit ScriptClient(const QString &service)
        : m_service(service)
        , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("scripting-client")))
    {
    }
    ~ScriptClient() { QDBusConnection::disconnectFromBus(QStringLiteral("scripting-client")); }

    QDBusMessage call(const QString &interface, const QString &method, const QVariantList &arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(m_service, ScriptingBus::scriptingPath, interface, method);
        message.setArguments(arguments);
        QDBusPendingCall pending = m_bus.asyncCall(message);
        const auto deadline = std::chrono::steady_clock::now() + TestWait::limit;
        while (!pending.isFinished() && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            DispatchQueue::main()->drain(std::chrono::milliseconds(1));
        }
        return pending.reply();
    }

    QVariant property(const char *name)
    {
        const QDBusMessage reply =
            call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                 {QStringLiteral("com.quenbrysoftware.Vellumar.Scripting"), QString::fromLatin1(name)});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return QVariant();
        return reply.arguments().first().value<QDBusVariant>().variant();
    }

private:
    QString m_service;
    QDBusConnection m_bus;
};

TEST(ScriptingBus, ScriptsReadTheRadioAndRunTheCommands)
{
    if (qEnvironmentVariable("VELLUMAR_SESSION_BUS") != QLatin1String("private"))
        GTEST_SKIP() << "needs the private session bus of run-with-session-bus.sh";
    StandardErrorGuard keepStandardError;
    clearPreferenceStore();
    AppController app;
    app.setTerminateHandler([](int) {});
    TunedRig rig;
    app.controllers().rig = &rig;
    ScriptingBus bus(app);
    ASSERT_TRUE(bus.registerOnSessionBus());

    ScriptClient script(QDBusConnection::sessionBus().baseService());
    EXPECT_EQ(script.property("currentFrequency").toString(), QStringLiteral("14.07400"));
    EXPECT_EQ(script.property("radioConnected").toBool(), true);
    EXPECT_EQ(script.property("currentDriverName").toString(), QStringLiteral("Dummy"));
    EXPECT_EQ(script.property("qso_array").toStringList(), QStringList()) << "no log open";
    EXPECT_FALSE(script.property("stationCallSign").isValid()) << "not a scripting key";

    LogCapture captured;
    const QDBusMessage reload =
        script.call(QStringLiteral("com.quenbrysoftware.Vellumar.Scripting"), QStringLiteral("reloadLog"), {});
    ASSERT_EQ(reload.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(reload.arguments().value(0).toBool(), true);
    EXPECT_TRUE(captured.contains(QStringLiteral("reloadLog")));
    const QDBusMessage logged =
        script.call(QStringLiteral("com.quenbrysoftware.Vellumar.Scripting"), QStringLiteral("logQSO"), {});
    EXPECT_EQ(logged.arguments().value(0).toBool(), true);
    DispatchQueue::main()->drain();
    clearPreferenceStore();
}

} // namespace
