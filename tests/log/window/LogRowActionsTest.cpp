/*
 * Runs the log window's row actions against a small real log: the sqlite3 shell writes the file,
 * QSODataSource loads it, LogTablePanel holds the rows and the selection, and LogRowActions works
 * on the selected ones. What the actions do to the outside goes through callbacks, which the
 * fixture turns into counters and lists. Stamping started by an action runs on a queue of its own
 * and reports on the main queue, so both are drained before its results are checked. Those are
 * looked up in the loaded records and, through the shell, in the file.
 */
#include "log/window/LogRowActions.h"

#include "log/window/LogSearchFilter.h"
#include "log/window/LogTableDisplayHost.h"
#include "log/window/LogTableModel.h"
#include "log/window/LogTablePanel.h"
#include "log/window/NoteFiles.h"
#include "pictures/PictureWindows.h"
#include "pictures/QSL_WindowController.h"
#include "core/ModeAndBandTables.h"
#include "log/store/NullLogStoreHost.h"
#include "log/store/QSODataSource.h"
#include "platform/DispatchQueue.h"
#include "tests/log/window/PlainLogTableDisplay.h"
#include "tests/support/AppTestSupport.h"
#include "tests/log/window/FakeNoteEditor.h"
#include "tests/log/store/HeldLock.h"
#include "tests/log/store/OldLogFiles.h"
#include "tests/log/store/SqliteCli.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QApplication>
#include <QFile>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTimeZone>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(LogRowActionsTest, TheDeleteQuestionTellsWhenTheDeletionCanBeUndone)
{
    struct Case
    {
        qsizetype count;
        const char *message;
        const char *informative;
    };
    // The cases sit on both sides of the limit: 10 records can still be undone and 11 can't. A
    // single record has its own wording without a number.
    const Case cases[] = {
        {1, "Are you sure you want to delete the selected Log Record ?",
         "This action can be undone for up to 10 QSOs."},
        {10, "Are you sure you want to delete the 10 selected Log Records ?",
         "This action can be undone for up to 10 QSOs."},
        {11, "Are you sure you want to delete the 11 selected Log Records ?",
         "This action cannot be undone for more than 10 QSOs."},
    };
    for (const Case &c : cases) {
        const UserAlert alert = LogRowActions::deleteConfirmationAlert(c.count);
        EXPECT_EQ(alert.message, QString::fromLatin1(c.message));
        EXPECT_EQ(alert.informativeText, QString::fromLatin1(c.informative));
        EXPECT_EQ(alert.buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}));
    }
}

TEST(LogRowActionsTest, TheNoteTextNamesTheFirstNameOnlyWhenThereIsOne)
{
    QSOObject qso;
    qso.setCall(QStringLiteral("K1ABC"));
    qso.setDxcc_country(QStringLiteral("United States"));
    qso.setBand_rx(QStringLiteral("20M"));
    qso.setQso_start(QDateTime(QDate(2024, 5, 1), QTime(12, 0, 5), QTimeZone::utc()));
    qso.setComments(QStringLiteral("nice signal"));
    // Without a first name the brackets go as well, so no empty pair follows the call.
    EXPECT_EQ(LogRowActions::noteText(qso),
              QStringLiteral("QSO with K1ABC from United States, on 20M, 2024-05-01 12:00:05 nice signal"));
    qso.setFirst_name(QStringLiteral("Ann"));
    EXPECT_EQ(LogRowActions::noteText(qso),
              QStringLiteral("QSO with K1ABC (Ann) from United States, on 20M, 2024-05-01 12:00:05 nice signal"));
}

TEST(LogRowActionsTest, StampsOfTheLogWindowAndTheCardWindow)
{
    // Half a minute before midnight shows that seconds are cut off and not rounded: the panel
    // stamp stays at 23:59 on the same day.
    const QDateTime moment(QDate(2024, 5, 1), QTime(23, 59, 30), QTimeZone::utc());
    EXPECT_EQ(QslStamping::cardStamp(moment), QStringLiteral("CardC:20240501"));
    EXPECT_EQ(QslStamping::qslPanelMarkSentStamp(moment), QStringLiteral("QSL Panel Mark Sent  2024-05-01 23:59"));
}

