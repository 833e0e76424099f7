/*
 * Runs a real LookupController on a real log file and puts recording fakes around it. SetUp
 * creates the log in a temporary folder, gives the controller pointers to the fakes and connects
 * its signals to lists. A test then types with set(), logs with logIt() and checks the lists, the
 * store or, through column(), the file itself. The outcome of a write arrives by signal, so
 * logIt() runs the event loop until it comes. TearDown drains the queues before it destroys the
 * objects their work may use.
 */
#pragma once

#include "core/BandPlanLookup.h"
#include "core/ModeAndBandTables.h"
#include "core/UserAlert.h"
#include "log/entry/AfterLogActions.h"
#include "log/entry/EntryPanelSettings.h"
#include "log/entry/LogReportBroadcaster.h"
#include "log/entry/LookupController.h"
#include "log/entry/LookupControllerHost.h"
#include "log/entry/OnlineLogbookUploads.h"
#include "log/store/QSODataSource.h"
#include "log/store/QSODatabase.h"
#include "records/QSOObject.h"
#include "log/store/QSOSchema.h"
#include "platform/DispatchQueue.h"
#include "platform/Preferences.h"
#include "rig/core/NullRigControl.h"
#include "station/StationSettings.h"
#include "tests/log/exchange/FakeAdifHost.h"
#include "tests/log/store/FakeLogStoreHost.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <mutex>

// Waits, running the main event loop, until the condition holds; false after
// the generous limit.
inline bool waitUntil(const std::function<bool()> &condition, int limitMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds returns true even with a
    // limit of 0.
    while (!condition()) {
        if (timer.elapsed() > limitMs)
            return false;
        // Handles pending events for about 10 ms at most. A condition that depends on queued
        // signals would not come true if this thread merely slept.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::yieldCurrentThread();
    }
    return true;
}

// Records what the entry panel asks of the application.
class FakeLookupHost : public LookupControllerHost
{
public:
    void databaseChanged(const QString &caller) override { changes.append(caller); }
    QString currentRadioMode() const override { return QStringLiteral("USB"); }
    void setModeMappingCommand(const QString &radioMode, const QString &loggedMode) override
    {
        // The radio's mode stands first: mapping USB to SSB is recorded as "USB>SSB".
        modeMappings.append(radioMode + QLatin1Char('>') + loggedMode);
    }
    void beep() override { ++beeps; }
    void playLogSound() override { sounds.append(QStringLiteral("log")); }
    void playLookupSound() override { sounds.append(QStringLiteral("lookup")); }
    int systemSoundIndex(const QString &title) const override { return title == QLatin1String("Glass") ? 4 : -1; }
    void playSystemSound(int index) override { sounds.append(QString::number(index)); }
    QString thumbnailImageForQSO(const QSOObject &qso) override { return QStringLiteral("/pics/") + qso.call(); }
    void showNotificationWithTitle(const QString &title, const QString &text, const QString &image) override
    {
        // This lock guards notifications alone, so notificationList() can copy them while another
        // thread adds one. The other lists are appended without it.
        std::lock_guard lock(mutex);
        notifications.append({title, text, image});
    }
    QString logPath() const override { return logFolder; }
    RecordCompletionHost *adifHost() override { return &adif; }
    bool darkWindows() const override { return dark; }
    QString stationCallSign() const override { return QStringLiteral("W1AW"); }
    QColor linksColor() const override { return QColor(Qt::blue); }
    void updateMainWindowTitle() override { ++titleUpdates; }
    void openUrlWithString(const QString &address) override { opened.append(address); }
    void lookUpPanelCall(const QString &call) override { lookedUp.append(call); }
    void lookUpPrevious() override { lookedUp.append(QStringLiteral("previous")); }
    void lookupDXde() override { lookedUp.append(QStringLiteral("dxde")); }
    void goToBeam() override { beamTurns.append(QStringLiteral("short")); }
    void goToReverse() override { beamTurns.append(QStringLiteral("long")); }
    std::optional<ReferencePlace> parkPlace(const QString &reference) override
    {
        // Both conditions must hold: the test has filled in park, and the reference is exactly
        // K-0001. With park left empty, even K-0001 is unknown.
        return park && reference == QLatin1String("K-0001") ? park : std::nullopt;
    }
    std::optional<ReferencePlace> summitPlace(const QString &code) override
    {
        return summit && code == QLatin1String("W1/AM-001") ? summit : std::nullopt;
    }
    std::optional<ReferencePlace> park, summit;
    QStringList lookedUp, beamTurns, opened;
    bool dark = false;
    int titleUpdates = 0;

