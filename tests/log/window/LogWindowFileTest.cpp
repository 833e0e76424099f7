/*
 * Works a LogTablePanel on a log file that the sqlite3 program wrote, so the store has to read and
 * write a real database. The first tests search and filter through the panel's fields and compare
 * the shown rows with the status line. The later ones edit cells and check three places: the
 * record in memory, the row on disk as read back by sqlite3, and the undo history. Changes pass
 * from the panel to the store under the log's lock, and several tests hold that lock or the busy
 * mark to see that an edit or search is refused or repeated rather than half done.
 */
#include "log/window/AppUndoManager.h"
#include "log/window/DateRangeWindowController.h"
#include "log/window/LogCellEditor.h"
#include "log/window/LogSearch.h"
#include "log/window/LogSearchFields.h"
#include "log/window/LogTableDisplayHost.h"
#include "log/window/LogTableModel.h"
#include "log/window/LogTablePanel.h"
#include "core/ModeAndBandTables.h"
#include "core/UserAlert.h"
#include "log/store/LogIndexSets.h"
#include "log/store/NullLogStoreHost.h"
#include "log/store/QSODataSource.h"
#include "platform/DispatchQueue.h"
#include "tests/support/AppTestSupport.h"
#include "tests/log/window/PlainLogTableDisplay.h"
#include "tests/log/store/HeldLock.h"
#include "tests/log/store/OldLogFiles.h"
#include "tests/log/store/SqliteCli.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QComboBox>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimeZone>
#include <QUndoStack>
#include <gtest/gtest.h>

namespace {

// Builds the time in UTC, so the expected values do not move with the time zone of the machine.
QDateTime logWindowFileUtc(int year, int month, int day, int hour = 12, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc());
}

// ---- The log window on a log file made with the sqlite3 program ----

using EditDisplay = PlainLogTableDisplay;

// Members are built in the order they are declared: the path needs the folder, and the undo
// manager made in SetUp refers to the undo stack declared before it.
struct LogWindowFileTest : ::testing::Test
{
    StandardErrorGuard keepStandardError;
    QString folder = TestEnvironment::makeTempDir(QStringLiteral("log_search_edit"));
    QString path = folder + QStringLiteral("/Search.sql");
    NullLogStoreHost host;
    std::unique_ptr<QSODataSource> log;
    std::shared_ptr<EditDisplay> display = std::make_shared<EditDisplay>();
    std::unique_ptr<LogTablePanel> panel;
    QUndoStack undoStack;
    std::unique_ptr<AppUndoManager> undo;
    std::unique_ptr<RecordingAlertPresenter> alerts = std::make_unique<RecordingAlertPresenter>(0);
    int beeps = 0;
    // The answer given when a changed call is to be confirmed. False keeps the contact's other
    // fields and leaves an undo step, true clears the looked-up fields and starts a new lookup.
    bool answerOk = false;
    QStringList callAlerts;
    QStringList lookedUp;
    QStringList changes;