// The log window's row actions on a log made with the sqlite3 program.
struct LogRowActionsFileTest : ::testing::Test
{
    StandardErrorGuard keepStandardError;
    QString folder = TestEnvironment::makeTempDir(QStringLiteral("log_row_actions"));
    QString path = folder + QStringLiteral("/Rows.sql");
    // Declared before log, which is given its address. Members are destroyed in reverse order, so
    // the host is still there when the log goes.
    NullLogStoreHost host;
    std::unique_ptr<QSODataSource> log;
    std::unique_ptr<LogTablePanel> panel;
    std::unique_ptr<LogRowActions> actions;
    std::unique_ptr<RecordingAlertPresenter> alerts = std::make_unique<RecordingAlertPresenter>(0);
    PictureWindows pictures;
    // Stays a null image until a test fills it, so by default a contact has no card to show.
    QImage card;
    int beeps = 0;
    int dings = 0;
    // Lines the data source sends through statusChanged. Those the actions send through their
    // showStatus callback go to mainStatusLines, so a test can tell the two apart.
    QStringList statusLines;
    QStringList mainStatusLines;
    QStringList history;
    // One entry for each note asked for: the call first, then the text.
    QList<QStringList> notes;

    void SetUp() override
    {
        buildModeAndBandTables();
        // The start times are seconds since 1970: 1714564800 is 2024-05-01 12:00:00 UTC, and the
        // other two contacts follow at 13:00 and 15:00. K1ABC already has a sent mark and JA1AAA a
        // received one, so that adding to a filled field is tested as well as filling an empty
        // one.
        SqliteCli::run(path, OldLogFiles::createStatement(8)
                                 + QStringLiteral(
                                     "INSERT INTO qso_table_v008 (call, band_rx, mode, qso_start, qso_done, "
                                     "dxcc_id, dxcc_country, first_name, comments, qsl_sent, qsl_received) VALUES "
                                     "('K1ABC', '20M', 'SSB', 1714564800, 1714566000, 291, 'United States', 'Ann', "
                                     "'hello', 'LoTW', ''),"
                                     "('DL1XYZ/P', '40M', 'CW', 1714568400, 1714568460, 230, 'Germany', '', '', '', ''),"
                                     "('JA1AAA', '15M', 'FT8', 1714575600, 1714575660, 339, 'Japan', '', '', '', "
                                     "'eQSL');"));
        log = std::make_unique<QSODataSource>(&host);
        log->openDBSync(path);
        ASSERT_TRUE(log->dataBaseOpen());
        DispatchQueue::main()->drain();
        // Connected only after the log is open and the main queue is drained, so the lines of
        // opening are not among those the tests look at.
        QObject::connect(log.get(), &QSODataSource::statusChanged,
                         [this](const QString &text) { statusLines << text; });
        panel = std::make_unique<LogTablePanel>(*log, std::make_shared<PlainLogTableDisplay>());
        panel->setSortDescriptors({QSOSortDescriptor(QStringLiteral("qso_start"), true)});
        // The sort queue is drained before the main one, because what a sort hands to the main
        // queue is only there once the sort has run.
        ASSERT_TRUE(panel->sortQueue()->drain(TestWait::limit));
        ASSERT_TRUE(DispatchQueue::main()->drain(TestWait::limit));
        panel->reloadLogTable();
        LogRowActions::Services services;
        services.beep = [this] { ++beeps; };
        services.playDingSound = [this] { ++dings; };
        services.showPreviousContacts = [this](const QString &call) { history << call; };
        services.openNoteForCallSign = [this](const QString &call, const QString &note) { notes.append({call, note}); };
        services.fullImageForQSO = [this](const QSOObject &) { return card; };
        services.showStatus = [this](const QString &text) { mainStatusLines << text; };
        // The window is handed over with its ownership; pictures then keeps it, and the tests
        // count the open card windows there.
        services.keepPictureWindow = [this](std::unique_ptr<QSL_WindowController> window) {
            pictures.add(std::move(window));
        };
        actions = std::make_unique<LogRowActions>(*log, *panel, std::move(services));
    }

