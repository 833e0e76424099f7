// The keyer window in the running program: the rig window's keyer button
// opens it, and a macro from the Window menu's "CW Macros" and a scripting
// "SendCWCommand" reach a TS-590S fake as "KY" text with their tokens
// expanded; while the keyer is closed a script queues nothing.

#include "app/AppController.h"
#include "app/AppRig.h"
#include "app/AppRigKeyer.h"
#include "app/MainWindow.h"
#include "app/ScriptingBus.h"
#include "platform/DispatchQueue.h"
#include "rig/core/MyRadioController.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "rig/keyer/CwKeyer.h"
#include "rig/keying/CwMacroMenu.h"
#include "rig/keying/KeyerWindow.h"
#include "rig/keying/KeyerWindowController.h"
#include "tests/app/AppTs590Rig.h"
#include "tests/app/RigWithoutPauses.h"
#include "tests/rig/serial/KenwoodTestRig.h"
#include "tests/support/AppTestSupport.h"

#include <QComboBox>
#include <QDBusVariant>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Picks a setting by its visible title. QComboBox emits activated only for a user's choice, so
// setCurrentIndex alone would not reach a slot listening for that signal; the helper emits it by
// hand and then drains the main queue.
void chooseKeyingSetting(RigSettingsPanel &panel, const QString &key, const QString &title)
{
    QComboBox *popup = panel.popup(key);
    ASSERT_NE(popup, nullptr) << key.toStdString();
    const int index = popup->findText(title);
    ASSERT_GE(index, 0) << title.toStdString();
    popup->setCurrentIndex(index);
    emit popup->activated(index);
    ASSERT_TRUE(DispatchQueue::main()->drain());
}

// Pads the text with spaces to 24 characters: "TU W1AWTX" has 9, so 15 spaces stand before the
// semicolon. leftJustified does not cut by default, so a longer text would make a longer command.
QString kyText(const QString &text) { return QStringLiteral("KY ") + text.leftJustified(24) + QLatin1Char(';'); }

} // namespace

TEST(AppKeyer, MacrosAndScriptsAreKeyedOnAKenwoodOnceTheKeyerIsOpen)
{
    RigWithoutPauses withoutPauses;
    // The pty and the fake are declared before the controller, so they are destroyed after it and
    // outlive its use of the port.
    PtyPair pty;
    ASSERT_TRUE(pty.isReady());
    FakeRadio radio(pty, AppTs590Rig::fakeArguments({QStringLiteral("--answer"), QStringLiteral("VX;=VX1;"),
                                                      QStringLiteral("--answer"), QStringLiteral("KY;=KY0;")}));
    ASSERT_TRUE(radio.isReady());
    clearPreferenceStore();
    // Must follow the clearing, which would wipe it, and precede the AppController, so that the
    // port is already stored when the program is built.
    Preferences().setString(QStringLiteral("qb_virtual_serial_port"), pty.near());
    AppController app;
    ASSERT_NE(app.appRig(), nullptr);
    ASSERT_NE(app.appRig()->rigKeyer(), nullptr);
    app.settings().station.callSign.set(QStringLiteral("W1AW"));
    MyRadioController &rig = app.appRig()->controller();
    KeyerWindowController &keyer = app.appRig()->rigKeyer()->keyer();
    // A failed ASSERT returns only from the function it stands in; the wrapper makes the test stop
    // here as well.
    ASSERT_NO_FATAL_FAILURE(AppTs590Rig::selectOnPort(rig, pty.near()));
    RigSettingsPanel *panel = rig.window()->settingsPanel();
    chooseKeyingSetting(*panel, QStringLiteral("ptt_method"), QStringLiteral("CAT command"));
    chooseKeyingSetting(*panel, QStringLiteral("cw_method"), QStringLiteral("Radio CW"));
    ASSERT_TRUE(AppTs590Rig::switchOn(rig));

    ScriptingBus bus(app);
    {
        RecordingAlertPresenter alerts;
        bus.SendCWCommand(QDBusVariant(QStringLiteral("CQ @MYCALL")));
        ASSERT_TRUE(DispatchQueue::main()->drain());
        ASSERT_EQ(alerts.alerts().size(), 1);
        EXPECT_EQ(alerts.alerts().at(0).message, QStringLiteral("Keyer Port is closed."));
        EXPECT_TRUE(rig.cwKeyer().queuedText().isEmpty());
    }

    QToolButton *keyerButton = rig.window()->keyerButton();
    // isHidden asks about the button itself, whereas isVisible would also depend on the window
    // around it being shown.
    ASSERT_FALSE(keyerButton->isHidden());
    keyerButton->click();
    ASSERT_TRUE(DispatchQueue::main()->drain());
    EXPECT_TRUE(keyer.window()->isVisible());
    EXPECT_TRUE(keyer.keyerOpen());
    EXPECT_FALSE(keyerButton->isEnabled()) << "the keyer is open";

    // The shipped macros: line 0 calls CQ with the station call twice.
    MainWindow *mainWindow = app.mainWindow();
    ASSERT_NE(mainWindow, nullptr);
    EXPECT_TRUE(mainWindow->windowsMenu()->actions().contains(keyer.macroMenuItem()));
    QMenu *macros = keyer.macroMenuItem()->menu();
    ASSERT_FALSE(macros->actions().isEmpty());
    // The menu item shows the macro with its tokens; @MYCALL becomes W1AW only in what is sent.
    ASSERT_EQ(macros->actions().at(0)->text(), QStringLiteral("CQ CQ DE @MYCALL @MYCALL K"));
    macros->actions().at(0)->trigger();
    EXPECT_TRUE(TestWait::until([&] { return radio.log().contains(kyText(QStringLiteral("CQ CQ DE W1AW W1AW K"))); }))
        << radio.log().join(' ').toStdString();
    EXPECT_TRUE(macros->actions().at(0)->isChecked());

    // A semicolon ends a Kenwood command, so one passed through would leave "TX" outside the KY
    // text. It is dropped, and "tu @MYCALL;TX" goes out as "TU W1AWTX".
    bus.SendCWCommand(QDBusVariant(QStringLiteral("tu @MYCALL;TX")));
    EXPECT_TRUE(TestWait::until([&] { return radio.log().contains(kyText(QStringLiteral("TU W1AWTX"))); }))
        << radio.log().join(' ').toStdString();
    // The log is a list, so this matches a whole entry and not the letters inside the KY text.
    EXPECT_FALSE(radio.log().contains(QStringLiteral("TX;")));
    // The field keeps the script's lower case; capitals appear only in the command sent.
    EXPECT_EQ(keyer.window()->cwTextField()->text(), QStringLiteral("tu W1AWTX")) << "the expanded text is shown";
    rig.shutDown();
    // Work still queued for opening or closing the radio ends here, while the controller, the fake
    // and the pty all exist.
    rig.queues().openCloseRadio->drain();
}