    // The file is complete before the store opens it. Its four contacts are a K1ABC of 1200
    // seconds on 20M, a K1ABC of 60 seconds on 40M, a DL1XYZ without times and a JA1AAA of 60
    // seconds. The three with times start at 12:00, 13:00 and 15:00 UTC on 2024-05-01, and the
    // tests rely on these differences.
    void SetUp() override
    {
        buildModeAndBandTables();
        // start 2024-05-01 12:00 UTC = 1714564800
        SqliteCli::run(path, OldLogFiles::createStatement(8)
                                 + QStringLiteral(
                                     "INSERT INTO qso_table_v008 (call, band_rx, mode, qso_start, qso_done, "
                                     "dxcc_id, dxcc_country, city, comments, distance, qsl_received) VALUES "
                                     "('K1ABC', '20M', 'SSB', 1714564800, 1714566000, 291, 'United States', "
                                     "'Boston', 'hello', 100.0, ''),"
                                     "('K1ABC', '40M', 'CW', 1714568400, 1714568460, 291, 'United States', "
                                     "'Boston', '', 0, ''),"
                                     "('DL1XYZ', '20M', 'USB', 0, 0, 230, 'Germany', 'Bonn', '', 0, ''),"
                                     "('JA1AAA', '15M', 'FT8', 1714575600, 1714575660, 339, 'Japan', 'Tokyo', '', "
                                     "0, '');"));
        log = std::make_unique<QSODataSource>(&host);
        // The opening is synchronous, so the checks can follow without draining a queue.
        log->openDBSync(path);
        ASSERT_TRUE(log->dataBaseOpen());
        ASSERT_EQ(log->getFullLogArrayPointer().size(), 4);
        panel = std::make_unique<LogTablePanel>(*log, display);
        LogTablePanel::Services services;
        services.beep = [this] { ++beeps; };
        // Notes the call as it is offered for confirmation, which shows whether it was already
        // tidied, and then gives the test's prepared answer.
        services.confirmCallEdit = [this](const QString &call) {
            callAlerts << call;
            return answerOk;
        };
        services.updateSelectedQSOs = [this](const QSOList &qsos) {
            for (const QSORecord &qso : qsos)
                lookedUp << qso->call();
        };
        services.databaseChanged = [this](const QString &reason) { changes << reason; };
        panel->setServices(std::move(services));
        undo = std::make_unique<AppUndoManager>(undoStack);
        panel->setUndoManager(undo.get());
        // Oldest first, and a contact without a start time sorts before the others, so DL1XYZ is
        // the first row.
        panel->setSortDescriptors({QSOSortDescriptor(QStringLiteral("qso_start"), true)});
        // The sort runs on the panel's own queue and hands its result to the main queue. Draining
        // them in the other order could miss the result.
        ASSERT_TRUE(panel->sortQueue()->drain(TestWait::limit));
        ASSERT_TRUE(DispatchQueue::main()->drain(TestWait::limit));
        panel->createDateRangeWindow(false);
        panel->reloadLogTable();
    }

    // The undo steps go first, since they act on the panel's records. The panel goes before the
    // log it refers to, and the main queue is drained between the two so that blocks posted by the
    // panel still find the log.
    void TearDown() override
    {
        undoStack.clear();
        panel.reset();
        DispatchQueue::main()->drain();
        log.reset();
    }

    QStringList shownCalls() const
    {
        QStringList calls;
        for (const QSORecord &qso : panel->model()->records())
            calls << qso->call();
        return calls;
    }

    // Sets all three fields each time, so a filter left out of the call is cleared and not
    // inherited from the search before. A search with an empty call and nothing else shows the
    // whole log.
    void search(const QString &call, const QString &band = QString(), const QString &mode = QString())
    {
        panel->searchFields()->callSearchField()->setText(call);
        panel->searchFields()->bandSearchField()->setText(band);
        panel->searchFields()->modeSearchField()->setText(mode);
        panel->findCallInLog();
    }

    // Finds the row in the list shown now, so a number taken before a search or sort may point to
    // another contact afterwards. The band is needed because K1ABC is in the log twice. Gives -1
    // if there is no such row.
    int rowOf(const QString &call, const QString &band) const
    {
        const QSOList &records = panel->model()->records();
        for (int row = 0; row < records.size(); ++row)
            if (records.at(row)->call() == call && records.at(row)->band_rx() == band)
                return row;
        return -1;
    }

    // Asks the sqlite3 program and not the store, so the value is known to have reached the file.
    // Texts come back in single quotes and numbers bare, as in 'DL3QQ','',0,''.
    QString stored(const QString &column, const QString &where) const
    {
        return SqliteCli::run(path, QStringLiteral("SELECT %1 FROM qso_table_v008 WHERE %2;").arg(column, where))
            .trimmed();
    }
};

