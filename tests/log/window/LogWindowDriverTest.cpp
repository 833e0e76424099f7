/*
 * Runs LogWindowDriver against a real QSODataSource in a temporary folder, with the window
 * replaced by a fake that notes what it is asked to do. The driver is built on references to the
 * store, the fake window and the settings. A test starts or opens a log, lets the queues run dry,
 * and then compares the recorded calls, status lines, alerts and stored preferences. The store
 * does its work on its own queues and answers through the main queue, so a check made before
 * draining could see a half-finished start.
 */
#include "log/window/LogWindowDriver.h"
#include "log/window/LogWindowHost.h"
#include "log/window/LogSettings.h"
#include "core/ModeAndBandTables.h"
#include "core/UserAlert.h"
#include "log/store/NullLogStoreHost.h"
#include "log/store/QSODataSource.h"
#include "platform/DispatchQueue.h"
#include "platform/Preferences.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Keeps the notes inside the test's temporary folder. SetUp fills in the folder before the store
// is given a pointer to this object.
class FakeApplication : public NullLogStoreHost
{
public:
    QString notePath() const override { return folder + QStringLiteral("/notes"); }
    QString folder;
};

// The log window: records every call, keeps the sort keys and status lines.
class FakeLogWindow : public LogWindowHost
{
public:
    QList<QSOSortDescriptor> logTableSortDescriptors() const override { return sortDescriptors; }
    void setLogTableSortDescriptors(const QList<QSOSortDescriptor> &descriptors) override { sortDescriptors = descriptors; }
    void reloadLogTable() override { calls << QStringLiteral("reload"); }
    void setLogStatusText(const QString &text) override { statusTexts << text; }
    void setUniqueCallsText(const QString &) override {}
    void showLogBusyIndicator(bool on) override { calls << (on ? QStringLiteral("busy on") : QStringLiteral("busy off")); }
    void cancelAnySearch() override { calls << QStringLiteral("cancelAnySearch"); }
    void noteRecentDocument(const QString &path) override { calls << QStringLiteral("recent ") + path; }
    void beep() override { calls << QStringLiteral("beep"); }
    void setFuzzyModeSwitch(bool on) override { calls << QStringLiteral("fuzzy %1").arg(on); }
    // Refuses just the one name, so a test can play a missing font without depending on the fonts
    // of the machine. Any other name counts as found.
    bool setLogTableFont(const QString &name, double) override { return name != QLatin1String("NoSuchFont"); }
    // The driver writes this pair back to the preferences after a refused font, so a stored size
    // of 12 becomes 14.
    Font setDefaultLogTableFont() override { return {QStringLiteral("Helvetica"), 14}; }
    void applyLogTableColumnPreferences() override {}
    void createDateRangeWindow() override { calls << QStringLiteral("createDateRangeWindow"); }
    void closeDateRangeWindow() override { calls << QStringLiteral("closeDateRangeWindow"); }
    QString chooseLogFileToOpen() override { return chosenFile; }
    // Notes the question first and then answers with the prepared row. A call without an entry
    // gives -1, which the driver must take as no row to select.
    qsizetype selectUnconfirmedCallInTable(const QString &call) override
    {
        calls << QStringLiteral("unconfirmed ") + call;
        return unconfirmedRows.value(call, -1);
    }
    void addRowToLogTableSelection(qsizetype row) override { calls << QStringLiteral("select %1").arg(row); }
    void setSearchCallCategory(int category) override { calls << QStringLiteral("category %1").arg(category); }
    void setExactCallSearch(bool exact) override { calls << QStringLiteral("exact %1").arg(exact); }
    void setCallSearchText(const QString &text) override { calls << QStringLiteral("search ") + text; }
    void setCallSearchPlaceholder(const QString &text) override { calls << QStringLiteral("placeholder ") + text; }
    void findCallInLog() override { calls << QStringLiteral("find"); }

    QList<QSOSortDescriptor> sortDescriptors;
    // Holds the calls in the order they came. Some tests compare the whole list, so recording one
    // more kind of call here changes what they expect. The unique calls text and the column
    // preferences are accepted without an entry.
    QStringList calls;
    QStringList statusTexts;
    QString chosenFile;
    QHash<QString, qsizetype> unconfirmedRows;
};