    void TearDown() override
    {
        // The actions use the panel and the log, and the panel uses the log, so they go in this
        // order. The main queue is drained while the log still exists, for work that was posted
        // with it in mind.
        actions.reset();
        panel.reset();
        DispatchQueue::main()->drain();
        log.reset();
    }

    // Searches the rows as the panel shows them, so the number fits selectRows. A call that is not
    // shown gives -1.
    int rowOf(const QString &call) const
    {
        const QSOList &records = panel->model()->records();
        for (int row = 0; row < records.size(); ++row)
            if (records.at(row)->call() == call)
                return row;
        return -1;
    }
    QSORecord record(const QString &call) const { return panel->model()->records().value(rowOf(call)); }
    void select(const QStringList &calls)
    {
        QList<qsizetype> rows;
        for (const QString &call : calls)
            rows << rowOf(call);
        panel->selectRows(rows);
    }
    // Reads the file with a separate program, past all that is held in memory. The shell answers
    // in quote mode, so text comes back in single quotes and an empty field as ''.
    QString stored(const QString &column, const QString &call) const
    {
        return SqliteCli::run(path, QStringLiteral("SELECT %1 FROM qso_table_v008 WHERE call = '%2';").arg(column, call))
            .trimmed();
    }
    // Runs a stamping started on the main thread to its end.
    void waitForStamping()
    {
        // The stamping queue comes first: its work posts to the main queue, and the second drain
        // then runs that.
        log->queues().tagQslSent->drain(std::chrono::seconds(60));
        DispatchQueue::main()->drain();
    }
};

TEST_F(LogRowActionsFileTest, TheSameCardStampTwiceOnOneDayLeavesTheFieldUnchanged)
{
    select({QStringLiteral("K1ABC")});
    const QString stamp = QslStamping::cardStamp(QDateTime::currentDateTimeUtc());
    const quint64 generation = log->logGeneration();
    actions->tagSendQSL();
    waitForStamping();
    // The new stamp is added after the old mark with a comma and a space; LoTW must not be lost.
    EXPECT_EQ(record(QStringLiteral("K1ABC"))->qsl_sent(), QStringLiteral("LoTW, ") + stamp);
    EXPECT_NE(log->logGeneration(), generation) << "what is built from the records is built again";
    // The field already holds this stamp, so it must come out the same and not end in the stamp
    // twice.
    actions->tagSendQSL();
    waitForStamping();
    EXPECT_EQ(record(QStringLiteral("K1ABC"))->qsl_sent(), QStringLiteral("LoTW, ") + stamp);
    EXPECT_EQ(stored(QStringLiteral("qsl_sent"), QStringLiteral("K1ABC")), QStringLiteral("'LoTW, %1'").arg(stamp));
    EXPECT_TRUE(statusLines.contains(QStringLiteral("Marking QSO 1 of 1")));
    // The second pass changes no text, but the contact still counts as marked and the sound plays
    // again, which makes two in all.
    EXPECT_EQ(statusLines.last(), QStringLiteral("1 QSO Marked"));
    EXPECT_EQ(dings, 2);
    // A pass that has ended must have given its busy mark back, or later work on the log would be
    // refused.
    EXPECT_FALSE(log->dataBaseBusy());
}

