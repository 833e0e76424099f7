// The rig window's settings in the running program: the Window menu shows
// the rig window, and a settings change while a TS-590S fake on a pty pair
// is connected closes the radio once and opens it again with the new
// setting.

#include "app/AppController.h"
#include "app/AppRig.h"
#include "app/MainWindow.h"
#include "platform/Preferences.h"
#include "platform/DispatchQueue.h"
#include "rig/core/MyRadioController.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "tests/app/AppTs590Rig.h"
#include "tests/app/RigWithoutPauses.h"
#include "tests/rig/serial/KenwoodTestRig.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/LogCapture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

// As the operator does: the pop-up's choice runs its action.
void choose(RigSettingsPanel &panel, const QString &key, const QString &title)
{
    // The lookup goes by the preference key, and a missing pop-up ends only this helper, not the
    // test that called it, because ASSERT_NE returns from the function it stands in.
    QComboBox *popup = panel.popup(key);
    ASSERT_NE(popup, nullptr);
    const int index = popup->findText(title);
    ASSERT_GE(index, 0) << title.toStdString();
    popup->setCurrentIndex(index);
    // Qt emits activated only for a user's own choice, so setCurrentIndex alone would leave the
    // handlers of that signal uncalled.
    emit popup->activated(index);
}

} // namespace

TEST(AppRigSettings, ABaudChangeWhileConnectedClosesOnceAndReopensTheRadio)
{
    RigWithoutPauses withoutPauses;
    PtyPair pty;
    ASSERT_TRUE(pty.isReady());
    FakeRadio radio(pty, AppTs590Rig::fakeArguments());
    ASSERT_TRUE(radio.isReady());
    clearPreferenceStore();
    // The pty's near end is written after the store is cleared, which would otherwise wipe it, and
    // before the controller is built.
    Preferences().setString(QStringLiteral("qb_virtual_serial_port"), pty.near());
    AppController app;
    ASSERT_NE(app.appRig(), nullptr);
    MyRadioController &rig = app.appRig()->controller();
    QAction *menuItem = app.mainWindow()->findChild<QAction *>(QStringLiteral("show_rig_window"));
    ASSERT_NE(menuItem, nullptr);
    menuItem->trigger();
    EXPECT_TRUE(rig.window()->isVisible());

    std::vector<std::function<void()>> restarts;
    // The replacement timer ignores the delay and keeps the job, so the radio stays closed until
    // the test runs the job itself.
    rig.setRestartTimer([&restarts](std::chrono::milliseconds, std::function<void()> job) {
        restarts.push_back(std::move(job));
    });
    ASSERT_NO_FATAL_FAILURE(AppTs590Rig::selectOnPort(rig, pty.near()));
    RigSettingsPanel *panel = rig.window()->settingsPanel();
    // Starting from 9600 makes both later choices real changes.
    choose(*panel, QStringLiteral("radiobaud_name"), QStringLiteral("9600"));
    ASSERT_TRUE(AppTs590Rig::switchOn(rig));
    DispatchQueue::main()->drain();
    EXPECT_EQ(rig.window()->radioConnectedTextField()->text(), QStringLiteral("YES"));
    // The fake has already logged identification requests from the first opening, so the reopening
    // shows only as a count above this one.
    const int identifications = int(radio.log().count(QStringLiteral("ID;")));

    // Capturing starts after the first opening, so the close, restart and open lines checked below
    // belong to the settings change.
    LogCapture log;
    choose(*panel, QStringLiteral("radiobaud_name"), QStringLiteral("38400"));
    // A second change follows at once: 38400 then 19200 must leave one held restart, with 19200 as
    // the stored value.
    choose(*panel, QStringLiteral("radiobaud_name"), QStringLiteral("19200"));
    ASSERT_TRUE(TestWait::until([&] { return restarts.size() == 1 && !rig.portIsOpen(); }));
    DispatchQueue::main()->drain();
    EXPECT_EQ(rig.window()->radioConnectedTextField()->text(), QStringLiteral("NO"));
    EXPECT_EQ(Preferences().stringValue(QStringLiteral("radiobaud_name"), QString()), QStringLiteral("19200"));

    // Running the held job stands in for the timer's expiry and starts the reopening.
    restarts.front()();
    ASSERT_TRUE(TestWait::until([&] { return rig.portIsOpen() && rig.window()->radioConnectedTextField()->text() == QStringLiteral("YES"); }));
    EXPECT_TRUE(TestWait::until([&] { return radio.log().count(QStringLiteral("ID;")) > identifications; }));
    EXPECT_TRUE(panel->rigControlCheckBox()->isChecked());
    EXPECT_EQ(log.lines().filter(QStringLiteral("radioPrefsChanged:close radio")).size(), 1);
    EXPECT_EQ(log.lines().filter(QStringLiteral("radioPrefsChanged:restart radio with new prefs")).size(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("openCloseRadio:Open: Serial Port Radio:%1").arg(pty.near())));
    // Still one job after the reopening, so opening with the new setting asked for no further
    // restart.
    EXPECT_EQ(restarts.size(), 1u);
    rig.shutDown();
    // The close runs on this queue; draining it here lets it finish while the fake radio and the
    // pty still exist.
    rig.queues().openCloseRadio->drain();
}