class LogWindowDriverTest : public ::testing::Test
{
protected:
    // The stored keys are removed before LogSettings is built, so a log path, font or switch left
    // by an earlier test cannot steer this one. The driver comes last because it takes references
    // to the other three objects.
    void SetUp() override
    {
        buildModeAndBandTables();
        folder = TestEnvironment::makeTempDir(QStringLiteral("logwindow"));
        logPath = folder + QStringLiteral("/Vellumar.sql");
        application.folder = folder;
        Preferences preferences;
        for (const char *key : {"qso_data_source_sql_db_path", "persist_qso_order", "fuzzy_mode_switch",
                                "log_font_name", "log_font_size"})
            preferences.remove(QString::fromLatin1(key));
        // The presenter is shared by the whole process and this one captures the fixture, so
        // TearDown has to replace it before the fixture is gone.
        UserAlertPresenter::setPresenter([this](const UserAlert &alert) {
            alerts << alert.message + QStringLiteral(" | ") + alert.informativeText;
        });
        settings = std::make_unique<LogSettings>();
        log = std::make_unique<QSODataSource>(&application);
        driver = std::make_unique<LogWindowDriver>(*log, window, *settings);
    }
    // Pending work is finished while the objects it uses still exist. The driver goes before the
    // log it refers to, and the main queue is drained once more for blocks posted meanwhile, with
    // the presenter still in place to take a late alert.
    void TearDown() override
    {
        drainAll();
        driver.reset();
        log.reset();
        DispatchQueue::main()->drain(TestWait::limit);
        UserAlertPresenter::setPresenter({});
    }

    // Work hops between queues: a store queue posts to the main queue, whose block may post to a
    // store queue that was already drained in this round. Four rounds cover a chain that returns
    // from the main queue to the store up to three times. A longer chain would need more rounds.
    void drainAll()
    {
        for (int round = 0; round < 4; ++round) {
            // TearDown resets the log, so the store's queues are reached only while there is one.
            if (log) {
                log->queues().openDB->drain(TestWait::limit);
                log->queues().updateDB->drain(TestWait::limit);
                log->queues().index->drain(TestWait::limit);
            }
            DispatchQueue::main()->drain(TestWait::limit);
        }
    }

    // What the next start opens, as stored.
    static QString rememberedLog() { return Preferences().stringValue(QStringLiteral("qso_data_source_sql_db_path")); }

    QString folder;
    QString logPath;
    QStringList alerts;
    FakeApplication application;
    FakeLogWindow window;
    std::unique_ptr<LogSettings> settings;
    std::unique_ptr<QSODataSource> log;
    // Declared after the log, window and settings it refers to, so it is also destroyed before
    // them.
    std::unique_ptr<LogWindowDriver> driver;
};

TEST_F(LogWindowDriverTest, FirstStartCreatesTheDefaultLogAndSetsTheWindowUp)
{
    // Must exist before the start, because the lines checked below are written while the start
    // runs.
    LogCapture debug;
    driver->startQSODataSource(false, folder);
    drainAll();

    const QString expected = QStringLiteral("0 Records read from v8 db: %1").arg(logPath);
    EXPECT_TRUE(debug.contains(QStringLiteral("startQSODataSource:create dbname:[%1]").arg(logPath)));
    EXPECT_TRUE(debug.contains(QStringLiteral("startQSODataSource:sort qsos by qso_start")));
    ASSERT_FALSE(window.statusTexts.isEmpty());
    // The first and last status lines are checked by position, since they are what the user sees
    // at the beginning and at the end. The line between them is only looked for, so further lines
    // may appear around it.
    EXPECT_EQ(window.statusTexts.first(), QStringLiteral("Creating %1").arg(logPath));
    EXPECT_TRUE(window.statusTexts.contains(QStringLiteral("Retrieving Data Base from %1").arg(logPath)));
    EXPECT_EQ(window.statusTexts.last(), expected);
    EXPECT_TRUE(log->dataBaseOpen());
    EXPECT_EQ(rememberedLog(), logPath);
    // Newest first, unless the user keeps the table's own order.
    EXPECT_EQ(window.sortDescriptors, QList<QSOSortDescriptor>{QSOSortDescriptor(QStringLiteral("qso_start"), false)});
    // Checks that each call was made at some time, not in which order.
    for (const QString &call : {QStringLiteral("fuzzy 1"), QStringLiteral("cancelAnySearch"),
                                QStringLiteral("createDateRangeWindow"), QStringLiteral("busy on"),
                                QStringLiteral("busy off"), QStringLiteral("reload"), QStringLiteral("recent ") + logPath})
        EXPECT_TRUE(window.calls.contains(call)) << qPrintable(call);
    // Creating the default log when none is remembered is a normal first start, so nothing is
    // told. The alert belongs to a remembered log that has gone.
    EXPECT_TRUE(alerts.isEmpty());
}

