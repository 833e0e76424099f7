/*
 * Checks how the program starts: the order of the steps in awakeFromNib, and how ports, appearance
 * and other choices are taken from the stored settings. It also covers the version text, the offer
 * to reset all settings, alerts and the uptime. The tests write to the preference store itself, so
 * the fixture empties it before and after each one. A test stores its values first and then makes
 * or wakes the object that reads them. The last two tests use a Waking object of their own on the
 * controller's settings.
 */
#include "app/AppController.h"
#include "app/AppSettings.h"
#include "app/MainWindow.h"
#include "app/PreferencesController.h"
#include "app/PrefsWindowController.h"
#include "app/Waking.h"
#include "core/SystemQueries.h"
#include "records/QSOObject.h"
#include "platform/Clock.h"
#include "platform/DispatchQueue.h"
#include "platform/NamedLock.h"
#include "platform/Preferences.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <QCheckBox>
#include <QDialog>
#include <QSettings>
#include <QTabWidget>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

struct WakingFixture : ::testing::Test
{
    // Waking redirects standard error. The guard is a member, so it outlives every controller made
    // in a test body.
    StandardErrorGuard keepStandardError;
    // -1 means that nobody asked the program to end. The terminate handlers write the status here,
    // so the test process keeps running.
    int exitStatus = -1;

    void SetUp() override { clearPreferenceStore(); }
    void TearDown() override { clearPreferenceStore(); }

    // Writes past the Preferences class, straight to the place it reads from. The settings object
    // is destroyed on return, which writes the value out before a controller is made.
    static void store(const QString &key, const QVariant &value)
    {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QLatin1String(Preferences::organisation),
                           QLatin1String(Preferences::application));
        settings.setValue(key, value);
    }
};


TEST_F(WakingFixture, WakesInOrderAndLoadsThePreferences)
{
    store(QStringLiteral("allow_bonjour"), false);
    // Stored as text on purpose: it must come back as the number 1.5.
    store(QStringLiteral("vfo_logging_offset"), QStringLiteral("1.5"));
    store(QStringLiteral("vlmr_dark_windows_options"), QStringLiteral("dark"));
    // Made before the controller, so an alert raised while waking would be recorded and fail the
    // check for none below.
    RecordingAlertPresenter alerts;
    AppController controller;
    // Set before waking, so that a request to end during it would show in exitStatus.
    controller.setTerminateHandler([this](int status) { exitStatus = status; });
    LogCapture log;
    ASSERT_EQ(controller.awakeFromNib(), AppController::WakeResult::Woken);

    const QStringList expectedOrder = {QStringLiteral("stderr redirected to"),
                                       QStringLiteral("startNetNotifications:host ip:"),
                                       QString(73, QLatin1Char('-')),
                                       QStringLiteral("cpu:"),
                                       QStringLiteral("setUpComms"),
                                       QStringLiteral("setUpAppearance"),
                                       QStringLiteral("loadAlarmSounds"),
                                       QStringLiteral("AppController:loadPrefs"),
                                       QStringLiteral("awakeFromNib:done")};
    const QStringList lines = log.lines();
    // Each search starts at the line where the last step was found. Other lines may stand between
    // the steps, but a step logged too early is not found and fails the test.
    qsizetype at = 0;
    for (const QString &step : expectedOrder) {
        const auto found = std::find_if(lines.begin() + at, lines.end(),
                                        [&](const QString &line) { return line.startsWith(step); });
        ASSERT_NE(found, lines.end()) << "missing or out of order: " << qPrintable(step);
        at = found - lines.begin();
    }
    EXPECT_EQ(exitStatus, -1);
    EXPECT_TRUE(alerts.alerts().isEmpty());
    EXPECT_EQ(controller.mainWindow()->statusText(), QStringLiteral("Vellumar is Loading..."));
    EXPECT_FALSE(controller.preferences()->allowBonjour());
    EXPECT_DOUBLE_EQ(controller.vfoLoggingOffset(), 1.5);
    EXPECT_TRUE(controller.darkWindows());
    QDialog openedLater;
    EXPECT_EQ(openedLater.palette().color(QPalette::Window), controller.mainWindow()->palette().color(QPalette::Window))
        << "a dialog opened after waking takes the dark windows too";
    EXPECT_EQ(controller.startupTime().isValid(), true);
    // Waking only prepares; the controllers are started later.
    EXPECT_FALSE(controller.controllersStarted());
    EXPECT_FALSE(controller.shuttingDown());
    EXPECT_EQ(controller.queues().heartBeat->label(),
              QStringLiteral("com.quenbrysoftware.vlmr_app_controller_heart_beat_queue"));
    EXPECT_EQ(controller.queues().dbChanged->label(),
              QStringLiteral("com.quenbrysoftware.vlmr_app_controller_db_changed_queue"));
    EXPECT_EQ(controller.dxSpotsArrayLock().name(), QStringLiteral("com.quenbrysoftware.vlmr_dx_spots_array_lock"));
    EXPECT_EQ(controller.allSpotSetsLock().name(), QStringLiteral("com.quenbrysoftware.vlmr_allSpotsSetLock"));
    EXPECT_EQ(controller.workedContinents().keys().size(), 7);
    // The default of -1 tells a missing continent from one that is present with a count of 0.
    EXPECT_EQ(controller.confirmedContinents().value(QStringLiteral("AN"), -1), 0);
}

