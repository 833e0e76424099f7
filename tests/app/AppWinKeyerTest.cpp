// CW method 4 against a WinKeyer fake on a pty pair, beside a TS-590S fake
// on its own pty pair (a script's CW goes out only while the rig is
// connected): the rig window's keyer button opens the keyer port and runs
// the start-up handshake, scripted "SendCWCommand" text is keyed with its
// prosign merged, the keyer's idle status frees it for the next text, its
// speed pot sets the keyer's speed, and closing keeps that speed.

#include "app/AppController.h"
#include "app/AppRig.h"
#include "app/ScriptingBus.h"
#include "platform/DispatchQueue.h"
#include "platform/Preferences.h"
#include "rig/core/MyRadioController.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "tests/rig/keyer/WinKeyerTestPeers.h"
#include "tests/app/AppTs590Rig.h"
#include "tests/app/RigWithoutPauses.h"
#include "tests/rig/serial/KenwoodTestRig.h"
#include "tests/support/AppTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDBusVariant>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// As the operator does: the pop-up's choice is stored by its own action.
void chooseItem(RigSettingsPanel &panel, const QString &key, int index)
{
    QComboBox *popup = panel.popup(key);
    ASSERT_NE(popup, nullptr) << key.toStdString();
    ASSERT_GE(index, 0) << key.toStdString();
    ASSERT_LT(index, popup->count()) << key.toStdString();
    popup->setCurrentIndex(index);
    emit popup->activated(index);
    ASSERT_TRUE(DispatchQueue::main()->drain());
}

void chooseTitle(RigSettingsPanel &panel, const QString &key, const QString &title)
{
    QComboBox *popup = panel.popup(key);
    ASSERT_NE(popup, nullptr) << key.toStdString();
    chooseItem(panel, key, popup->findText(title));
}

constexpr int winKeyerMethod = 4;

} // namespace

TEST(AppWinKeyer, ScriptedCwIsKeyedByTheWinKeyerWithItsProsignMergedAndItsSpeedPotFollowed)
{
    RigWithoutPauses withoutPauses;
    FakeWinKeyer keyer;
    ASSERT_TRUE(keyer.isReady());
    PtyPair pty;
    ASSERT_TRUE(pty.isReady());
    FakeRadio radio(pty, AppTs590Rig::fakeArguments());
    ASSERT_TRUE(radio.isReady());
    clearPreferenceStore();
    Preferences().setString(QStringLiteral("qb_virtual_serial_port"), pty.near() + QLatin1Char(',') + keyer.port());
    Preferences().setInt(QStringLiteral("cw_speed"), 28);
    AppController app;
    ASSERT_NE(app.appRig(), nullptr);
    MyRadioController &rig = app.appRig()->controller();
    ASSERT_NO_FATAL_FAILURE(AppTs590Rig::selectOnPort(rig, pty.near()));
    RigSettingsPanel *panel = rig.window()->settingsPanel();
    ASSERT_NO_FATAL_FAILURE(chooseTitle(*panel, QStringLiteral("radio_ptt_port_name"), keyer.port()));
    ASSERT_NO_FATAL_FAILURE(chooseItem(*panel, QStringLiteral("ptt_method"), winKeyerMethod));
    ASSERT_NO_FATAL_FAILURE(chooseItem(*panel, QStringLiteral("cw_method"), winKeyerMethod));
    ASSERT_TRUE(rig.wkusbKeying());
    ASSERT_TRUE(AppTs590Rig::switchOn(rig));

    // The rig window's keyer button opens the keyer: the handshake runs.
    rig.window()->keyerButton()->click();
    ASSERT_TRUE(DispatchQueue::main()->drain());
    ASSERT_TRUE(keyer.waitForLog(QStringLiteral("speed 28"))) << keyer.log().join('\n').toStdString();
    EXPECT_EQ(keyer.received(), QStringLiteral("13 13 13 00 04 55 00 02 0e 44 05 05 2d ff 1c 1c"));
    EXPECT_TRUE(TestWait::until([&] { return rig.winKeyerChannelRunning(); }));

    ScriptingBus bus(app);
    bus.SendCWCommand(QDBusVariant(QStringLiteral("[sk] tu")));
    EXPECT_TRUE(TestWait::until([&] { return keyer.received().endsWith(QStringLiteral("1b 53 4b 20 54 55")); }))
        << keyer.received().toStdString();
    // The keyer's idle status ends the batch: polling resumes and the next
    // text goes out.
    EXPECT_TRUE(TestWait::until([&] { return !rig.winKeyerBusy() && !rig.pollingDisabled(); }));
    bus.SendCWCommand(QDBusVariant(QStringLiteral("5nn")));
    EXPECT_TRUE(TestWait::until([&] { return keyer.received().endsWith(QStringLiteral("35 4e 4e")); }));

    keyer.send("8f");
    EXPECT_TRUE(keyer.waitForLog(QStringLiteral("speed 20")));
    EXPECT_TRUE(TestWait::until([&] { return rig.cwSpeedWPM() == 20; }));

    rig.closePTTPort();
    EXPECT_TRUE(keyer.waitForLog(QStringLiteral("close")));
    EXPECT_FALSE(rig.winKeyerChannelRunning());
    EXPECT_EQ(Preferences().intValue(QStringLiteral("cw_speed"), 0), 20);
    rig.shutDown();
    rig.queues().openCloseRadio->drain();
}