    struct Notification
    {
        QString title, text, image;
    };
    QList<Notification> notificationList() const
    {
        std::lock_guard lock(mutex);
        return notifications;
    }

    void contestListRefused(const QString &path, const QString &reason) override
    {
        refusedLists.append(QStringLiteral("%1 (%2)").arg(path, reason));
    }

    QString logFolder;
    QStringList changes, modeMappings, sounds, refusedLists;
    int beeps = 0;
    FakeAdifHost adif;
    mutable std::mutex mutex;
    QList<Notification> notifications;
};

// The radio the panel logs from: open or closed, its frequencies and power.
class FakeRadio : public NullRigControl
{
public:
    bool portIsOpen() const override { return open; }
    double getRxFrequency() const override { return rx; }
    double getTxFrequency() const override { return tx; }
    double stationPower() const override { return power; }

    bool open = false;
    double rx = 0, tx = 0, power = 100;
};

// Records uploads and sharing; services in `complete` have full settings.
class RecordingUploads : public OnlineLogbookUploads
{
public:
    // The names passed to check() must match the entries of complete letter by letter: "QRZ
    // Logbook" counts as set up, "QRZ" does not.
    bool clubLogPrefsHaveBeenSet(int count) override { return check(QStringLiteral("Club Log"), count); }
    bool eQSLPrefsHaveBeenSet(int count) override { return check(QStringLiteral("eQSL"), count); }
    bool qrzPrefsHaveBeenSet(int count) override { return check(QStringLiteral("QRZ Logbook"), count); }
    bool lotwPrefsHaveBeenSet(int count) override { return check(QStringLiteral("LoTW"), count); }
    bool HRDLOGPrefsHaveBeenSet(int count) override { return check(QStringLiteral("HRDLog"), count); }
    void postOneQSOToClubLog(const QSORecord &qso, bool updating, bool notification, int batch) override
    {
        // The flags and the batch follow each other without spaces, with 1 for true: updating off,
        // notification on and batch 0 for W1AW become "Club Log W1AW 010".
        posts.append(QStringLiteral("Club Log %1 %2%3%4").arg(qso->call()).arg(updating).arg(notification).arg(batch));
    }
    void postNewQSOToeQSLRealTime(const QSORecord &qso, bool update, bool notification, int batch) override
    {
        posts.append(QStringLiteral("eQSL %1 %2%3%4").arg(qso->call()).arg(update).arg(notification).arg(batch));
    }
    void postToQrzRealTime(const QSORecord &qso, bool update, bool notification, int batch) override
    {
        posts.append(QStringLiteral("QRZ Logbook %1 %2%3%4").arg(qso->call()).arg(update).arg(notification).arg(batch));
    }
    void postNewQSOToLoTWRealTime(const QSORecord &qso, bool notification, int batch) override
    {
        posts.append(QStringLiteral("LoTW %1 %2%3").arg(qso->call()).arg(notification).arg(batch));
    }
    void postToHRDLOG(const QSORecord &qso, int command, bool notification, int batch) override
    {
        posts.append(QStringLiteral("HRDLog %1 %2%3%4").arg(qso->call()).arg(command).arg(notification).arg(batch));
    }
    void shareQSO(const QSORecord &qso) override { shared.append(qso->call()); }