TEST_F(WakingFixture, StoredPortsOutsideTheirRangeKeepTheDefaults)
{
    // A port is kept from 1 to 65535. Zero, negative and larger numbers and text that is no number
    // give the default; the text "2300" is read as a number. The empty QVariant stands for nothing
    // stored.
    struct Case
    {
        QVariant stored;
        int udp;
    };
    for (const Case &c : {Case{QVariant(), 9932}, Case{70000, 9932}, Case{0, 9932}, Case{65535, 65535},
                          Case{1, 1}, Case{-3, 9932}, Case{QStringLiteral("x"), 9932}, Case{QStringLiteral("2300"), 2300}}) {
        // Without this the case that stores nothing would depend on the cases before it.
        clearPreferenceStore();
        if (c.stored.isValid()) {
            store(QStringLiteral("vlmr_udp_port"), c.stored);
            store(QStringLiteral("n1mm_radio_port"), c.stored);
        }
        AppController controller;
        controller.setUpComms();
        EXPECT_EQ(controller.vlmrUdpPort(), c.udp) << qPrintable(c.stored.toString());
        // Both keys hold the same value, so an expected 9932 means that it was rejected, and the
        // second port must then be at its own default, 12060.
        EXPECT_EQ(controller.n1mmUdpRadioPort(), c.udp == 9932 ? 12060 : c.udp) << qPrintable(c.stored.toString());
    }
}

TEST(Waking, VersionFieldShowsTheBetaBuildOrTheShortVersion)
{
    // A beta build such as 2.1b4 is shown in full, while 2.1.7 is cut to the short version 2.1.
    EXPECT_EQ(AppController::versionFieldText(QStringLiteral("2.1b4"), QStringLiteral("2.1")), QStringLiteral("v2.1b4"));
    EXPECT_EQ(AppController::versionFieldText(QStringLiteral("2.1.7"), QStringLiteral("2.1")), QStringLiteral("v2.1"));
}

