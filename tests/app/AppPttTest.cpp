// The scripting command "SetPTTCommand" keys the program's own rig by the
// radio set's PTT method: a TS-590S fake on a pty pair gets the Kenwood
// transmit commands, with the audio source chosen in the rig settings, and
// a running rigctld is keyed and unkeyed. "SendCWCommand" text reaches the
// same Kenwood as "KY" text, without the command delimiter it carried.

#include "app/AppController.h"
#include "app/AppRig.h"
#include "app/ControllerSet.h"
#include "app/ScriptingBus.h"
#include "platform/DispatchQueue.h"
#include "rig/core/MyRadioController.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "tests/rig/hamlib/RigctldTestPeers.h"
#include "tests/app/AppTs590Rig.h"
#include "tests/app/RigWithoutPauses.h"
#include "tests/rig/serial/KenwoodTestRig.h"
#include "tests/support/AppTestSupport.h"

#include <QComboBox>
#include <QDBusVariant>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// As the operator does: the pop-up's choice is stored by its own action.
void choosePttSetting(RigSettingsPanel &panel, const QString &key, const QString &title)
{
    // The pop-up is found by its preference key and the choice by its visible title, so a reworded
    // title fails at the index check, where findText gives -1.
    QComboBox *popup = panel.popup(key);
    ASSERT_NE(popup, nullptr) << key.toStdString();
    const int index = popup->findText(title);
    ASSERT_GE(index, 0) << title.toStdString();
    popup->setCurrentIndex(index);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
    // signal is sent by hand to run the action that stores the choice.
    emit popup->activated(index);
    // Work the choice put on the main queue is run here, so callers go on with the setting already
    // applied.
    ASSERT_TRUE(DispatchQueue::main()->drain());
}

// The daemon's own answer to "get_ptt".
QByteArray rigctldPttState(quint16 port)
{
    // Each call opens its own connection, apart from the program's, so the answer is the daemon's
    // state and not what the program believes.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // A timeout gives an empty array, which equals neither "1" nor "0", so a polling caller simply
    // asks again.
    if (!socket.waitForConnected(TestWait::limitMs))
        return {};
    socket.write("t\n");
    if (!socket.waitForReadyRead(TestWait::limitMs))
        return {};
    return socket.readLine().trimmed();
}

} // namespace

TEST(AppPtt, AScriptKeysAKenwoodByItsCommandWithTheAudioSourceChosen)
{
    RigWithoutPauses withoutPauses;
    // Locals are destroyed in reverse order: the pty pair and the fake, declared before the
    // controller, outlive it and stay there while it closes the port.
    PtyPair pty;
    ASSERT_TRUE(pty.isReady());
    FakeRadio radio(pty, AppTs590Rig::fakeArguments());
    ASSERT_TRUE(radio.isReady());
    clearPreferenceStore();
    Preferences().setString(QStringLiteral("qb_virtual_serial_port"), pty.near());
    AppController app;
    ASSERT_NE(app.appRig(), nullptr);
    MyRadioController &rig = app.appRig()->controller();
    // A fatal assertion inside a helper returns from the helper only; this wrapper makes it end
    // the test as well.
    ASSERT_NO_FATAL_FAILURE(AppTs590Rig::selectOnPort(rig, pty.near()));
    RigSettingsPanel *panel = rig.window()->settingsPanel();
    choosePttSetting(*panel, QStringLiteral("ptt_method"), QStringLiteral("CAT command"));
    choosePttSetting(*panel, QStringLiteral("radio_ptt_tx_parameter"), QStringLiteral("None"));
    ASSERT_TRUE(AppTs590Rig::switchOn(rig));

    ScriptingBus bus(app);
    bus.SetPTTCommand(QDBusVariant(QStringLiteral("ON")));
    // The command reaches the fake through the serial line some time after the call returns, so
    // the log is polled instead of read once.
    EXPECT_TRUE(TestWait::until([&] { return radio.log().contains(QStringLiteral("TX;")); }));
    bus.SetPTTCommand(QDBusVariant(QStringLiteral("OFF")));
    EXPECT_TRUE(TestWait::until([&] { return radio.log().contains(QStringLiteral("RX;")); }));

    // The same ON now has to carry the audio source: "None" gave a bare TX; and "ACC" gives TX1;.
    choosePttSetting(*panel, QStringLiteral("radio_ptt_tx_parameter"), QStringLiteral("ACC"));
    bus.SetPTTCommand(QDBusVariant(QStringLiteral("ON")));
    EXPECT_TRUE(TestWait::until([&] { return radio.log().contains(QStringLiteral("TX1;")); }));
    bus.SetPTTCommand(QDBusVariant(QStringLiteral("on")));
    bus.SetPTTCommand(QDBusVariant(QStringLiteral("OFF")));
    // The log is never cleared, so the first OFF counts too: ON, on, OFF must leave RX; twice.
    // Waiting for the second RX; before counting TX1; gives a command wrongly sent for "on" time
    // to show up.
    EXPECT_TRUE(TestWait::until([&] { return radio.log().count(QStringLiteral("RX;")) == 2; }));
    EXPECT_EQ(radio.log().count(QStringLiteral("TX1;")), 1) << "lower case keys nothing";
    rig.shutDown();
    // Closing runs on the radio's own queue; draining it finishes that work before the fake and
    // the pty go away.
    rig.queues().openCloseRadio->drain();
}