    QStringList complete, checks, posts, shared;

private:
    bool check(const QString &service, int count)
    {
        checks.append(QStringLiteral("%1 %2").arg(service).arg(count));
        return complete.contains(service);
    }
};

class RecordingBroadcaster : public LogReportBroadcaster
{
public:
    void udpLogReport(const QSOObject &qso) override { reports.append(qso.call()); }
    QStringList reports;
};

// A band plan of a few bands for the shared frequencyToBand.
class SmallBandPlan : public BandPlanLookup
{
public:
    QString frequencyToBand(double megahertz) const override
    {
        // Each row holds the lower edge, the upper edge and the band name. 14.2 lies between 14.0
        // and 14.35, in the 20M row; 21.2 lies in no row.
        return bandOfFrequencyInSegments({{7.0, 7.3, QStringLiteral("40M")},
                                          {14.0, 14.35, QStringLiteral("20M")},
                                          {28.0, 29.7, QStringLiteral("10M")},
                                          {144.0, 148.0, QStringLiteral("2M")}},
                                         megahertz);
    }
};

// The entry panel on a real, fresh log file, with recording fakes around it:
// the application, the online logbooks, the broadcaster and the alerts.
class EntryPanelFixture : public ::testing::Test
{
protected:
    // The order matters: preferences are cleared, and the tables and band plan are in place,
    // before the settings and controller are built. The controller comes last because services()
    // passes it pointers to the others.
    void SetUp() override
    {
        clearPreferences();
        // The report defaults follow the mode classes of the shared tables.
        buildModeAndBandTables();
        // Installs a pointer to a member of this fixture, so TearDown has to take it out again
        // before the fixture is destroyed.
        BandPlanLookup::install(&bandPlan);
        folder = TestEnvironment::makeTempDir(QStringLiteral("entry"));
        logPath = folder + QStringLiteral("/Vellumar.sql");
        host.logFolder = folder;
        storeHost.setNotePath(folder + QStringLiteral("/notes"));
        database = std::make_shared<QSODatabase>(&storeHost);
        ASSERT_TRUE(database->open(logPath));
        ASSERT_TRUE(database->createLogTable());
        store = std::make_unique<QSODataSource>(&storeHost);
        store->setMainDatabase(database, logPath);
        store->setDataBaseOpen(true);
        QObject::connect(store.get(), &QSODataSource::changed,
                         [this](const QString &reason) { storeChanges.append(reason); });
        settings = std::make_unique<EntryPanelSettings>();
        station = std::make_unique<StationSettings>();
        station->callSign.set(QStringLiteral("W1AW"));
        controller = std::make_unique<LookupController>(services());
        // Adds one entry per finished attempt; logIt() compares the size of this list before and
        // after to learn that its own attempt has ended.
        QObject::connect(controller.get(), &LookupController::logItFinished,
                         [this](bool written, const QSORecord &) { finished.append(written); });
        QObject::connect(controller.get(), &LookupController::focusCallSignRequested,
                         [this](int tab) { focusRequests.append(tab); });
        UserAlertPresenter::setPresenter([this](const UserAlert &alert) {
            alerts.append(alert.message + QStringLiteral(" | ") + alert.informativeText);
        });
    }

    void TearDown() override
    {
        // Comes first because the script queue is reached through the controller, and work still
        // in it may need the controller alive.
        controller->afterLog().script().queue()->drain(TestWait::limit);
        controller.reset();
        // Work drained from one queue may post to the other, so a single pass could leave
        // something behind. The rounds run before store.reset() because the index queue is reached
        // through the store.
        for (int round = 0; round < 3; ++round) {
            store->queues().index->drain(TestWait::limit);
            DispatchQueue::main()->drain(TestWait::limit);
        }
        UserAlertPresenter::setPresenter(nullptr);
        BandPlanLookup::install(nullptr);
        store.reset();
        database.reset();
        station.reset();
        clearPreferences();
    }