TEST_F(LogRowActionsFileTest, AReceivedStampConfirmsAndAPanelMarkFailsTheNoQslMarkSentFilter)
{
    // These stay the same record objects throughout, so what stamping writes into them can be read
    // here without fetching them again.
    const QSORecord dl = record(QStringLiteral("DL1XYZ/P"));
    const QSORecord ja = record(QStringLiteral("JA1AAA"));
    ASSERT_FALSE(LogSearchFilter::confirmationFilterPasses(QStringLiteral("Confirmed"), *dl));
    select({QStringLiteral("DL1XYZ/P"), QStringLiteral("JA1AAA")});
    actions->tagReceiveQSL();
    waitForStamping();
    EXPECT_TRUE(LogSearchFilter::confirmationFilterPasses(QStringLiteral("Confirmed"), *dl));
    panel->deselectAllRows();
    const int callColumn = int(LogTableModel::columnIdentifiers().indexOf(QStringLiteral("call")));
    const QModelIndex call = panel->model()->index(rowOf(QStringLiteral("DL1XYZ/P")), callColumn);
    // The received stamp alone turns the call green in the table, in line with the filter now
    // passing it as confirmed.
    EXPECT_EQ(panel->model()->data(call, Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkGreen));
    EXPECT_EQ(ja->qsl_received(), QStringLiteral("eQSL, ") + QslStamping::cardStamp(QDateTime::currentDateTimeUtc()));
    EXPECT_EQ(statusLines.last(), QStringLiteral("2 QSOs Marked"));

    // The QSL card window marks through the delegate's forwarder.
    ASSERT_TRUE(LogSearchFilter::confirmationFilterPasses(QStringLiteral("No QSL Mark Sent"), *dl));
    select({QStringLiteral("DL1XYZ/P")});
    // Here the caller brings the finished stamp and names the field, while tagSendQSL and
    // tagReceiveQSL need neither. The received stamp from before left the sent field empty, so
    // this mark is the first text in it.
    actions->tagQSLSentReceived(QslStamping::qslSentKind,
                                QslStamping::qslPanelMarkSentStamp(QDateTime::currentDateTimeUtc()));
    waitForStamping();
    EXPECT_TRUE(dl->qsl_sent().startsWith(QStringLiteral("QSL Panel Mark Sent  ")));
    EXPECT_FALSE(LogSearchFilter::confirmationFilterPasses(QStringLiteral("No QSL Mark Sent"), *dl));
    // The leading single quote comes from the shell's quote mode and is not part of the stamp.
    EXPECT_TRUE(stored(QStringLiteral("qsl_sent"), QStringLiteral("DL1XYZ/P")).startsWith(QStringLiteral("'QSL Panel Mark Sent  ")));
}

TEST_F(LogRowActionsFileTest, NothingSelectedAMissingStampAndABusyLogStampNothing)
{
    LogCapture lines;
    // Nothing is selected yet, so a good stamp has no contact to go to.
    actions->tagQSLSentReceived(QslStamping::qslSentKind, QStringLiteral("CardC:20240501"));
    select({QStringLiteral("K1ABC")});
    // Now a contact is selected but the stamp is empty, which is turned down with a message of its
    // own.
    actions->tagQSLSentReceived(QslStamping::qslSentKind, QString());
    DispatchQueue::main()->drain();
    EXPECT_TRUE(lines.contains(QStringLiteral("tagQSLSentReceived:Nothing Selected")));
    EXPECT_TRUE(lines.contains(QStringLiteral("tagQSLSentReceived:qslStamp missing")));
    EXPECT_TRUE(statusLines.contains(QStringLiteral("Nothing Selected")));
    EXPECT_TRUE(statusLines.contains(QStringLiteral("Stamp Missing")));

    // Another job holds the log: a beep and "Database is locked".
    const LogBusyToken other = log->lockDatabase();
    ASSERT_TRUE(other);
    // tagPass is called directly, so it runs on this thread and its answer can be checked. A pass
    // that can't get the log answers -1, which tells it apart from one that ran and marked
    // nothing.
    EXPECT_EQ(actions->stamping().tagPass(QslStamping::qslSentKind, QStringLiteral("CardC:20240501"),
                                          {record(QStringLiteral("K1ABC"))}),
              -1);
    DispatchQueue::main()->drain();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(statusLines.last(), QStringLiteral("Database is locked"));
    EXPECT_EQ(record(QStringLiteral("K1ABC"))->qsl_sent(), QStringLiteral("LoTW"));
    // The refused pass must leave the other job's hold alone; releasing it would let two jobs work
    // on the log at once.
    EXPECT_TRUE(log->holdsDatabase(other));
    log->unlockDatabase(other);
}

