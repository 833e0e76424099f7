/*
 * Drives a real AppController through its start and its end, and checks what the quit does to the
 * controllers, the log file and jobs still running. Tests that need a controller's calls put a
 * recorder into the ControllerSet before the start; the hook on the recorder can complete, delay
 * or block a step of the stop. The quit runs apart from the test's own thread, so the usual path
 * is to ask for it, wait for the terminate handler to receive a status, and only then look at
 * calls, captured log lines and the database. Jobs are held by locks, promises or hooks until the
 * quit is known to have begun, so the outcome does not hang on timing. Where the file on disk
 * matters, the controller is destroyed first and SQLite then reads the file on its own.
 */
#include "tests/app/StartupFixture.h"
#include "log/commands/LogMenuController.h"
#include "log/commands/QuitDuringImport.h"
#include "log/store/LogMaintenance.h"
#include "tests/log/store/OldLogFiles.h"

#include <QTimeZone>

#include <future>

namespace {

TEST_F(StartupFixture, QuitStopsTheControllersInOrderThenEnds)
{
    CallRecorder calls;
    // The stop waits for two saved flags, and with recorders in place nobody else would set them.
    // History is answered within the call, the session spots later from the store's own queue, so
    // both a prompt and a late answer are covered. The third branch adds an entry of its own that
    // tells whether the log was still open when the spot table was stopped.
    calls.onCall = [&](const QString &name) {
        if (name == QLatin1String("spotHistory.shutDown"))
            controller->setHistorySaved(true);
        else if (name == QLatin1String("spotStore.saveSessionsSpots"))
            controller->queues().spotStore->async([&] { controller->setSessionSpotsSaved(true); });
        else if (name == QLatin1String("spotTable.shutDown"))
            calls.add(controller->qsoDataSource()->dataBaseOpen() ? QStringLiteral("log open") : QStringLiteral("log closed"));
    };
    RecordingSpotHistoryControl spotHistory(calls);
    RecordingRigControl rig(calls);
    RecordingRotorControl rotor(calls);
    RecordingSpotTableControl spotTable(calls);
    RecordingClusterControl cluster(calls);
    RecordingSpotStoreControl spotStore(calls);
    RecordingEntryPanelControl entryPanel(calls);
    RecordingMapsControl maps(calls);
    RecordingModeMappingControl modeMapping(calls);
    RecordingQslCardControl qslCard(calls);
    RecordingUtcClockControl utcClock(calls);
    RecordingDetachedWindowsControl detachedWindows(calls);
    // Declared after the recorders, so it is destroyed before them; the controller set holds plain
    // pointers to these local objects.
    ControllerScope scope(*controller);
    ControllerSet &k = controller->controllers();
    k.spotHistory = &spotHistory;
    k.rig = &rig;
    k.rotor = &rotor;
    k.spotTable = &spotTable;
    k.cluster = &cluster;
    k.spotStore = &spotStore;
    k.entryPanel = &entryPanel;
    k.maps = &maps;
    k.modeMapping = &modeMapping;
    k.qslCard = &qslCard;
    k.utcClock = &utcClock;
    k.detachedWindows = &detachedWindows;
    // Discovery on a port of its own, so parallel runs never meet.
    RadioFactory::setDiscoveryPortForTests(0);
    startAndOpenTheLog();
    EXPECT_TRUE(controller->sdrDiscovery().radioFactory()) << "FlexRadio discovery runs from the start";
    // Only the stop is of interest here. The cluster opens once a background
    // wait has seen the controllers start: on a loaded machine that comes late.
    controller->stopHeartbeatTimer();
    // Draining the main queue in slices of 10 ms, instead of sleeping, lets work queued for this
    // thread run during the wait. The loop ends with the first call or at the limit, and the
    // assertion after it tells the two apart.
    QElapsedTimer waited;
    waited.start();
    while (calls.count(QStringLiteral("cluster.openCluster")) == 0 && waited.elapsed() < TestWait::limitMs)
        DispatchQueue::main()->drain(std::chrono::milliseconds(10));
    ASSERT_EQ(calls.count(QStringLiteral("cluster.openCluster")), 1);
    // Drops the calls made by the start, so that the list compared below holds the stop alone.
    calls.clear();

    LogCapture log;
    EXPECT_FALSE(controller->quitRequested()) << "the answer is later";
    EXPECT_TRUE(controller->shuttingDown());
    ASSERT_TRUE(waitForExit(TestWait::limitMs));
    EXPECT_EQ(exitStatus, 0);
    EXPECT_FALSE(controller->sdrDiscovery().radioFactory()) << "closed with the rig";
    // The port was set outside the controller, so it would outlast this test if it were not
    // cleared here.
    RadioFactory::setDiscoveryPortForTests(std::nullopt);
    // "log closed" is no controller call but the entry added by the hook. Its place right after
    // spotTable.shutDown shows that the log was closed before the spot table was stopped.
    EXPECT_EQ(calls.names(),
              (QStringList{QStringLiteral("spotHistory.shutDown"), QStringLiteral("rig.shutDown"),
                           QStringLiteral("rotor.shutDown"), QStringLiteral("spotTable.shutDown"),
                           QStringLiteral("log closed"), QStringLiteral("cluster.shutDown"),
                           QStringLiteral("spotStore.saveSessionsSpots"), QStringLiteral("entryPanel.shutDown"),
                           QStringLiteral("maps.map2DShutDown"), QStringLiteral("maps.map3DShutDown"),
                           QStringLiteral("maps.webMapShutDown"), QStringLiteral("modeMapping.shutDown"),
                           QStringLiteral("qslCard.shutDown"), QStringLiteral("utcClock.shutDown"),
                           QStringLiteral("detachedWindows.saveDetachedWindowFrames")}))
        << calls.names().join(QLatin1Char(' ')).toStdString();
    const QStringList order = {QStringLiteral("AppController:applicationShouldTerminate"),
                               QStringLiteral("shutDownThread:start"),
                               QStringLiteral("QSODataSource:shutDown"),
                               QStringLiteral("PrefsWindowController:shutDown"),
                               QStringLiteral("shutDownThread:stop heartbeat timer"),
                               QStringLiteral("shutDownThread:completed in "),
                               QStringLiteral("applicationWillTerminate"),
                               QStringLiteral("cleanUpAndGo"),
                               QStringLiteral("Uptime: ")};
    // Looks for the steps as a subsequence: other lines may stand between them, but a step is
    // searched only from the line where the one before it was found. If one is missing, the index
    // runs to the end and the steps after it fail as well, so the first failure reported is the
    // one that counts.
    const QStringList lines = log.lines();
    qsizetype at = 0;
    for (const QString &step : order) {
        while (at < lines.size() && !lines.at(at).contains(step))
            ++at;
        EXPECT_LT(at, lines.size()) << "missing or out of order: " << step.toStdString();
    }
    // Neither time limit may have been reached: the saved flags arrived in time, and the stop
    // finished before the fallback had to answer.
    EXPECT_FALSE(log.contains(QStringLiteral("timed out waiting for history")));
    EXPECT_FALSE(log.contains(QStringLiteral("applicationShouldTerminate:waited")));
    EXPECT_TRUE(Preferences().contains(QStringLiteral("display_detached_log")));
}

// The recorder has no hook here, so nothing ever reports the history as saved. The stop has to
// give up after the shortened wait of 300 ms, log which flag was missing (history 0, session 1)
// and still run to its end.
TEST_F(StartupFixture, SpotsNeverSavedTimeOutAndTheShutDownGoesOn)
{
    CallRecorder calls;
    RecordingSpotHistoryControl neverSaves(calls);
    ControllerScope scope(*controller);
    controller->controllers().spotHistory = &neverSaves;
    // Changes a copy of the current timings and hands it back, so the limits not named here keep
    // their values.
    AppControllerTimings timings = controller->timings();
    timings.savedWaitLimit = std::chrono::milliseconds(300);
    controller->setTimings(timings);
    startAndOpenTheLog();
    LogCapture log;
    controller->quitRequested();
    ASSERT_TRUE(waitForExit(TestWait::limitMs));
    EXPECT_TRUE(log.contains(QStringLiteral("shutDownThread:timed out waiting for history:[0], session:[1]")));
    EXPECT_TRUE(log.contains(QStringLiteral("shutDownThread:completed in ")));
}

TEST_F(StartupFixture, AHangingStopIsEndedByTheFallback)
{
    AppControllerTimings timings = controller->timings();
    timings.terminateFallback = std::chrono::milliseconds(300);
    controller->setTimings(timings);
    std::atomic<bool> release{false};
    CallRecorder calls;
    // The stop hangs until the test lets it go, so only the fallback can
    // end the program.
    calls.onCall = [&](const QString &name) {
        // Blocks the stop inside the rig's step. The flag is atomic because the test sets it from
        // its own thread while the stop reads it.
        if (name == QLatin1String("rig.shutDown"))
            TestWait::until([&] { return release.load(); });
    };
    RecordingRigControl hangingRig(calls);
    ControllerScope scope(*controller);
    controller->controllers().rig = &hangingRig;
    startAndOpenTheLog();
    LogCapture log;
    controller->quitRequested();
    ASSERT_TRUE(waitForExit(TestWait::limitMs));
    // The fallback fires after 300 ms, less than one whole second, hence "waited 0 seconds" in the
    // line.
    EXPECT_TRUE(log.contains(QStringLiteral("applicationShouldTerminate:waited 0 seconds before "
                                            "replyToApplicationShouldTerminate")));
    // The program's end was answered while the stop was still stuck in the rig. The stop must then
    // be released and its queue drained before the test returns, because the blocked call still
    // uses the local flag, recorder and rig.
    EXPECT_TRUE(controller->shutDownJobRunning());
    release = true;
    controller->queues().shutdown->drain(TestWait::limit);
}

// The fallback may end a stop that hangs, but not in the middle of closing the log. The rotor is
// stopped before the log, so its call marks that the stop is moving on to the close, which then
// blocks on the lock held by the other thread.
TEST_F(StartupFixture, TheFallbackWaitsForTheLogCloseToFinish)
{
    AppControllerTimings timings = controller->timings();
    timings.terminateFallback = std::chrono::milliseconds(500);
    controller->setTimings(timings);
    std::atomic<bool> inRotor{false};
    CallRecorder calls;
    calls.onCall = [&](const QString &name) {
        if (name == QLatin1String("rotor.shutDown"))
            inRotor = true;
    };
    RecordingRotorControl rotor(calls);
    ControllerScope scope(*controller);
    controller->controllers().rotor = &rotor;
    startAndOpenTheLog();
    QSODataSource *log = controller->qsoDataSource();
    LogCapture capture;
    // The close has to empty the in-memory log: held here, it waits for the
    // lock until the fallback has fired and says it waits for the close.
    std::atomic<bool> held{false};
    // Takes the lock before the quit is asked for and lets go only when the fallback has logged
    // that it waits. Releasing it earlier would let the close finish before the 500 ms are over,
    // and the case under test would never arise.
    std::thread holder([&] {
        log->qso_array_lock().lock("test");
        held = true;
        TestWait::until([&] { return inRotor.load(); });
        TestWait::until([&] {
            return capture.contains(QStringLiteral("applicationShouldTerminate:waiting for the log file to close"));
        });
        log->qso_array_lock().unlock();
    });
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::atomic<bool> logOpenAtExit{true};
    // Reads the state of the log at the very moment the program would end; looking after the wait
    // could find a log that was closed too late. The flag starts as true, so it counts as a
    // failure until the handler has proved otherwise. This handler replaces the earlier one and so
    // has to store the status as well.
    controller->setTerminateHandler([&](int status) {
        logOpenAtExit = log->dataBaseOpen() || !capture.contains(QStringLiteral("closeDB: "));
        exitStatus = status;
    });
    controller->quitRequested();
    // Keeps the result and joins before asserting: a failed ASSERT returns at once, and destroying
    // a thread that is still joinable ends the whole test process.
    const bool ended = waitForExit(TestWait::limitMs);
    holder.join();
    ASSERT_TRUE(ended);
    EXPECT_TRUE(capture.contains(QStringLiteral("applicationShouldTerminate:waiting for the log file to close")));
    EXPECT_FALSE(logOpenAtExit) << "the program ended before the log file was closed";
    controller->queues().shutdown->drain(TestWait::limit);
}

// An ADIF file of count contacts, each with its own call and minute.
QString writeAdifFile(const QString &name, int count)
{
    QByteArray text("<ADIF_VER:5>3.1.4<EOH>\n");
    for (int index = 0; index < count; ++index) {
        // The number makes each call unique, and its length varies with it (K0AA has 4 characters,
        // K19999AA has 8), so the length in the CALL tag is computed rather than fixed.
        const QByteArray call = "K" + QByteArray::number(index) + "AA";
        // One contact per minute, written as HHMMSS. Index 75 gives 1 * 100 + 15 = 115, padded to
        // "0115" and ended with "00" to make 011500; after 1440 contacts the time starts again at
        // 000000.
        const QByteArray time = QByteArray::number(index / 60 % 24 * 100 + index % 60).rightJustified(4, '0') + "00";
        // Adds one to the date for each 1440 contacts, as a plain number with no calendar behind
        // it. Index 19999 gives 20200114; from index 44640 on the result would be 20200132, which
        // is no date, so count must not exceed 44640.
        const QByteArray day = QByteArray::number(20200101 + index / 1440);
        text += "<CALL:" + QByteArray::number(call.size()) + ">" + call + "<QSO_DATE:8>" + day + "<TIME_ON:6>" + time
                + "<FREQ:6>14.074<MODE:3>FT8<EOR>\n";
    }
    const QString path = TestEnvironment::makeTempDir(QStringLiteral("quit_during_job")) + QLatin1Char('/') + name;
    QFile file(path);
    // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    return path;
}

// Quit while an import writes: the job is told to stop and rolls back, the log
// is closed only after it, and the next start says what happened.
TEST_F(StartupFixture, QuitDuringAnImportsWritingLeavesTheLogAsItWasAndTheNextStartSaysSo)
{
    startAndOpenTheLog();
    QSODataSource *log = controller->qsoDataSource();
    const QString logFile = log->dbname();
    const QString path = writeAdifFile(QStringLiteral("many.adi"), 6000);
    controller->logCommands()->adif().adifImport().importAdifFile(path, AdifImport::Options());
    // A list that is no longer empty shows that the import has passed reading and begun to add
    // contacts, so the quit meets the writing and there is something to roll back.
    ASSERT_TRUE(TestWait::until([&] { return !log->getFullLogArrayPointer().isEmpty(); }));
    controller->quitRequested();
    ASSERT_TRUE(waitForExit(TestWait::limitMs));
    controller.reset();
    EXPECT_EQ(SqliteCli::run(logFile, QStringLiteral("SELECT count(*) FROM %1;").arg(QSOSchema::currentTableName())),
              QStringLiteral("0"));
    EXPECT_EQ(SqliteCli::run(logFile, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("'ok'"));

    // The ended program took its alert presenter with it.
    RecordingAlertPresenter nextStart{0};
    controller = std::make_unique<AppController>();
    controller->setTerminateHandler([this](int status) { exitStatus = status; });
    // Runs what the new controller queued for the main thread, so that an alert put there by its
    // start has reached the presenter before the list is read.
    DispatchQueue::main()->drain(TestWait::limit);
    QStringList told;
    for (const UserAlert &alert : nextStart.alerts())
        if (alert.message == QLatin1String("Import Stopped"))
            told.append(alert.informativeText);
    // Has to be fatal: the next lines take the first element, which an empty list does not have.
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().startsWith(QStringLiteral("The import of 6000 QSOs from the ADIF file into %1 was stopped when "
                                                       "Vellumar quit. None of them were saved")
                                            .arg(logFile)))
        << qPrintable(told.first());
    // The note left by the quit is cleared once it has been shown, otherwise each later start
    // would repeat it.
    EXPECT_TRUE(AdifSettings().importStoppedByQuit.value().isEmpty()) << "told once";
}

// Quit while a confirmation reads its file: the readers stop and the program
// ends without freeing what they still use.
TEST_F(StartupFixture, QuitWhileAConfirmationReadsItsFileEndsCleanly)
{
    startAndOpenTheLog();
    const QString logFile = controller->qsoDataSource()->dbname();
    const QString path = writeAdifFile(QStringLiteral("report.adi"), 20000);
    // Only the acceptance of the job is checked before the quit follows at once. How far the
    // readers have come is left open, so the checks below must hold at any point of the reading.
    ASSERT_TRUE(controller->logCommands()->adif().adifConfirmation().confirmAdif(path));
    controller->quitRequested();
    ASSERT_TRUE(waitForExit(TestWait::limitMs));
    controller.reset();
    EXPECT_EQ(SqliteCli::run(logFile, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("'ok'"));
}

// Quit while an import still reads its file: the readers stop, nothing of the
// file reaches the log, and the program ends without freeing what they use.
TEST_F(StartupFixture, QuitWhileAnImportReadsItsFileLeavesTheLogAsItWas)
{
    startAndOpenTheLog();
    QSODataSource *log = controller->qsoDataSource();
    const QString logFile = log->dbname();
    std::atomic<bool> reading{false};
    // Connected without a context object, the lambda runs directly on whichever thread emits the
    // signal, hence the atomic flag.
    QObject::connect(log, &QSODataSource::statusChanged, [&](const QString &text) {
        if (text.startsWith(QLatin1String("Reading ")))
            reading = true;
    });
    const QString path = writeAdifFile(QStringLiteral("big.adi"), 20000);
    int asked = 0;
    // The answer given here would keep the import going and refuse the quit, so a question asked
    // by mistake would show both in the count and in a program that does not end.
    controller->logCommands()->quitDuringImport().setAskUser([&](const UserAlert &) {
        ++asked;
        return int(QuitDuringImport::KeepImporting);
    });
    controller->logCommands()->adif().adifImport().importAdifFile(path, AdifImport::Options());
    ASSERT_TRUE(TestWait::until([&] { return reading.load(); }));
    // A quit by signal asks nobody.
    controller->quitRequested();
    EXPECT_EQ(asked, 0);
    ASSERT_TRUE(waitForExit(TestWait::limitMs));
    controller.reset();
    EXPECT_EQ(SqliteCli::run(logFile, QStringLiteral("SELECT count(*) FROM %1;").arg(QSOSchema::currentTableName())),
              QStringLiteral("0"));
    EXPECT_EQ(SqliteCli::run(logFile, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("'ok'"));
}

// A quit from the menu or the window while an import runs asks first; the
// job queued here stands for the import, ending when the test says.
TEST_F(StartupFixture, QuittingFromTheWindowDuringAnImportAsksWhetherToStopItOrWaitForItsEnd)
{
    startAndOpenTheLog();
    std::promise<void> importEnds;
    // The job occupies the import queue until the promise is fulfilled. A plain future can only be
    // moved; share() makes it copyable, and with it the lambda that captures it.
    controller->qsoDataSource()->queues().import->async([ends = importEnds.get_future().share()] { ends.wait(); });
    QuitDuringImport &question = controller->logCommands()->quitDuringImport();
    int answer = QuitDuringImport::KeepImporting;
    int asked = 0;
    // Captures the answer by reference, so changing the variable further down changes the reply to
    // the next question.
    question.setAskUser([&](const UserAlert &) {
        ++asked;
        return answer;
    });

    controller->mainWindow()->close();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(controller->shuttingDown()) << "the operator kept importing";
    EXPECT_TRUE(controller->mainWindow()->isVisible());

    // The second close is accepted but put off: the main queue is drained and the program is still
    // not shutting down. Only the end of the job lets the quit go ahead, and it does so without a
    // third question, as the count of 2 at the end shows.
    answer = QuitDuringImport::QuitWhenImportEnds;
    controller->mainWindow()->close();
    EXPECT_EQ(asked, 2);
    DispatchQueue::main()->drain(TestWait::limit);
    EXPECT_FALSE(controller->shuttingDown()) << "the quit waits for the import";

    importEnds.set_value();
    EXPECT_TRUE(waitForExit(TestWait::limitMs));
    EXPECT_EQ(asked, 2);
}

TEST_F(StartupFixture, StoppingTheImportToQuitFromTheWindowQuitsAtOnce)
{
    startAndOpenTheLog();
    std::promise<void> importEnds;
    controller->qsoDataSource()->queues().import->async([ends = importEnds.get_future().share()] { ends.wait(); });
    int asked = 0;
    controller->logCommands()->quitDuringImport().setAskUser([&](const UserAlert &) {
        ++asked;
        return int(QuitDuringImport::StopImportAndQuit);
    });
    controller->mainWindow()->close();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(controller->shuttingDown());
    importEnds.set_value();
    EXPECT_TRUE(waitForExit(TestWait::limitMs));
}

// Quit while an export with the sent stamp writes: the export stops, leaves
// no file cut short behind and stamps nothing; the log stays whole.
TEST_F(StartupFixture, QuitDuringAnExportLeavesNoPartFileAndTheLogWhole)
{
    // A few contacts are enough: the held lock, not the size, keeps the export
    // running when the quit comes.
    constexpr int contacts = 60;
    startAndOpenTheLog();
    QSODataSource *log = controller->qsoDataSource();
    const QString logFile = log->dbname();
    controller->logCommands()->adif().adifImport().importAdifFile(writeAdifFile(QStringLiteral("many.adi"), contacts),
                                                                  AdifImport::Options());
    // Size alone is not enough: the list can be full while the import still has the log marked
    // busy, and the later wait for a busy log would then take the import for the export.
    ASSERT_TRUE(TestWait::until(
        [&] { return log->getFullLogArrayPointer().size() == contacts && !log->dataBaseBusy(); }));
    DispatchQueue::main()->drain(TestWait::limit);
    const QString path = TestEnvironment::makeTempDir(QStringLiteral("quit_during_export")) + QStringLiteral("/out.adi");
    LogCapture capture;
    // The export stamps each contact under the list's lock: held here until
    // the quit has been asked for, it stops the export part-way. The export
    // waits on its queue until the lock is held, so it cannot finish first.
    std::atomic<bool> held{false};
    // Sets the order of the three parties: this job blocks the export queue, the export lines up
    // behind it, and the thread below takes the lock before it frees the queue.
    log->queues().exportLog->async([&held] {
        while (!held)
            std::this_thread::yield();
    });
    controller->logCommands()->adif().adifExport().exportADIFTo(
        path, QDateTime(QDate(2019, 1, 1), QTime(0, 0), QTimeZone::utc()),
        QDateTime(QDate(2031, 1, 1), QTime(0, 0), QTimeZone::utc()), true);
    std::thread holder([&] {
        log->qso_array_lock().lock("test");
        held = true;
        TestWait::until([&] { return controller->shuttingDown(); });
        log->qso_array_lock().unlock();
    });
    while (!held)
        std::this_thread::yield();
    // The quit comes once the export has begun (it marks the log busy), so
    // it stops the export rather than a job still waiting on its queue.
    ASSERT_TRUE(TestWait::until([&] { return log->dataBaseBusy(); }));
    controller->quitRequested();
    // As with the other lock holder, the thread is joined before anything may leave the test
    // early.
    const bool ended = waitForExit(TestWait::limitMs);
    holder.join();
    ASSERT_TRUE(ended);
    controller.reset();
    EXPECT_TRUE(capture.contains(QStringLiteral("QSOs selected for export.")));
    EXPECT_TRUE(capture.contains(QStringLiteral("exportAdifThread:stopped by the program's end")));
    EXPECT_FALSE(QFileInfo::exists(path)) << "an export cut short by the quit was left behind";
    const QString table = QSOSchema::currentTableName();
    EXPECT_EQ(SqliteCli::run(logFile, QStringLiteral("SELECT count(*) FROM %1 WHERE qsl_sent LIKE '%Script%';").arg(table)),
              QStringLiteral("0"));
    // The stamps must be gone but the contacts must not: all 60 imported before the export are
    // still there.
    EXPECT_EQ(SqliteCli::run(logFile, QStringLiteral("SELECT count(*) FROM %1;").arg(table)), QString::number(contacts));
    EXPECT_EQ(SqliteCli::run(logFile, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("'ok'"));
}

// Quit while a merge inserts the other file's contacts: the merge stops, its
// inserts are rolled back, and the log holds what it held before.
TEST_F(StartupFixture, QuitDuringAMergeLeavesTheLogAsItWas)
{
    startAndOpenTheLog();
    QSODataSource *log = controller->qsoDataSource();
    const QString logFile = log->dbname();
    const QString other = TestEnvironment::makeTempDir(QStringLiteral("quit_during_merge")) + QStringLiteral("/other.sql");
    OldLogFiles::make(other, QSOSchema::currentVersion, 40);
    LogMaintenance &maintenance = controller->logCommands()->menu().maintenance();
    // The merge is held after its tenth insert until the quit has been asked
    // for, so the quit lands inside the merge's transaction.
    std::atomic<bool> held{false};
    // Called with the running number of merged contacts, and it blocks the merge itself on the
    // tenth. Ten inserts are then pending, so the count of 0 at the end can only come from a
    // rollback.
    maintenance.setMergeInsertHook([&](int merged) {
        if (merged != 10)
            return;
        held = true;
        TestWait::until([&] { return controller->shuttingDown(); });
    });
    LogCapture capture;
    maintenance.mergeDB(other, false);
    ASSERT_TRUE(TestWait::until([&] { return held.load(); }));
    controller->quitRequested();
    ASSERT_TRUE(waitForExit(TestWait::limitMs));
    controller.reset();
    EXPECT_TRUE(capture.contains(QStringLiteral("mergeDatabase:stopped by the program's end, nothing of [%1] merged").arg(other)));
    EXPECT_EQ(SqliteCli::run(logFile, QStringLiteral("SELECT count(*) FROM %1;").arg(QSOSchema::currentTableName())),
              QStringLiteral("0"));
    EXPECT_EQ(SqliteCli::run(logFile, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("'ok'"));
}

TEST_F(StartupFixture, AFullScreenMapRefusesTheQuit)
{
    bool left = false;
    CallRecorder calls;
    RecordingMapsControl maps(calls);
    maps.fullScreenMapVisibleAnswer = true;
    // Stands in for a map that really leaves full screen: the first quit is refused but asks the
    // map to close, and from then on the map answers that it is no longer full screen.
    calls.onCall = [&](const QString &name) {
        if (name != QLatin1String("maps.exitFullScreenMapMode"))
            return;
        left = true;
        maps.fullScreenMapVisibleAnswer = false;
    };
    ControllerScope scope(*controller);
    controller->controllers().maps = &maps;
    startAndOpenTheLog();
    LogCapture log;
    EXPECT_EQ(controller->applicationShouldTerminate(), AppController::TerminateReply::Cancel);
    EXPECT_TRUE(left);
    EXPECT_FALSE(controller->shuttingDown());
    EXPECT_TRUE(log.contains(QStringLiteral("AppController:applicationShouldTerminate:full screen window is open")));
    controller->mainWindow()->close();
    // An accepted close does not hide the window at once; the stop runs first and the end follows
    // through the handler.
    EXPECT_TRUE(controller->mainWindow()->isVisible());
    EXPECT_TRUE(waitForExit(TestWait::limitMs)) << "the second quit is accepted";
}

TEST_F(StartupFixture, QuitBeforeTheControllersStartEndsAtOnceWithoutTouchingTheLog)
{
    LogCapture log;
    // With no controllers started there is nothing to stop, so the answer is Now and no stop job
    // runs. The checks below make sure that such a quit neither creates the log file nor writes
    // the window preference that a full run leaves behind.
    EXPECT_EQ(controller->applicationShouldTerminate(), AppController::TerminateReply::Now);
    EXPECT_TRUE(controller->shuttingDown());
    controller->applicationWillTerminate();
    EXPECT_TRUE(log.contains(QStringLiteral("applicationWillTerminate")));
    EXPECT_FALSE(log.contains(QStringLiteral("cleanUpAndGo")));
    EXPECT_FALSE(log.contains(QStringLiteral("shutDownThread")));
    EXPECT_FALSE(QFileInfo::exists(defaultLogFile()));
    EXPECT_FALSE(Preferences().contains(QStringLiteral("display_detached_log")));
}

TEST_F(StartupFixture, ClosingTheWindowBeforeTheStartEndsTheProgram)
{
    controller->mainWindow()->close();
    // Checked without waiting: the handler has to be called from within close() itself.
    EXPECT_EQ(exitStatus, 0);
    EXPECT_FALSE(controller->shutDownJobRunning());
}

TEST_F(StartupFixture, AnEndWithoutAQuitRequestStillStopsTheControllers)
{
    CallRecorder calls;
    RecordingRigControl rig(calls);
    ControllerScope scope(*controller);
    controller->controllers().rig = &rig;
    startAndOpenTheLog();
    LogCapture log;
    // The stop has to be complete when this call returns, because the program is ending and no
    // later answer can be awaited. That is why the rig call and the closed log are checked right
    // away.
    controller->applicationAboutToQuit();
    EXPECT_EQ(calls.count(QStringLiteral("rig.shutDown")), 1);
    EXPECT_FALSE(controller->qsoDataSource()->dataBaseOpen());
    EXPECT_TRUE(log.contains(QStringLiteral("cleanUpAndGo")));
    // After the final answer the same notice only tidies up.
    log.clear();
    controller->applicationAboutToQuit();
    // The recorder was not cleared, so a count still at 1 means that the second notice stopped
    // nothing again.
    EXPECT_EQ(calls.count(QStringLiteral("rig.shutDown")), 1);
    EXPECT_FALSE(log.contains(QStringLiteral("cleanUpAndGo")));
}

} // namespace