TEST_F(LogWindowFileTest, SearchStatusLinesAndTheWholeLogAgain)
{
    // Lower case finds upper case calls. Both hits have the same call, so the line counts 2 QSOs
    // but 1 call.
    search(QStringLiteral("k1"));
    EXPECT_EQ(shownCalls(), (QStringList{QStringLiteral("K1ABC"), QStringLiteral("K1ABC")}));
    EXPECT_EQ(panel->logStatusText(), QStringLiteral("2 of 4 QSOs (1 call) in Search.sql"));

    // Sorted by start time: the contact without one first.
    search(QString(), QStringLiteral("20"));
    EXPECT_EQ(shownCalls(), (QStringList{QStringLiteral("DL1XYZ"), QStringLiteral("K1ABC")}));
    EXPECT_EQ(panel->logStatusText(), QStringLiteral("2 of 4 QSOs (2 calls) in Search.sql"));

    // Fuzzy modes: SSB finds every phone mode; off, the modes holding SSB.
    log->setUseFuzzyModes(true);
    search(QString(), QString(), QStringLiteral("SSB"));
    EXPECT_EQ(shownCalls(), (QStringList{QStringLiteral("DL1XYZ"), QStringLiteral("K1ABC")}));
    log->setUseFuzzyModes(false);
    search(QString(), QString(), QStringLiteral("SSB"));
    EXPECT_EQ(shownCalls(), QStringList{QStringLiteral("K1ABC")});

    // A 10 kB text finds nothing and loses nothing.
    search(QString(10240, QLatin1Char('K')));
    EXPECT_TRUE(shownCalls().isEmpty());
    EXPECT_EQ(panel->logStatusText(), QStringLiteral("0 of 4 QSOs (0 calls) in Search.sql"));

    // Clearing the fields has to leave the search result altogether, not show a result that
    // happens to hold the whole log.
    search(QString());
    EXPECT_FALSE(log->dataFromFindArray());
    EXPECT_EQ(shownCalls().size(), 4);
    // The whole log's count of calls is that of its index (the contact
    // without times is not indexed).
    EXPECT_EQ(panel->logStatusText(), QStringLiteral("4 of 4 QSOs (2 calls) in Search.sql"));
    // The searches take the log's busy mark, so it must be free again when they are done.
    EXPECT_FALSE(log->dataBaseBusy());

    // The confirmation pop-up filters too.
    panel->unconfirmedSearchButton()->setCurrentIndex(panel->unconfirmedSearchButton()->findText(QStringLiteral("Confirmed")));
    panel->findCallInLog();
    EXPECT_TRUE(shownCalls().isEmpty());
    panel->cancelAnySearch();
    panel->reloadLogTable();
    EXPECT_EQ(shownCalls().size(), 4);
}

TEST_F(LogWindowFileTest, SearchWhileClosedOrBusyDoesNothingAndKeepsTheOtherJobsMark)
{
    // The mark belongs to the holder of this token. The search has to give way to it and keep the
    // table as it was.
    const LogBusyToken job = log->lockDatabase();
    ASSERT_TRUE(job);
    search(QStringLiteral("DL"));
    EXPECT_EQ(shownCalls().size(), 4);
    EXPECT_FALSE(log->dataFromFindArray());
    // The search never cleared the job's mark.
    EXPECT_TRUE(log->holdsDatabase(job));
    EXPECT_TRUE(log->unlockDatabase(job));

    // A list held by another thread: the screen does not wait, it searches
    // again once the list is free. (The log changed since the search's kept
    // copy, so the search needs the list itself.)
    log->recordEditedInPlace();
    {
        // The lock is held just for this block. Leaving it frees the list, and the search that was
        // put off can then run.
        HeldLock held(log->qso_array_lock());
        search(QStringLiteral("DL"));
        EXPECT_EQ(shownCalls().size(), 4);
    }
    // The repeated search comes later through the event loop, so its result is waited for and not
    // read at once.
    ASSERT_TRUE(TestWait::until([this] { return shownCalls() == QStringList{QStringLiteral("DL1XYZ")}; }));
    EXPECT_FALSE(log->dataBaseBusy());

    log->closeDB();
    // With the log closed the search changes nothing: the table keeps the row of the last search.
    search(QStringLiteral("JA"));
    EXPECT_EQ(shownCalls(), QStringList{QStringLiteral("DL1XYZ")});
}