// Two preferences are tested in one start: the unknown font must be replaced in the store of
// preferences, and the kept order must leave the window without sort keys.
TEST_F(LogWindowDriverTest, StartWithKeptOrderAndUnknownFontRepairsThePreferences)
{
    Preferences preferences;
    preferences.setString(QStringLiteral("log_font_name"), QStringLiteral("NoSuchFont"));
    preferences.setInt(QStringLiteral("log_font_size"), 12);
    settings->persistQSOOrder.set(true);
    settings->fuzzyModes.set(false);
    LogCapture debug;
    driver->startQSODataSource(true, folder);
    drainAll();

    // The size was stored as the whole number 12 but is logged as a floating point value, hence
    // the six decimals.
    EXPECT_TRUE(debug.contains(QStringLiteral("startQSODataSource:font: NoSuchFont size: 12.000000 not found")));
    EXPECT_EQ(preferences.stringValue(QStringLiteral("log_font_name")), QStringLiteral("Helvetica"));
    EXPECT_EQ(preferences.intValue(QStringLiteral("log_font_size"), 0), 14);
    EXPECT_TRUE(debug.contains(QStringLiteral("startQSODataSource:persist_qso_order")));
    // With the order kept, the driver sets no key at all, and the store's sort therefore reports a
    // count of 0 instead of the usual qso_start key.
    EXPECT_TRUE(window.sortDescriptors.isEmpty());
    EXPECT_TRUE(debug.contains(QStringLiteral("safeSort:sortDescriptors.count:0")));
    // The switch has to reach both sides: the store, which searches with it, and the window, which
    // shows it.
    EXPECT_FALSE(log->useFuzzyModes());
    EXPECT_TRUE(window.calls.contains(QStringLiteral("fuzzy 0")));
    EXPECT_TRUE(log->dataBaseOpen());
}

TEST_F(LogWindowDriverTest, MissingRememberedLogFallsBackToTheDefaultAndIsForgotten)
{
    // This path is never created, so the start finds a remembered log without a file.
    const QString gone = folder + QStringLiteral("/Deleted.sql");
    settings->logPath.set(gone);
    driver->startQSODataSource(true, folder);
    drainAll();

    EXPECT_EQ(alerts, QStringList{QStringLiteral("Log File is Missing | %1 No longer exists. Open Default log %2")
                                      .arg(gone, logPath)});
    EXPECT_EQ(log->dbname(), logPath);
    // Opening a database can create its file, so this shows that the missing path was not opened
    // on the way to the default log.
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_EQ(rememberedLog(), logPath);
}

TEST_F(LogWindowDriverTest, OpeningFromTheMenuSwitchesLogsAndRemembersTheNewOne)
{
    // Opened through the store directly, which gives the menu command a log to switch away from.
    log->openDB(logPath);
    drainAll();
    ASSERT_TRUE(log->dataBaseOpen());
    // There is no file here yet, so choosing it also covers a log that has to be created.
    const QString other = folder + QStringLiteral("/Other.sql");

    window.chosenFile.clear(); // cancelled: the log stays
    driver->openDBFile();
    drainAll();
    EXPECT_EQ(log->dbname(), logPath);

    window.chosenFile = other;
    driver->openDBFile();
    drainAll();
    EXPECT_EQ(log->dbname(), other);
    EXPECT_TRUE(log->dataBaseOpen());
    EXPECT_EQ(rememberedLog(), other);
    EXPECT_TRUE(window.calls.contains(QStringLiteral("recent ") + other));

    // A log kept busy opens nothing else and stays the remembered one.
    const LogBusyToken job = log->lockDatabase();
    ASSERT_TRUE(job);
    // The refused opening gives up after 50 ms, well within the time the test spends on draining.
    log->setLockDeadline(std::chrono::milliseconds(50));
    // Asks for the first log while the second is open, so an opening that went through in spite of
    // the job would show in both dbname and the remembered path.
    log->openDB(logPath);
    drainAll();
    EXPECT_EQ(window.statusTexts.last(), QStringLiteral("Database is busy"));
    EXPECT_EQ(log->dbname(), other);
    EXPECT_EQ(rememberedLog(), other);
    // Hands the token back so that TearDown does not destroy a log that is still marked busy.
    log->unlockDatabase(job);
}