    static void clearPreferences()
    {
        QSettings settings(QString::fromLatin1(Preferences::organisation), QString::fromLatin1(Preferences::application));
        settings.clear();
        settings.sync();
    }

    // The panel's services: the recording fakes, the station W1AW and the radio.
    LookupController::Services services()
    {
        // These are bare pointers and the fixture keeps ownership, so store, settings and station
        // must exist before this call and stay until the controller is gone.
        LookupController::Services services{&host, store.get(), settings.get(), &uploads, &broadcaster};
        services.station = station.get();
        // The lambda returns a reference to the member, not a copy, so frequencies a test sets
        // after the controller was built are seen at the next call.
        services.rig = [this]() -> const RigControl & { return radio; };
        return services;
    }

    void set(EntryField field, const QString &text) { controller->operatorEdited(field, text); }

    // logIt and the main-queue steps that follow the write; true when written.
    bool logIt(const QString &caller = QStringLiteral("Log"))
    {
        const qsizetype before = finished.size();
        controller->logIt(caller);
        // The signal may already have come during logIt(), and an empty call brings none, so
        // waiting is left for the remaining case. Without the second test an empty call would cost
        // the full 20 seconds and a failed expectation.
        if (finished.size() == before && !stoppedEarly()) {
            EXPECT_TRUE(waitUntil([&] { return finished.size() > before; }));
        }
        DispatchQueue::main()->drain(TestWait::limit);
        // The size test guards last(), which must not be called on an empty list. With before = 2
        // and no new entry, 2 > 2 is false, so an older result is not mistaken for this one.
        return finished.size() > before && finished.last();
    }

    // One column of the rows of the log file, read by SQLite on a connection
    // of its own.
    QStringList column(const QString &name) const
    {
        sqlite3 *db = nullptr;
        // A separate read-only connection sees just what has been committed to the file. EXPECT is
        // used because Google Test's fatal ASSERT macros cannot stand in a function that returns a
        // value.
        EXPECT_EQ(sqlite3_open_v2(logPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt *statement = nullptr;
        // SQL cannot bind a column name as a parameter, so it is put into the text. Without ORDER
        // BY, SQLite would not promise any row order.
        const QByteArray sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                  .arg(name, QSOSchema::tableNameForVersion(QSOSchema::currentVersion))
                                  .toUtf8();
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        QStringList values;
        // The statement stays null if the preparation failed; the loop is then skipped, and the
        // result is an empty list beside the recorded failure.
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
            // A database NULL becomes the text "NULL", which keeps it apart from an empty string
            // but not from a stored word NULL. fromUtf8 copies the text, because SQLite's buffer
            // does not outlast the next step.
            values.append(text ? QString::fromUtf8(text) : QStringLiteral("NULL"));
        }
        // The statement must go first: sqlite3_close refuses to close a connection that still has
        // one.
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return values;
    }

    QSORecord lastLogged() const
    {
        const QSOList log = store->getFullLogArrayPointer();
        return log.isEmpty() ? nullptr : log.last();
    }

    // An empty call ends logIt at once, without a finished signal.
    bool stoppedEarly() const
    {
        return controller->text(controller->dxTabSelected() ? EntryField::callSignTextField
                                                           : EntryField::contestCallSignTextField)
            .isEmpty();
    }

    SmallBandPlan bandPlan;
    QString folder;
    QString logPath;
    FakeLookupHost host;
    FakeLogStoreHost storeHost;
    RecordingUploads uploads;
    RecordingBroadcaster broadcaster;
    std::shared_ptr<QSODatabase> database;
    std::unique_ptr<QSODataSource> store;
    // The reasons of the changes the store announced.
    QStringList storeChanges;
    std::unique_ptr<EntryPanelSettings> settings;
    std::unique_ptr<StationSettings> station;
    FakeRadio radio;
    std::unique_ptr<LookupController> controller;
    QList<bool> finished;
    QList<int> focusRequests;
    QStringList alerts;
};
