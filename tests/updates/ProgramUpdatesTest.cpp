/*
 * Drives the version check, the midnight update, the update on command and the installer download
 * without an event loop, and checks the progress panel widget. FakeHost runs some jobs at once but
 * stores those for the update queue and those with a delay. A test calls a command, takes the
 * stored job, looks at its queue and delay and runs it by hand, on a worker thread when it uses
 * the network. A job may store further jobs, so take() calls must follow the order of queueing.
 * The servers are local ones or closed ports.
 */
#include "updates/ProgramUpdates.h"
#include "updates/UpdateProgressPanel.h"

#include "platform/Clock.h"
#include "tests/updates/FakeUpdateServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QSettings>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

const QDateTime kReleaseDate(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);

// Records what the updates ask of the delegate; jobs for later are kept
// until the test runs them.
class FakeHost : public ProgramUpdatesHost
{
public:
    struct Delayed
    {
        QString queue;
        int msecs;
        std::function<void()> job;
    };

    AppFolderPaths folders;
    bool updatesEnabled = true;
    QStringList notifications;
    bool scheduled = false;
    bool stopping = false;
    QString version = QStringLiteral("3.51");
    QString build = QStringLiteral("3.51");
    QString downloads;
    QList<UserAlert> alerts;
    QList<QUrl> opened;
    QStringList autoUpdateTexts;
    QList<Delayed> delayed;

    const AppFolderPaths &paths() const override { return folders; }
    // This and onMainQueue run the job on the calling thread, so an alert raised from a worker is
    // already in the list once that worker has been joined.
    void onReloadQueue(std::function<void()> job) override { job(); }
    void onMainQueue(std::function<void()> job) override { job(); }
    void onUpdateQueue(std::function<void()> job) override { delayed.append({"update", 0, std::move(job)}); }
    void onBackgroundQueueAfter(int msecs, std::function<void()> job) override
    {
        delayed.append({"background", msecs, std::move(job)});
    }
    void onMainQueueAfter(int msecs, std::function<void()> job) override
    {
        delayed.append({"main", msecs, std::move(job)});
    }
    bool shuttingDown() const override { return stopping; }
    bool checkForUpdatesEnabled() const override { return updatesEnabled; }
    void setCheckForUpdatesEnabled(bool on) override { updatesEnabled = on; }
    void postNotification(const QString &title, const QString &body) override
    {
        notifications << title + QLatin1Char('|') + body;
    }
    bool midnightActionScheduled() const override { return scheduled; }
    void setMidnightActionScheduled(bool on) override { scheduled = on; }
    void showAutoUpdateStatus(const QString &text) override { autoUpdateTexts << text; }
    QString shortVersionString() const override { return version; }
    QString buildVersion() const override { return build; }
    void presentAlert(const UserAlert &alert) override { alerts << alert; }
    void openURL(const QUrl &url) override { opened << url; }
    QString downloadsPath() const override { return downloads; }

    // Hands out the oldest job first. With nothing stored it records a test failure and returns a
    // Delayed with an empty job; calling that job throws std::bad_function_call.
    Delayed take()
    {
        EXPECT_FALSE(delayed.isEmpty());
        return delayed.isEmpty() ? Delayed{} : delayed.takeFirst();
    }
};

class RecordingPanel : public UpdateProgress
{
public:
    QStringList calls;
    void setStatusText(const QString &text) override { calls << text; }
    void showProgress() override { calls << "show"; }
    void hideProgress() override { calls << "hide"; }
};

// Gives the address of a port that was free a moment ago and is closed again, so connections are
// refused instead of timing out. The port has to be read before close(), after which serverPort()
// is 0.
QString closedServerBase()
{
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
    closed.close();
    return base;
}

// The test chooses only the maker's base. The four outside lists point to a closed port, which
// keeps the tests off the public servers, and their roots are given without the trailing slash.
ProgramUpdates::Settings settingsFor(const QString &makerBase)
{
    ProgramUpdates::Settings settings;
    const QString down = closedServerBase().chopped(1);
    settings.sources = {makerBase, down, down, down, down};
    return settings;
}