TEST_F(LogRowActionsFileTest, AFailedWriteRollsThatContactBackAndCountsOnlyTheMarkedOnes)
{
    // The trigger refuses updates of one contact, so the write fails in the middle of the list
    // while its neighbours could be written.
    SqliteCli::run(path, QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON qso_table_v008 "
                                        "WHEN old.call = 'DL1XYZ/P' BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    const QSOList selected = {record(QStringLiteral("K1ABC")), record(QStringLiteral("DL1XYZ/P")),
                              record(QStringLiteral("JA1AAA"))};
    // Only K1ABC counts. The pass ends at the contact that fails, and so JA1AAA after it is not
    // stamped either.
    EXPECT_EQ(actions->stamping().tagPass(QslStamping::qslSentKind, QStringLiteral("CardC:20240501"), selected), 1);
    DispatchQueue::main()->drain();
    EXPECT_EQ(selected.at(0)->qsl_sent(), QStringLiteral("LoTW, CardC:20240501"));
    // The stamp was taken back from the record in memory, so it agrees with the file, where the
    // field is still empty.
    EXPECT_EQ(selected.at(1)->qsl_sent(), QString());
    EXPECT_EQ(selected.at(2)->qsl_sent(), QString());
    EXPECT_EQ(stored(QStringLiteral("qsl_sent"), QStringLiteral("DL1XYZ/P")), QStringLiteral("''"));
    EXPECT_EQ(statusLines.last(),
              QStringLiteral("1 QSO Marked of 3, the QSO with DL1XYZ/P could not be written to the log file"));
    // The alert may come later than the drain above, so it is waited for.
    ASSERT_TRUE(TestWait::until([this] { return !alerts->alerts().isEmpty(); }));
    EXPECT_EQ(alerts->alerts().first().message, QStringLiteral("QSO not saved"));
    EXPECT_FALSE(log->dataBaseBusy());

    LogCapture lines;
    // 9 stands for no known field: the pass marks nothing, answers 0 and writes a line to the log
    // output.
    EXPECT_EQ(actions->stamping().tagPass(9, QStringLiteral("CardC:20240501"), selected), 0);
    EXPECT_TRUE(lines.contains(QStringLiteral("tagQSLSentReceived:Invalid qsl_field 9")));
}

TEST_F(LogRowActionsFileTest, StampingChangesAContactOnlyUnderTheLogsLock)
{
    const QSORecord qso = record(QStringLiteral("JA1AAA"));
    select({QStringLiteral("JA1AAA")});
    {
        // While this thread holds the lock the pass can start but can't change a record.
        HeldLock held(log->qso_array_lock());
        actions->tagSendQSL();
        // The pass has the busy mark and waits for the lock.
        ASSERT_TRUE(TestWait::until([this] { return log->dataBaseBusy(); }));
        // The busy mark shows that the pass is under way, so an empty field here means it is
        // waiting and not that it hasn't begun.
        EXPECT_EQ(qso->qsl_sent(), QString());
    }
    // The lock has to be released before this call, as the drain waits for a pass that is itself
    // waiting for the lock.
    waitForStamping();
    EXPECT_EQ(qso->qsl_sent(), QslStamping::cardStamp(QDateTime::currentDateTimeUtc()));
}