TEST_F(LogWindowFileTest, ShowSelectedDateRangeAndRagChew)
{
    // Show-selected with nothing selected: an empty table.
    panel->deselectAllRows();
    panel->showSelectedButton()->setChecked(true);
    panel->showSelectedPressed();
    EXPECT_TRUE(shownCalls().isEmpty());
    EXPECT_EQ(panel->logStatusText(), QStringLiteral("Showing 0 QSOs selected"));
    panel->showSelectedButton()->setChecked(false);
    panel->showSelectedPressed();
    EXPECT_EQ(shownCalls().size(), 4);

    // Choosing the category also fills in its text, 20, and searches at once. The first K1ABC
    // lasted 1714566000 - 1714564800 = 1200 seconds, exactly 20 minutes, so the limit itself is
    // included. The two of 60 seconds and the one without times drop out.
    panel->setSearchCallCategoryFrom(18);
    EXPECT_EQ(panel->searchFields()->callSearchField()->text(), QStringLiteral("20"));
    EXPECT_EQ(panel->searchFields()->callSearchField()->placeholderText(), QStringLiteral("Rag Chew"));
    EXPECT_EQ(shownCalls(), QStringList{QStringLiteral("K1ABC")});

    // The date range: shown by its category; a range that ends before it
    // starts is refused with a message and the table kept.
    panel->setSearchCallCategoryFrom(19);
    DateRangeWindowController *range = panel->dateRangeWindowController();
    ASSERT_TRUE(range);
    EXPECT_TRUE(range->isVisible());
    range->rangeDatePickerStart()->setSelectedDate(QDate(2024, 6, 1));
    // The start is already 1 June, so this choice puts the end a month before it.
    range->rangeDatePickerFinish()->setSelectedDate(QDate(2024, 5, 1));
    EXPECT_EQ(panel->logStatusText(), QStringLiteral("The date range ends before it starts: no QSO can be in it"));
    EXPECT_FALSE(range->problemText().isEmpty());
    const int beepsBefore = beeps;
    // Start and end are now the same day, which is a valid range covering that whole day: the
    // contacts at 12:00, 13:00 and 15:00 UTC are all in it.
    range->rangeDatePickerStart()->setSelectedDate(QDate(2024, 5, 1));
    EXPECT_EQ(beeps, beepsBefore);
    // The contact with neither time is outside every range.
    EXPECT_EQ(shownCalls().size(), 3);
    EXPECT_TRUE(range->problemText().isEmpty());
    // The start alone passes the end for a moment, until the next line moves the end to 2 May as
    // well. No contact lies on that day.
    range->rangeDatePickerStart()->setSelectedDate(QDate(2024, 5, 2));
    range->rangeDatePickerFinish()->setSelectedDate(QDate(2024, 5, 2));
    EXPECT_TRUE(shownCalls().isEmpty());

    // Closing the window ends the date filter.
    range->close();
    EXPECT_EQ(panel->searchFields()->searchCallCategory(), 1);
    EXPECT_EQ(shownCalls().size(), 4);
}

// ---- Cell edits ----

TEST_F(LogWindowFileTest, UnchangedCommitSigPairsAndFieldsUnderOtherNames)
{
    // The band picks the first K1ABC, the one whose comment is "hello".
    const int row = rowOf(QStringLiteral("K1ABC"), QStringLiteral("20M"));
    LogCapture capture;
    // Writing a value that is already there must neither touch the file nor add an undo step.
    panel->setObjectValue(row, QStringLiteral("comments"), QStringLiteral("hello"));
    // The cell's own text is given back, as when a user opens the editor and leaves it. A
    // displayed form of the frequency must not count as a change.
    panel->setObjectValue(row, QStringLiteral("rx_frequency"), panel->model()->cellText(*panel->model()->records().at(row), QStringLiteral("rx_frequency")));
    EXPECT_EQ(undo->undoCount(), 0);
    EXPECT_FALSE(capture.hasLineStartingWith(QStringLiteral("writeQSOsToDisk:")));

    // The text is split at the colon into two columns: POTA goes to sig and K-0001 to sig_info.
    panel->setObjectValue(row, QStringLiteral("sig"), QStringLiteral("POTA:K-0001"));
    EXPECT_EQ(stored(QStringLiteral("sig, sig_info"), QStringLiteral("call = 'K1ABC' AND band_rx = '20M'")), QStringLiteral("'POTA','K-0001'"));
    // Without the part after the colon the pair is incomplete, and both columns are emptied.
    panel->setObjectValue(row, QStringLiteral("sig"), QStringLiteral("POTA"));
    EXPECT_EQ(stored(QStringLiteral("sig, sig_info"), QStringLiteral("call = 'K1ABC' AND band_rx = '20M'")), QStringLiteral("'',''"));
    // The field's name is not the name of its column: postal_state is kept in ext_val_3.
    panel->setObjectValue(row, QStringLiteral("postal_state"), QStringLiteral("MA"));
    EXPECT_EQ(stored(QStringLiteral("ext_val_3"), QStringLiteral("call = 'K1ABC' AND band_rx = '20M'")), QStringLiteral("'MA'"));
    // The edits of these fields are written but leave no undo step.
    EXPECT_EQ(undo->undoCount(), 0);
}