// The beta mark stands only in the build string: 6.45b2 counts just below 6.45, so a published
// 6.45 is newer and 6.44 is not. 3.509 rounds to 3.51 and equals the running version. Text that
// gives no number becomes 0.0, which is below the running version and so offers nothing.
TEST(ProgramUpdatesTest, ComparesThePublishedVersionInHundredths)
{
    struct Case
    {
        const char *published;
        const char *shortVersion;
        const char *build;
        bool newer;
    };
    const Case cases[] = {
        {"3.52", "3.51", "3.51", true},
        {"3.51\n", "3.51", "3.51", false},
        {"3.50", "3.51", "3.51", false},
        {"6.45", "6.45", "6.45b2", true}, // a beta counts just below its release
        {"6.44", "6.45", "6.45b2", false},
        {" v6.50\n", "6.49", "6.49", true}, // not a digit at either end: ignored
        {"3.509", "3.51", "3.51", false},   // rounded to two decimals first
        {"<html>", "3.51", "3.51", false},
        {"", "3.51", "3.51", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProgramUpdates::isNewerVersion(c.published, c.shortVersion, c.build), c.newer) << c.published;
    EXPECT_FLOAT_EQ(ProgramUpdates::latestVersion(" v6.50\n"), 6.50);
    EXPECT_FLOAT_EQ(ProgramUpdates::runningVersion("6.45", "6.45b1"), 6.44);
    EXPECT_EQ(ProgramUpdates::latestVersion("version"), 0.0);
    EXPECT_EQ(ProgramUpdates::latestVersion("6.4.5"), 0.0);
}

// onWorkerThread stores the result of its function and cannot take one that returns void, so this
// wrapper returns a 0 that is not used.
void runOnWorker(const std::function<void()> &job)
{
    onWorkerThread([&] {
        job();
        return 0;
    });
}

TEST(ProgramUpdatesTest, NewerVersionOffersTheDownloadPage)
{
    FakeUpdateServer maker;
    ASSERT_TRUE(maker.isRunning());
    maker.publish("vlmr_fc_version.dat", "3.60\n", kReleaseDate);
    FakeHost host;
    ProgramUpdates updates(host, settingsFor(maker.base()));
    LogCapture log;
    updates.checkForUpdatesCommand();
    FakeHost::Delayed command = host.take();
    EXPECT_EQ(command.queue, "update");
    runOnWorker(command.job);
    ASSERT_EQ(host.alerts.size(), 1);
    const UserAlert &alert = host.alerts.first();
    EXPECT_EQ(alert.message, "There is a newer version of Vellumar available");
    EXPECT_EQ(alert.informativeText, "Would you like to download it now ?");
    EXPECT_EQ(alert.buttons, (QStringList{"OK", "Later"}));
    EXPECT_TRUE(log.contains(
        "checkForUpdates:calledFromMenu:YES, version:[3.51] adjusted:[3.51] Latest Available Version:[3.60]"));
    // onDismiss takes the index of the pressed button, 0 for OK and 1 for Later. Later goes first,
    // while the list of opened pages must still be empty.
    alert.onDismiss(1);
    EXPECT_TRUE(host.opened.isEmpty());
    alert.onDismiss(0);
    EXPECT_EQ(host.opened, QList<QUrl>{QUrl(maker.base() + "Vellumar.html")});
}

// What each answer of the version file shows, at start (no sender) and from
// the menu. An unreachable server posts a notification at start and, asked
// for, answers in an alert that gives the reason; an unreadable
// file (an error page, a cut-off or empty answer, letters) is a "Server Error"
// even at start; being up to date is said only when asked.
TEST(ProgramUpdatesTest, EachVersionAnswerShowsItsAlertOrNotification)
{
    FakeUpdateServer maker;
    ASSERT_TRUE(maker.isRunning());
    const QString version = QStringLiteral("vlmr_fc_version.dat");
    const QString unreachable = QStringLiteral("Vellumar Cannot reach the server|Please check your internet connection.");
    struct Case
    {
        const char *what;
        QByteArray published; // null: nothing published (404)
        QString base;
        QString atStart;  // alert message or the notification
        QString fromMenu;
    };
    const QString serverError = QStringLiteral("Server Error");
    const QString upToDate = QStringLiteral("Vellumar 3.51 is the latest release version");
    // Followed by the network's reason.
    const QString cannotCheck = QStringLiteral("Could not check for updates: ");
    // In the error page and cut-off cases the file on the server is good, so only the way it is
    // answered can cause the error. 3.51000000 with its tail missing can still read as 3.51, so
    // the incomplete answer itself must be noticed, or it would pass as up to date.
    const Case cases[] = {
        {"same version", "3.51", maker.base(), QString(), upToDate},
        {"empty file", "", maker.base(), serverError, serverError},
        {"letters", "latest", maker.base(), serverError, serverError},
        {"missing file", QByteArray(), maker.base(), serverError, serverError},
        {"error page", "3.51", maker.base("error"), serverError, serverError},
        {"cut-off answer", "3.51000000", maker.base("short"), serverError, serverError},
        {"no server", "3.51", closedServerBase(), unreachable, cannotCheck},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one server folder, so the file of an earlier case must go, or the
        // missing file case would find it.
        QFile::remove(maker.folder() + QLatin1Char('/') + version);
        // An empty file and no file are different cases: "" is empty but not null and gets
        // published, while QByteArray() is null and leads to a 404.
        if (!c.published.isNull())
            maker.publish(version, c.published, kReleaseDate);
        for (const bool fromMenu : {false, true}) {
            // A new host for each run keeps the alerts of one run out of the counts of the next.
            FakeHost host;
            ProgramUpdates updates(host, settingsFor(c.base));
            runOnWorker([&] { updates.checkForUpdates(fromMenu); });
            const QString expected = fromMenu ? c.fromMenu : c.atStart;
            const QString shown = !host.alerts.isEmpty()          ? host.alerts.first().message
                                  : !host.notifications.isEmpty() ? host.notifications.first()
                                                                  : QString();
            // The reason behind the prefix comes from the network and can vary, so the test asks
            // for the prefix and at least some text after it.
            if (expected == cannotCheck) {
                EXPECT_TRUE(shown.startsWith(expected) && shown.size() > expected.size()) << shown.toStdString();
                ASSERT_EQ(host.alerts.size(), 1);
                EXPECT_EQ(host.alerts.first().informativeText, "Please check your internet connection.");
            } else {
                EXPECT_EQ(shown, expected) << (fromMenu ? "from the menu" : "at start");
            }
            // An alert hides a notification when shown is chosen, so this line is what catches a
            // run that gives both.
            EXPECT_LE(host.alerts.size() + host.notifications.size(), 1);
            if (shown == serverError) {
                EXPECT_EQ(host.alerts.first().informativeText, "Error retrieving latest version number from server.");
            }
            if (shown == upToDate) {
                EXPECT_EQ(host.alerts.first().informativeText, "Your software (3.51) is up to date.");
            }
        }
    }
}

TEST(ProgramUpdatesTest, MidnightActionRunsTheSilentUpdateAfterARandomDelayAndSchedulesTheNext)
{
    // 22:00 local time leaves two hours to midnight, 7200000 ms. The second
    // scheduleMidnightAction() call below must arm nothing because the flag is already set; two
    // armed jobs would mean two updates in one night.
    ManualClock clock(QDateTime(QDate(2026, 12, 13), QTime(22, 0), Qt::LocalTime).toUTC());
    FakeHost host;
    host.folders.dataPath = TestEnvironment::makeTempDir("midnight-data");
    host.folders.bandPlansPath = TestEnvironment::makeTempDir("midnight-bandplans");
    const QString down = closedServerBase();
    ProgramUpdates updates(host, settingsFor(down));
    updates.setRandomDelay([] { return 2.5; });

    LogCapture log;
    updates.scheduleMidnightAction();
    updates.scheduleMidnightAction();
    EXPECT_TRUE(host.scheduled);
    EXPECT_TRUE(log.contains("scheduleMidnightAction: December 14, 2026 at 00:00:00"));
    EXPECT_TRUE(log.contains("scheduleMidnightAction:already scheduled"));
    ASSERT_EQ(host.delayed.size(), 1);
    FakeHost::Delayed midnight = host.take();
    EXPECT_EQ(midnight.queue, "main");
    EXPECT_EQ(midnight.msecs, 2 * 3600 * 1000);

    // The clock now stands at 00:00:00 and is not moved on for the 2.5 seconds, so the next
    // midnight is a full 24 hours away, 86400000 ms.
    clock.advanceSeconds(2 * 3600);
    midnight.job();
    EXPECT_TRUE(log.contains("doMidnightAction:delay:2.5 seconds"));
    FakeHost::Delayed afterDelay = host.take();
    EXPECT_EQ(afterDelay.msecs, 2500);
    afterDelay.job();
    EXPECT_TRUE(log.contains("doMidnightAction:Updating"));
    EXPECT_EQ(host.autoUpdateTexts, QStringList{"Updating"});

    // The update is queued before the next midnight is armed, so it is taken first. Both are
    // stored before the update runs, so a slow or failing update does not cost the following
    // night.
    FakeHost::Delayed update = host.take();
    EXPECT_EQ(update.queue, "update");
    FakeHost::Delayed next = host.take();
    EXPECT_EQ(next.queue, "main");
    EXPECT_EQ(next.msecs, 24 * 3600 * 1000);
    EXPECT_TRUE(host.scheduled);

    onWorkerThread([&] {
        update.job();
        return 0;
    });
    EXPECT_TRUE(log.hasLineStartingWith("checkForUpdatedFilesThread: 0 files updated, quenbry_down:YES"));
    FakeHost::Delayed purge = host.take();
    EXPECT_EQ(purge.queue, "background");
    // The cache clean-up is held back for five minutes.
    EXPECT_EQ(purge.msecs, 300000);
    purge.job();
    EXPECT_TRUE(log.contains("cleanUpFileCaches:delete expired cache files..."));
}

// With the box turned off before midnight nothing is armed again until it is
// turned on, which arms the next midnight.
TEST(ProgramUpdatesTest, MidnightWithTheCheckOffArmsNothingUntilTheBoxIsTurnedOn)
{
    ManualClock clock(QDateTime(QDate(2026, 12, 13), QTime(23, 0), Qt::LocalTime).toUTC());
    FakeHost host;
    ProgramUpdates updates(host, settingsFor(closedServerBase()));
    LogCapture log;
    updates.scheduleMidnightAction();
    updates.checkForUpdatesCheckBoxChanged(false);
    EXPECT_FALSE(host.updatesEnabled);
    clock.advanceSeconds(3600);
    // Turning the box off does not take back the armed job. It still fires, finds the box off and
    // clears the scheduled flag without arming another; if the flag stayed set, turning the box on
    // later would count as already scheduled.
    host.take().job();
    EXPECT_FALSE(log.contains("doMidnightAction"));
    EXPECT_TRUE(host.delayed.isEmpty());
    EXPECT_FALSE(host.scheduled);

    clock.advanceSeconds(10 * 3600); // the next day, 10:00
    updates.checkForUpdatesCheckBoxChanged(true);
    EXPECT_TRUE(host.updatesEnabled);
    EXPECT_TRUE(host.scheduled);
    ASSERT_EQ(host.delayed.size(), 1);
    EXPECT_EQ(host.delayed.first().queue, "main");
    // From 10:00 to the next midnight is 14 hours, 50400000 ms.
    EXPECT_EQ(host.delayed.first().msecs, 14 * 3600 * 1000);
}

TEST(ProgramUpdatesTest, ShuttingDownWhenTheDelayIsDrawnStartsNoRun)
{
    FakeHost host;
    ProgramUpdates updates(host, settingsFor(closedServerBase()));
    LogCapture log;
    // Sets the flag as an armed midnight would have left it, so that doMidnightAction() can be
    // called directly and seen to clear it.
    host.scheduled = true;
    host.stopping = true;
    updates.doMidnightAction();
    EXPECT_TRUE(log.contains("doMidnightAction:shuttingDown"));
    EXPECT_FALSE(host.scheduled);
    EXPECT_TRUE(host.delayed.isEmpty());
}

TEST(ProgramUpdatesTest, UserCommandRunsAVisibleUpdateOnTheUpdateQueue)
{
    FakeHost host;
    host.folders.dataPath = TestEnvironment::makeTempDir("command-data");
    host.folders.bandPlansPath = TestEnvironment::makeTempDir("command-bandplans");
    ProgramUpdates updates(host, settingsFor(closedServerBase()));
    RecordingPanel panel;
    updates.setProgressPanel(&panel);
    updates.updateInternetFiles();
    FakeHost::Delayed run = host.take();
    EXPECT_EQ(run.queue, "update");
    onWorkerThread([&] {
        run.job();
        return 0;
    });
    // No hide yet: FakeHost keeps the closing job until the test takes it, so the result text is
    // still on the panel.
    EXPECT_EQ(panel.calls, (QStringList{"Check for Updated Files", "show", "Check for updated files: 0 files updated."}));
    // Every server is down: the user is told which files stayed as they were.
    ASSERT_EQ(host.alerts.size(), 1);
    EXPECT_EQ(host.alerts.first().message, QStringLiteral("Some files could not be updated"));
    // One name for each source: ReadMe.rtf is the first file asked of the maker, whose list ends
    // with that failure, and the other four are the outside lists.
    EXPECT_TRUE(host.alerts.first().informativeText.startsWith(
        QStringLiteral("No server answered for ReadMe.rtf, lotw-user-activity.csv, skcc.dat, AGMemberList.dat, "
                       "MASTER.SCP.")));
    FakeHost::Delayed close = host.take();
    EXPECT_EQ(close.msecs, 2000);
    close.job();
    EXPECT_EQ(panel.calls.last(), "hide");
}

TEST(ProgramUpdatesTest, InstallerLandsInDownloadsOnlyWhenWhole)
{
    FakeUpdateServer maker;
    ASSERT_TRUE(maker.isRunning());
    maker.publish("Vellumar.deb", QByteArray(100000, 'p'), kReleaseDate);
    FakeHost host;
    host.downloads = TestEnvironment::makeTempDir("downloads");
    RecordingPanel panel;

    // The answer mode is part of the base address in the settings, so each mode needs its own
    // ProgramUpdates. Neither a 500 answer nor a cut-off body may leave a file in the folder.
    for (const char *mode : {"error", "short"}) {
        ProgramUpdates failing(host, settingsFor(maker.base(mode)));
        failing.setProgressPanel(&panel);
        failing.downloadApplication();
        onWorkerThread([&] {
            host.take().job();
            return 0;
        });
        EXPECT_TRUE(QDir(host.downloads).isEmpty()) << mode;
    }

    ProgramUpdates updates(host, settingsFor(maker.base()));
    EXPECT_EQ(updates.installerFileName(), "Vellumar.deb");
    // The failed downloads used the same panel, and their calls must not mix with those of the
    // good one.
    panel.calls.clear();
    updates.setProgressPanel(&panel);
    updates.downloadApplication();
    onWorkerThread([&] {
        host.take().job();
        return 0;
    });
    EXPECT_EQ(QFileInfo(host.downloads + "/Vellumar.deb").size(), 100000);
    EXPECT_EQ(QDir(host.downloads).entryList(QDir::Files), QStringList{"Vellumar.deb"});
    // The download job hides the panel itself, without the closing delay that follows a file
    // update.
    EXPECT_EQ(panel.calls, (QStringList{"Downloading Vellumar.deb", "show", "hide"}));
}

TEST(UpdateProgressPanelTest, ShowsABusyBarWhileWorking)
{
    UpdateProgressPanel panel;
    panel.setStatusText("Check for Updated Files");
    panel.showProgress();
    EXPECT_TRUE(panel.isVisible());
    // QProgressBar shows a busy indicator while its minimum and maximum are both 0; the maximum of
    // 1 after hiding ends that state.
    EXPECT_EQ(panel.progressBar()->maximum(), 0);
    EXPECT_EQ(panel.progressText()->text(), "Check for Updated Files");
    panel.hideProgress();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(panel.progressBar()->maximum(), 1);
}

} // namespace
