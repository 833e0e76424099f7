#include "app/AppController.h"
#include "app/ControllerSet.h"
#include "app/ScriptingBus.h"
#include "platform/DispatchQueue.h"
#include "rig/core/MyRadioController.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "tests/rig/hamlib/RigctldTestPeers.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/LogCapture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDBusVariant>
#include <QLineEdit>
#include <QMessageBox>
#include <gtest/gtest.h>

namespace {

quint64 daemonFrequency(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(TestWait::limitMs))
        return 0;
    socket.write("f\n");
    if (!socket.waitForReadyRead(TestWait::limitMs))
        return 0;
    return socket.readLine().trimmed().toULongLong();
}

// As the program's start does, then as the operator would: the rig button
// is enabled once the controller has started.
void switchRigOn(MyRadioController &rig, const QString &address)
{
    rig.startRadioController();
    rig.selectRadioDriver(QStringLiteral("Hamlib NET rigctl"));
    RigSettingsPanel *panel = rig.window()->settingsPanel();
    panel->radioPortTypePopUp()->setCurrentIndex(RigPreferences::Rigctld);
    panel->setTcpAddressText(address);
    panel->rigControlCheckBox()->click();
}

} // namespace

// The program's own rig controller reaches a running rigctld through port
// type 4, and a scripting command tunes the daemon.
TEST(AppRigctld, TheRigButtonConnectsAndScriptsTuneTheDaemon)
{
    if (!RealRigctld::installed())
        GTEST_SKIP() << "rigctld (libhamlib-utils) is not installed";
    RealRigctld daemon;
    ASSERT_TRUE(daemon.isReady());
    clearPreferenceStore();
    AppController controller;
    auto *rig = dynamic_cast<MyRadioController *>(controller.controllers().rig);
    ASSERT_NE(rig, nullptr);
    LogCapture log;
    switchRigOn(*rig, QStringLiteral("127.0.0.1:%1").arg(daemon.port()));
    RigWindow *window = rig->window();
    ASSERT_TRUE(TestWait::until([&] { return window->frequencyDisplay()->text().startsWith(QStringLiteral("145.000")); }));
    // The main window's status line says so, not only the rig window. The
    // radio is named as its set is, which a test run before this one in the
    // same program may have named after another driver.
    ASSERT_TRUE(TestWait::until([&] { return log.contains(QStringLiteral("ConnectionNews: Radio connected (")); }));
    EXPECT_EQ(window->findChild<QLineEdit *>(QStringLiteral("rig_name"))->text(), QStringLiteral("Dummy"));

    // The bus object the program's start registers, here unregistered: the
    // command is the same call a D-Bus client's reaches.
    ScriptingBus bus(controller);
    bus.SetVFOandModeCommand(QDBusVariant(QStringLiteral("14.074 USB")));
    ASSERT_TRUE(TestWait::until([&] { return daemonFrequency(daemon.port()) == 14074000u; }));
    ASSERT_TRUE(TestWait::until([&] { return window->frequencyDisplay()->text().startsWith(QStringLiteral("14.074")); }));
    // A daemon that goes away: the status line says the radio was lost.
    daemon.kill();
    ASSERT_TRUE(TestWait::until([&] { return log.contains(QStringLiteral("ConnectionNews: Radio disconnected (")); }));
    rig->shutDown();
    rig->queues().openCloseRadio->drain();
}

// Nobody serves the port: the rig is switched off and the operator is told
// once, by the client that heard the refusal; the open that waited for the
// connection adds no alert of its own.
TEST(AppRigctld, ARefusedPortShowsRadioFailureOnce)
{
    clearPreferenceStore();
    RecordingAlertPresenter alerts;
    AppController controller;
    auto *rig = dynamic_cast<MyRadioController *>(controller.controllers().rig);
    ASSERT_NE(rig, nullptr);
    switchRigOn(*rig, QStringLiteral("127.0.0.1:%1").arg(rigctldFreePort()));
    QMessageBox *alert = nullptr;
    ASSERT_TRUE(TestWait::until([&] {
        for (QWidget *widget : QApplication::allWidgets())
            if (widget->objectName() == QLatin1String("rigAlert"))
                alert = qobject_cast<QMessageBox *>(widget);
        return alert != nullptr;
    }));
    EXPECT_EQ(alert->text(), QStringLiteral("Radio Failure"));
    EXPECT_TRUE(alert->informativeText().startsWith(QStringLiteral("No Radio Server for Hamlib NET rigctl on port 127.0.0.1:")));
    RigSettingsPanel *panel = rig->window()->settingsPanel();
    EXPECT_FALSE(panel->isRigControlChecked());
    rig->queues().openCloseRadio->drain();
    ASSERT_TRUE(DispatchQueue::main()->drain());
    EXPECT_NE(panel->rigControlTitle(), QStringLiteral("Opening..."));
    EXPECT_TRUE(alerts.alerts().isEmpty()) << alerts.alerts().first().message.toStdString();
    alert->close();
}