TEST_F(LogWindowDriverTest, TheStoreKeepsTheTableOrderAndTheEndClosesTheDateRangeWindow)
{
    log->openDB(logPath);
    drainAll();
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    // The three orders all differ: B,A,C as added, A,B,C by call and C,B,A with the newest first.
    // A sort that did nothing cannot pass for either of the expected ones.
    for (const auto &[call, hours] : {std::pair{"B", 2}, std::pair{"A", 1}, std::pair{"C", 3}}) {
        QSOObject qso;
        qso.setCall(QLatin1String(call));
        qso.setQso_start(start.addSecs(hours * 3600));
        qso.setQso_done(start.addSecs(hours * 3600 + 60));
        ASSERT_TRUE(log->addRecord(makeQSORecord(std::move(qso)), false));
    }
    const auto calls = [this] {
        QStringList list;
        for (const QSORecord &qso : log->getFullLogArrayPointer())
            list << qso->call();
        return list.join(QLatin1Char(','));
    };
    // The keys go in through the driver and are not passed to safeSort, so the result shows that
    // the store asks for the table's keys when it sorts.
    driver->setLogTableSortDescriptors({QSOSortDescriptor(QStringLiteral("call"), true)});
    log->safeSort(false);
    EXPECT_EQ(calls(), QStringLiteral("A,B,C"));

    window.calls.clear();
    driver->sortLogByTime();
    EXPECT_EQ(window.sortDescriptors, QList<QSOSortDescriptor>{QSOSortDescriptor(QStringLiteral("qso_start"), false)});
    // The whole list is compared: sorting by time must cause exactly one reload and no other
    // recorded call.
    EXPECT_EQ(window.calls, QStringList{QStringLiteral("reload")});
    log->safeSort(false);
    EXPECT_EQ(calls(), QStringLiteral("C,B,A"));

    // The window is closed as a consequence of the store's shutdown, not by a direct call to the
    // driver.
    log->shutDown();
    drainAll();
    EXPECT_TRUE(window.calls.contains(QStringLiteral("closeDateRangeWindow")));
}

TEST_F(LogWindowDriverTest, LogMenuSelectionsAndSearches)
{
    // An empty list of calls beeps and does not touch the table.
    driver->selectConfirmedCallsInLog({});
    EXPECT_EQ(window.calls, QStringList{QStringLiteral("beep")});

    window.calls.clear();
    // W1AW has row 4 and K1ABC has none, so only the first question is followed by a selection.
    window.unconfirmedRows.insert(QStringLiteral("W1AW"), 4);
    driver->selectConfirmedCallsInLog({QStringLiteral("W1AW")});
    driver->markConfirmedCallSelected(QStringLiteral("K1ABC"));
    EXPECT_EQ(window.calls,
              (QStringList{QStringLiteral("unconfirmed W1AW"), QStringLiteral("select 4"), QStringLiteral("unconfirmed K1ABC")}));

    window.calls.clear();
    // The order matters because the search reads the fields: everything is set before "find". The
    // profile also turns the exact search off again, which the contact search before it had turned
    // on.
    driver->showPreviousContacts(QStringLiteral("W1AW"));
    driver->dxccProfile(291);
    EXPECT_EQ(window.calls,
              (QStringList{QStringLiteral("category 1"), QStringLiteral("exact 1"), QStringLiteral("search W1AW"),
                           QStringLiteral("placeholder Call Sign"), QStringLiteral("find"), QStringLiteral("exact 0"),
                           QStringLiteral("category 5"), QStringLiteral("search 291"), QStringLiteral("find")}));
}

} // namespace