TEST_F(WakingFixture, ResetOfferNeedsAltAndControl)
{
    EXPECT_TRUE(AppController::resetKeysHeld(Qt::AltModifier | Qt::ControlModifier));
    // Further keys do no harm as long as both are held.
    EXPECT_TRUE(AppController::resetKeysHeld(Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_FALSE(AppController::resetKeysHeld(Qt::AltModifier));
    EXPECT_FALSE(AppController::resetKeysHeld(Qt::ControlModifier | Qt::MetaModifier));
    EXPECT_FALSE(AppController::resetKeysHeld(Qt::NoModifier));
}

TEST_F(WakingFixture, ResetEmptiesTheSettingsAndCancelKeepsThem)
{
    // The numbers are positions in the alert's button list: 1 is Cancel, 0 is Reset.
    for (const int button : {1, 0}) {
        store(QStringLiteral("appcontroller_station_call"), QStringLiteral("K1ABC"));
        // Set back each round, or the 0 from the first answer would satisfy the check in the
        // second.
        exitStatus = -1;
        RecordingAlertPresenter alerts(button);
        AppController controller;
        controller.setTerminateHandler([this](int status) { exitStatus = status; });
        controller.offerPreferencesReset();
        DispatchQueue::main()->drain(TestWait::limit);
        ASSERT_EQ(alerts.alerts().size(), 1);
        EXPECT_EQ(alerts.alerts().first().message,
                  QStringLiteral("Are you sure you want to reset all Vellumar Settings ?"));
        EXPECT_EQ(alerts.alerts().first().buttons, (QStringList{QStringLiteral("Reset"), QStringLiteral("Cancel")}));
        EXPECT_EQ(exitStatus, 0) << "either answer ends the program";
        // Only Cancel keeps the stored call.
        EXPECT_EQ(Preferences().contains(QStringLiteral("appcontroller_station_call")), button == 1);
    }
}

TEST_F(WakingFixture, AlertsFromPreferencesAndRecordsReachTheUser)
{
    AppController controller;
    controller.setTerminateHandler([this](int status) { exitStatus = status; });
    controller.start();
    // Made after start, so only the two alerts below are counted.
    RecordingAlertPresenter alerts;
    controller.tellUser(QStringLiteral("Saved passwords cannot be read"));
    UserAlertPresenter::presentWarning(QStringLiteral("Bad record"), QStringLiteral("No call sign"));
    DispatchQueue::main()->drain(TestWait::limit);
    ASSERT_EQ(alerts.alerts().size(), 2);
    // tellUser puts its text in the informative part, while presentWarning fills the message and
    // the informative part.
    EXPECT_EQ(alerts.alerts().at(0).informativeText, QStringLiteral("Saved passwords cannot be read"));
    EXPECT_EQ(alerts.alerts().at(1).message, QStringLiteral("Bad record"));
    EXPECT_EQ(alerts.alerts().at(1).informativeText, QStringLiteral("No call sign"));
    EXPECT_TRUE(controller.mainWindow()->isVisible());
    controller.stopHeartbeatTimer();
}

TEST_F(WakingFixture, UptimeCountsFromWaking)
{
    // Must exist before waking, which takes the start time that the uptime is counted from.
    ManualClock clock(QDateTime(QDate(2025, 5, 1), QTime(8, 0), QTimeZone::utc()));
    AppController controller;
    controller.setTerminateHandler([this](int status) { exitStatus = status; });
    ASSERT_EQ(controller.awakeFromNib(), AppController::WakeResult::Woken);
    // 86405 seconds are one day of 86400 and 5 seconds more.
    clock.advanceSeconds(86405);
    EXPECT_EQ(controller.upTimeString(), QStringLiteral("1 day, 00:00:05"));
    LogCapture log;
    controller.printUpTime();
    EXPECT_TRUE(log.contains(QStringLiteral("Uptime: 1 day, 00:00:05")));
}

// Waking on its own: the listeners' ports come from the general settings,
// each kept only inside 1..65535.
TEST_F(WakingFixture, OwnWakingTakesThePortsFromTheSettings)
{
    AppController app;
    GeneralSettings &general = app.settings().general;
    struct Case
    {
        int udp;
        int n1mm;
        int expectedUdp;
        int expectedN1mm;
    };
    // The second case goes one step past each end, 0 and 65536, and gets both defaults. The third
    // shows that each port is judged alone: 65535 is kept although -1 is rejected.
    for (const Case &c : {Case{2300, 12061, 2300, 12061}, Case{0, 65536, 9932, 12060}, Case{65535, -1, 65535, 12060}}) {
        general.vlmrUdpPort.set(c.udp);
        general.n1mmRadioPort.set(c.n1mm);
        // A new object for each case, so no port is carried over from the last one.
        Waking waking(app);
        waking.setUpComms();
        EXPECT_EQ(waking.vlmrUdpPort(), c.expectedUdp) << c.udp;
        EXPECT_EQ(waking.n1mmUdpRadioPort(), c.expectedN1mm) << c.n1mm;
    }
}

// The appearance: the stored choice decides; without one, the older switch.
TEST_F(WakingFixture, OwnWakingTakesTheAppearanceFromTheViewSettings)
{
    AppController app;
    ViewSettings &views = app.settings().views;
    struct Case
    {
        const char *choice; // nullptr: none stored
        bool olderSwitch;
        bool dark;
    };
    // "Light" wins over an older switch that is on, and "dark" over one that is off. For "System"
    // the expected value is asked of the machine running the test.
    for (const Case &c : {Case{nullptr, false, false}, Case{nullptr, true, true}, Case{"Light", true, false},
                          Case{"dark", false, true}, Case{"System", false, SystemQueries::systemDarkStyle()}}) {
        views.darkWindows.set(c.olderSwitch);
        if (c.choice)
            views.darkWindowsChoice.set(QLatin1String(c.choice));
        else
            Preferences().remove(views.darkWindowsChoice.key());
        // Removes the key itself, so that no choice is stored whatever the order of the cases.
        Waking waking(app);
        waking.setUpAppearance();
        // The delegate's appearance holds the result.
        EXPECT_EQ(app.darkWindows(), c.dark) << (c.choice ? c.choice : "none") << ' ' << c.olderSwitch;
    }
}

} // namespace