TEST_F(LogRowActionsFileTest, NoteHistoryAndCardActOnTheSelectedRowAfterTheLogTest)
{
    // Nothing selected: nothing happens, and the status line says why.
    actions->openNoteFile();
    actions->callHistory();
    EXPECT_TRUE(notes.isEmpty());
    EXPECT_TRUE(history.isEmpty());
    actions->showQSLWindow();
    actions->tagSendQSL();
    waitForStamping();
    // Four actions were tried, but there are three beeps and three lines; none of the lines comes
    // from callHistory.
    EXPECT_EQ(beeps, 3);
    EXPECT_EQ(mainStatusLines, (QStringList{QStringLiteral("Can't open the note file, No QSO selected"),
                                            QStringLiteral("Can't show the QSL card, No QSO selected"),
                                            QStringLiteral("Can't tag QSL sent, No QSO selected")}));
    // Emptied so that the later check covers only the actions on a selected row.
    mainStatusLines.clear();

    select({QStringLiteral("DL1XYZ/P")});
    actions->openNoteFile();
    actions->callHistory();
    ASSERT_EQ(notes.size(), 1);
    // The note belongs to the base call, without the /P, while the history below is asked for with
    // the call as logged.
    EXPECT_EQ(notes.first().first(), QStringLiteral("DL1XYZ"));
    // The contact has no comment, so the text ends in the space that would come before it.
    EXPECT_EQ(notes.first().last(), QStringLiteral("QSO with DL1XYZ/P from Germany, on 40M, 2024-05-01 13:00:00 "));
    EXPECT_EQ(history, QStringList{QStringLiteral("DL1XYZ/P")});
    EXPECT_TRUE(mainStatusLines.isEmpty());

    // A contact without a card image opens no window.
    actions->showQSLWindow();
    // The image is still null at this point.
    EXPECT_EQ(pictures.count(), 0);
    card = QImage(300, 200, QImage::Format_RGB32);
    card.fill(Qt::blue);
    actions->showQSLWindow();
    ASSERT_EQ(pictures.count(), 1);
    QWidget *window = pictures.at(0)->qslWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("DL1XYZ/P"));
    window->close();
    // Closing the window takes it off the list at once, before the object itself is deleted.
    EXPECT_EQ(pictures.count(), 0);
    // No event loop runs in the test, so deletions put off until later are carried out here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A closed log: the store tells the user and nothing happens.
    log->closeDB();
    DispatchQueue::main()->drain();
    // Counted first, so that only an alert raised by the next action ends the wait.
    const qsizetype alertsBefore = alerts->alerts().size();
    actions->openNoteFile();
    EXPECT_EQ(notes.size(), 1);
    ASSERT_TRUE(TestWait::until([&] { return alerts->alerts().size() > alertsBefore; }));
}

TEST_F(LogRowActionsFileTest, ReloadWithNoLogOpenOnlyWritesItsLine)
{
    NullLogStoreHost noLogHost;
    // A data source of its own that has not opened a file; the fixture's log is open and would not
    // do here.
    QSODataSource noLog(&noLogHost);
    LogTablePanel noLogPanel(noLog, std::make_shared<PlainLogTableDisplay>());
    QStringList noLogStatus;
    QObject::connect(&noLog, &QSODataSource::statusChanged, [&](const QString &text) { noLogStatus << text; });
    LogCapture lines;
    noLogPanel.reloadButtonPushed();
    DispatchQueue::main()->drain();
    // The whole list is compared, so a second line would fail the test too.
    EXPECT_EQ(lines.lines(), QStringList{QStringLiteral("reloadButtonPushed no log active")});
    EXPECT_TRUE(noLogStatus.isEmpty());
    EXPECT_EQ(noLogPanel.logStatusText(), QString());
    EXPECT_FALSE(noLog.dataBaseOpen());
}

TEST_F(LogRowActionsFileTest, ANoteOpenedFromTheLogIsTheBaseCallsNoteInTheDesktopEditor)
{
    // Must exist before the note is opened, because it puts its own xdg-open first on the PATH.
    FakeNoteEditor editor;
    const QString noteFolder = TestEnvironment::makeTempDir(QStringLiteral("row_notes"));
    NoteFiles noteFiles(noteFolder, log.get());
    LogRowActions::Services services;
    services.openNoteForCallSign = [&noteFiles](const QString &call, const QString &note) {
        noteFiles.openNoteForCallSign(call, note);
    };
    // Only the note service is set, since openNoteFile is the one action this test calls.
    LogRowActions rowActions(*log, *panel, std::move(services));
    select({QStringLiteral("K1ABC")});
    rowActions.openNoteFile();
    QFile note(noteFolder + QStringLiteral("/K1ABC notes.txt"));
    // The file is there as soon as openNoteFile returns, named after the call and holding the note
    // text with a line end.
    ASSERT_TRUE(note.open(QIODevice::ReadOnly));
    EXPECT_EQ(note.readAll(), "QSO with K1ABC (Ann) from United States, on 20M, 2024-05-01 12:00:00 hello\n");
    EXPECT_TRUE(log->noteFileExists(QStringLiteral("K1ABC")));
    // The editor is a separate process and may record its call late, hence the wait. The count of
    // 1 shows that the path arrived as one argument although the file name contains a space.
    EXPECT_EQ(editor.waitForOpened(1), QStringList{QStringLiteral("1|") + note.fileName()});
}

} // namespace
