// The scripting properties and commands on the session bus. Runs only inside
// the private session bus of run-with-session-bus.sh (see CMakeLists.txt).

#include "app/AppController.h"
#include "app/ScriptingBus.h"
#include "platform/DispatchQueue.h"
#include "rig/core/NullRigControl.h"
#include "tests/support/AppTestSupport.h"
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

const QString scriptingInterface = QStringLiteral("com.quenbrysoftware.Vellumar.Scripting");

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
    // spotrelay reads it to choose how it hands cluster lines over.
    EXPECT_EQ(script.property("version").toString(), QStringLiteral(VELLUMAR_VERSION));
    EXPECT_TRUE(script.property("qso_array").isValid()) << "no log open: an empty array";
    EXPECT_FALSE(script.property("stationCallSign").isValid()) << "not a scripting key";

    LogCapture captured;
    const QDBusMessage reload = script.call(scriptingInterface, QStringLiteral("ReloadLogCommand"), {});
    ASSERT_EQ(reload.type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(captured.contains(QStringLiteral("reloadLog")));
    const QDBusMessage logged = script.call(scriptingInterface, QStringLiteral("LogQSOCommand"), {});
    EXPECT_EQ(logged.type(), QDBusMessage::ReplyMessage);
    DispatchQueue::main()->drain();
    clearPreferenceStore();
}

TEST(ScriptingBus, RefusedParametersAnswerErrorSixWithTheCommandsText)
{
    if (qEnvironmentVariable("VELLUMAR_SESSION_BUS") != QLatin1String("private"))
        GTEST_SKIP() << "needs the private session bus of run-with-session-bus.sh";
    StandardErrorGuard keepStandardError;
    clearPreferenceStore();
    AppController app;
    app.setTerminateHandler([](int) {});
    ScriptingBus bus(app);
    ASSERT_TRUE(bus.registerOnSessionBus());
    ScriptClient script(QDBusConnection::sessionBus().baseService());

    struct Case
    {
        const char *method;
        QVariant parameter;
        const char *error; // nullptr: no error
    };
    const Case cases[] = {
        {"SetVFOandModeCommand", QStringLiteral("14.074  FT8"),
         "setVFOandModeCommand:parameter error - wrong number of parameters"},
        {"SetVFOandModeCommand", 14.074, "setVFOandModeCommand:parameter error - wrong type"},
        {"SetLogTimeOn", QStringLiteral("2024-13-01 00:00:00"), "setLogTimeOn:parameter error - invalid date"},
        {"SetSplitKhzCommand", QStringLiteral("5"), nullptr},
        {"processSpot", QStringLiteral("DX de K1ABC: 14025.0 W1AW CW 1200Z"), nullptr},
        {"SetVFOandModeCommand", QStringLiteral("14.074 FT8"), nullptr},
    };
    for (const Case &c : cases) {
        const QDBusMessage reply = script.call(scriptingInterface, QString::fromLatin1(c.method),
                                               {QVariant::fromValue(QDBusVariant(c.parameter))});
        if (c.error) {
            ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage) << c.method;
            EXPECT_EQ(reply.errorName(), ScriptingBus::errorName);
            EXPECT_EQ(reply.errorMessage(), QString::fromUtf8(c.error));
        } else {
            EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << c.method << " " << reply.errorMessage().toStdString();
        }
    }
    EXPECT_EQ(app.radioInTransmit(), -1) << "no radio";
    DispatchQueue::main()->drain();
    clearPreferenceStore();
}

} // namespace