// The quit stops the rig from its own thread: the ports still close on the
// main thread, which owns them, so the WinKeyer leaves host mode ("00 03")
// instead of staying keyed as the program ends.
TEST(AppWinKeyer, AStopFromTheQuitsThreadClosesTheKeyerOnTheMainThread)
{
    RigWithoutPauses withoutPauses;
    FakeWinKeyer keyer;
    ASSERT_TRUE(keyer.isReady());
    PtyPair pty;
    ASSERT_TRUE(pty.isReady());
    FakeRadio radio(pty, AppTs590Rig::fakeArguments());
    ASSERT_TRUE(radio.isReady());
    clearPreferenceStore();
    Preferences().setString(QStringLiteral("qb_virtual_serial_port"), pty.near() + QLatin1Char(',') + keyer.port());
    AppController app;
    ASSERT_NE(app.appRig(), nullptr);
    MyRadioController &rig = app.appRig()->controller();
    ASSERT_NO_FATAL_FAILURE(AppTs590Rig::selectOnPort(rig, pty.near()));
    RigSettingsPanel *panel = rig.window()->settingsPanel();
    ASSERT_NO_FATAL_FAILURE(chooseTitle(*panel, QStringLiteral("radio_ptt_port_name"), keyer.port()));
    ASSERT_NO_FATAL_FAILURE(chooseItem(*panel, QStringLiteral("ptt_method"), winKeyerMethod));
    ASSERT_NO_FATAL_FAILURE(chooseItem(*panel, QStringLiteral("cw_method"), winKeyerMethod));
    ASSERT_TRUE(AppTs590Rig::switchOn(rig));
    rig.window()->keyerButton()->click();
    ASSERT_TRUE(DispatchQueue::main()->drain());
    ASSERT_TRUE(TestWait::until([&] { return rig.winKeyerChannelRunning(); }));

    const DispatchQueuePtr quitThread = DispatchQueue::createSerial(QStringLiteral("test.quit"));
    quitThread->async([&rig] { rig.shutDown(); });
    ASSERT_TRUE(quitThread->drain(TestWait::limit));
    EXPECT_TRUE(keyer.waitForLog(QStringLiteral("close"))) << keyer.log().join('\n').toStdString();
    EXPECT_FALSE(rig.winKeyerChannelRunning());
    EXPECT_FALSE(rig.portIsOpen());
    rig.queues().openCloseRadio->drain();
}