TEST_F(LogWindowFileTest, DistanceInMilesAndAnUnreadableDate)
{
    // The table now shows and takes miles while the file keeps kilometres.
    display->km = false;
    const int row = rowOf(QStringLiteral("K1ABC"), QStringLiteral("40M"));
    panel->setObjectValue(row, QStringLiteral("distance"), QStringLiteral("10"));
    // The entered 10 is multiplied by 1.61 and stored as 16.1. The format with three decimals
    // keeps the last digits of the floating point value out of the comparison. Shown again, 16.1 /
    // 1.61 gives 10.0.
    EXPECT_EQ(stored(QStringLiteral("printf('%.3f', distance)"), QStringLiteral("band_rx = '40M'")), QStringLiteral("'16.100'"));
    const QSORecord qso = panel->model()->records().at(row);
    EXPECT_EQ(panel->model()->cellText(*qso, QStringLiteral("distance")), QStringLiteral("10.0"));

    const QDateTime start = qso->qso_start();
    const int undoSteps = undo->undoCount();
    // There is no month 13, so the text cannot be read as a time. The edit ends with a beep and
    // leaves both the record and the undo history alone.
    panel->setObjectValue(row, QStringLiteral("qso_start"), QStringLiteral("2024-13-01 00:00:00"));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(qso->qso_start(), start);
    EXPECT_EQ(undo->undoCount(), undoSteps);
}

TEST_F(LogWindowFileTest, CallEditCancelUndoesAndOkClearsAndLooksUp)
{
    const int row = rowOf(QStringLiteral("DL1XYZ"), QStringLiteral("20M"));
    answerOk = false;
    // The spaces are cut off and the letters made upper case before the question is asked, so the
    // alert already names DL2ABC.
    panel->setObjectValue(row, QStringLiteral("call"), QStringLiteral(" dl2abc "));
    EXPECT_EQ(callAlerts, QStringList{QStringLiteral("DL2ABC")});
    // Declining keeps the new call and leaves the city as it was, so only the call differs from
    // the row before.
    EXPECT_EQ(stored(QStringLiteral("call, city"), QStringLiteral("band_rx = '20M' AND mode = 'USB'")),
              QStringLiteral("'DL2ABC','Bonn'"));
    // The step is named after the call before the edit and the title of the column.
    EXPECT_EQ(undoStack.undoText(), QStringLiteral("DL1XYZ Call"));
    undoStack.undo();
    // The row is found by its mode because its call changes during the test, and no other contact
    // in the file has USB.
    EXPECT_EQ(stored(QStringLiteral("call"), QStringLiteral("mode = 'USB'")), QStringLiteral("'DL1XYZ'"));
    undoStack.redo();
    EXPECT_EQ(stored(QStringLiteral("call"), QStringLiteral("mode = 'USB'")), QStringLiteral("'DL2ABC'"));

    answerOk = true;
    panel->setObjectValue(row, QStringLiteral("call"), QStringLiteral("DL3QQ"));
    // Accepting clears the city and the country fields, which belonged to the old call, and the
    // contact is then passed on for a lookup and left selected.
    EXPECT_EQ(stored(QStringLiteral("call, city, dxcc_id, dxcc_country"), QStringLiteral("mode = 'USB'")),
              QStringLiteral("'DL3QQ','',0,''"));
    EXPECT_EQ(lookedUp, QStringList{QStringLiteral("DL3QQ")});
    EXPECT_EQ(panel->selectedQSOs().size(), 1);
    // No undo for it: the history still offers the earlier call edit.
    EXPECT_EQ(undoStack.undoText(), QStringLiteral("DL1XYZ Call"));
}