TEST(AppPtt, AScriptKeysAndUnkeysRigctld)
{
    if (!RealRigctld::installed())
        GTEST_SKIP() << "rigctld (libhamlib-utils) is not installed";
    RealRigctld daemon;
    ASSERT_TRUE(daemon.isReady());
    clearPreferenceStore();
    AppController controller;
    // The controller set holds the rig under a more general type, and the test needs the concrete
    // one for its window, settings panel and queues.
    auto *rig = dynamic_cast<MyRadioController *>(controller.controllers().rig);
    ASSERT_NE(rig, nullptr);
    rig->startRadioController();
    rig->selectRadioDriver(QStringLiteral("Hamlib NET rigctl"));
    RigSettingsPanel *panel = rig->window()->settingsPanel();
    panel->radioPortTypePopUp()->setCurrentIndex(RigPreferences::Rigctld);
    panel->setTcpAddressText(QStringLiteral("127.0.0.1:%1").arg(daemon.port()));
    choosePttSetting(*panel, QStringLiteral("ptt_method"), QStringLiteral("CAT command"));
    panel->rigControlCheckBox()->click();
    RigWindow *window = rig->window();
    // A frequency on the display shows that the link to the daemon is up and being read, so the
    // PTT commands below are not sent before there is a connection.
    ASSERT_TRUE(TestWait::until([&] { return window->frequencyDisplay()->text().startsWith(QStringLiteral("145.000")); }));

    ScriptingBus bus(controller);
    bus.SetPTTCommand(QDBusVariant(QStringLiteral("ON")));
    EXPECT_TRUE(TestWait::until([&] { return rigctldPttState(daemon.port()) == "1"; }));
    bus.SetPTTCommand(QDBusVariant(QStringLiteral("OFF")));
    EXPECT_TRUE(TestWait::until([&] { return rigctldPttState(daemon.port()) == "0"; }));
    rig->shutDown();
    rig->queues().openCloseRadio->drain();
}

TEST(AppPtt, AScriptsCwReachesAKenwoodAsKyTextWithoutItsDelimiter)
{
    RigWithoutPauses withoutPauses;
    PtyPair pty;
    ASSERT_TRUE(pty.isReady());
    // Each "--answer" pair has the form query=reply, so here the fake replies VX1; to VX; and KY0;
    // to KY; on top of its usual TS-590S arguments.
    FakeRadio radio(pty, AppTs590Rig::fakeArguments({QStringLiteral("--answer"), QStringLiteral("VX;=VX1;"),
                                       QStringLiteral("--answer"), QStringLiteral("KY;=KY0;")}));
    ASSERT_TRUE(radio.isReady());
    clearPreferenceStore();
    Preferences().setString(QStringLiteral("qb_virtual_serial_port"), pty.near());
    AppController app;
    ASSERT_NE(app.appRig(), nullptr);
    MyRadioController &rig = app.appRig()->controller();
    ASSERT_NO_FATAL_FAILURE(AppTs590Rig::selectOnPort(rig, pty.near()));
    RigSettingsPanel *panel = rig.window()->settingsPanel();
    choosePttSetting(*panel, QStringLiteral("ptt_method"), QStringLiteral("CAT command"));
    choosePttSetting(*panel, QStringLiteral("cw_method"), QStringLiteral("Radio CW"));
    ASSERT_TRUE(AppTs590Rig::switchOn(rig));
    ASSERT_TRUE(rig.radioKeying());
    // Macros are keyed only while the keyer is open.
    rig.window()->keyerButton()->click();
    ASSERT_TRUE(DispatchQueue::main()->drain());

    ScriptingBus bus(app);
    bus.SendCWCommand(QDBusVariant(QStringLiteral("cq test;TX")));
    // The text is put in upper case, loses its semicolon and is padded to 24 characters: "cq
    // test;TX" becomes the 9 characters "CQ TESTTX" plus 15 blanks, between "KY " and the closing
    // semicolon.
    const QString expected = QStringLiteral("KY ") + QStringLiteral("CQ TESTTX").leftJustified(24) + QLatin1Char(';');
    EXPECT_TRUE(TestWait::until([&] { return radio.log().contains(expected); })) << radio.log().join(' ').toStdString();
    // A semicolon ends a Kenwood command, so one left in the text would cut the KY message short
    // and leave the TX after it to be read as a command of its own.
    EXPECT_FALSE(radio.log().contains(QStringLiteral("TX;"))) << "the text's delimiter keyed the transmitter";
    rig.shutDown();
    rig.queues().openCloseRadio->drain();
}