TEST_F(LogWindowFileTest, UndoRedoOfAnEndTimeAndTheQslReceivedChange)
{
    const int row = rowOf(QStringLiteral("DL1XYZ"), QStringLiteral("20M"));
    const QSORecord qso = panel->model()->records().at(row);
    ASSERT_FALSE(qso->qso_done().isValid());
    panel->setObjectValue(row, QStringLiteral("qso_done"), QStringLiteral("2024-05-01 14:05:00"));
    // 14:05 is 2 hours and 5 minutes after 12:00, so 1714564800 + 7500 = 1714572300. The cast
    // drops the fraction of a column that holds real numbers.
    EXPECT_EQ(stored(QStringLiteral("CAST(qso_done AS INTEGER)"), QStringLiteral("mode = 'USB'")), QStringLiteral("1714572300"));
    EXPECT_EQ(undoStack.undoText(), QStringLiteral("DL1XYZ End (UTC)"));
    undoStack.undo();
    EXPECT_FALSE(qso->qso_done().isValid());
    // A missing time is written as zero, so undo brings back the value that is read as no time.
    EXPECT_EQ(stored(QStringLiteral("qso_done"), QStringLiteral("mode = 'USB'")), QStringLiteral("0.0"));
    undoStack.redo();
    EXPECT_EQ(qso->qso_done(), logWindowFileUtc(2024, 5, 1, 14, 5));
    EXPECT_EQ(stored(QStringLiteral("CAST(qso_done AS INTEGER)"), QStringLiteral("mode = 'USB'")), QStringLiteral("1714572300"));
    // A second round shows that the step still holds both the old and the new time after it has
    // been used once.
    undoStack.undo();
    undoStack.redo();
    EXPECT_EQ(qso->qso_done(), logWindowFileUtc(2024, 5, 1, 14, 5));

    panel->setObjectValue(row, QStringLiteral("qsl_received"), QStringLiteral("LoTW"));
    // The list has a single entry, so the change of the QSL mark was reported, while the edits of
    // the end time with their undo and redo were not.
    EXPECT_EQ(changes, QStringList{QStringLiteral("deleteDBRecordThread")});
}

TEST_F(LogWindowFileTest, AFailedWriteIsTakenBackAndTold)
{
    // Makes the database itself refuse each update of the table, so the edit fails when it is
    // written, after it was accepted in the panel.
    SqliteCli::run(path, QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON qso_table_v008 "
                                        "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    const int row = rowOf(QStringLiteral("JA1AAA"), QStringLiteral("15M"));
    const QSORecord qso = panel->model()->records().at(row);
    panel->setObjectValue(row, QStringLiteral("comments"), QStringLiteral("new words"));
    // The record has to agree with the file again, and no undo step may stay for a change that was
    // never saved.
    EXPECT_EQ(qso->comments(), QString());
    EXPECT_EQ(undo->undoCount(), 0);
    // The message is presented later than the failed edit returns, so the test waits for it.
    ASSERT_TRUE(TestWait::until([this] { return !alerts->alerts().isEmpty(); }));
    EXPECT_EQ(alerts->alerts().first().message, QStringLiteral("QSO not saved"));
}

TEST_F(LogWindowFileTest, AnEditWaitsForTheLogsLockSoNoReaderSeesHalfOfIt)
{
    // An edit gives up after 50 ms without the lock, which keeps the refused attempt short.
    log->setLockDeadline(std::chrono::milliseconds(50));
    const int row = rowOf(QStringLiteral("JA1AAA"), QStringLiteral("15M"));
    const QSORecord qso = panel->model()->records().at(row);
    {
        HeldLock held(log->qso_array_lock());
        // The edit cannot get the lock in time, so it beeps and leaves the record whole.
        panel->setObjectValue(row, QStringLiteral("comments"), QStringLiteral("while held"));
        EXPECT_EQ(qso->comments(), QString());
    }
    EXPECT_EQ(beeps, 1);
    // The same edit with the lock free goes through, which shows that the refusal left nothing
    // behind.
    panel->setObjectValue(row, QStringLiteral("comments"), QStringLiteral("after"));
    EXPECT_EQ(qso->comments(), QStringLiteral("after"));
}

} // namespace
