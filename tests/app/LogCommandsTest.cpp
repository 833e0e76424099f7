#include "app/AppController.h"
#include "app/DetachedWindows.h"
#include "app/MainTabs.h"
#include "app/AppLogCommands.h"
#include "app/AppSettings.h"
#include "log/commands/LogFileCommands.h"
#include "log/commands/LogMenuController.h"
#include "log/window/LogSearchFields.h"
#include "log/window/LogTableModel.h"
#include "log/window/LogTablePanel.h"
#include "app/MainWindow.h"
#include "app/PrefsWindowController.h"
#include "log/commands/UpgradeWarning.h"
#include "app/ViewSettings.h"
#include "log/store/QSODataSource.h"
#include "log/store/QSODatabase.h"
#include "platform/DispatchQueue.h"
#include "platform/Preferences.h"
#include "tests/support/AppTestSupport.h"
#include "tests/log/store/OldLogFiles.h"
#include "tests/log/store/SqliteCli.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTabWidget>
#include <QUndoStack>
#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

// The panels as a user would answer them; an empty answer is Cancel.
struct ScriptedPanels : LogFilePanels
{
    QString openAnswer;
    QString newAnswer;
    MergeChoice mergeAnswer;
    bool confirmAnswer = true;
    QString lastNewMessage;
    QString lastSuggestedName;
    bool lastMergeBox = false;

    QString chooseLogFileToOpen(const QString &) override { return openAnswer; }
    QString chooseNewLogFile(const QString &, const QString &suggestedName, const QString &message) override
    {
        lastSuggestedName = suggestedName;
        lastNewMessage = message;
        return newAnswer;
    }
    MergeChoice chooseLogFileToMerge(const QString &, bool selectDupes) override
    {
        lastMergeBox = selectDupes;
        return mergeAnswer;
    }
    bool confirmDeletion(qsizetype) override { return confirmAnswer; }
};

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

QString rowCount(const QString &path)
{
    return SqliteCli::run(path, QStringLiteral("SELECT count(*) FROM qso_table_v008;"));
}

QSORecord contact(const QString &call, qint64 startSecs)
{
    QSOObject qso;
    qso.setCall(call);
    qso.setQso_start(QDateTime::fromSecsSinceEpoch(1700000000 + startSecs, Qt::UTC));
    qso.setQso_done(QDateTime::fromSecsSinceEpoch(1700000000 + startSecs + 60, Qt::UTC));
    qso.setRx_frequency(14.025);
    qso.setMode(QStringLiteral("CW"));
    qso.setBand_rx(QStringLiteral("20M"));
    return makeQSORecord(std::move(qso));
}

struct LogCommandsTest : ::testing::Test
{
    StandardErrorGuard keepStandardError;
    std::unique_ptr<AppController> controller;
    std::unique_ptr<RecordingAlertPresenter> recorder;
    ScriptedPanels *panels = nullptr;
    QString folder;
    int asked = 0;
    int quits = 0;
    QStringList openedUrls;

    void SetUp() override
    {
        clearPreferenceStore();
        controller = std::make_unique<AppController>();
        controller->setTerminateHandler([](int) {});
        controller->setMachineDiagnosticsEnabled(false);
        ASSERT_TRUE(controller->start());
        // After the start, which installs the program's message boxes.
        recorder = std::make_unique<RecordingAlertPresenter>(0);
        folder = TestEnvironment::makeTempDir(QStringLiteral("log_commands"));
        auto scripted = std::make_unique<ScriptedPanels>();
        panels = scripted.get();
        commands().setPanels(std::move(scripted));
    }

    void TearDown() override
    {
        recorder.reset();
        controller.reset();
        clearPreferenceStore();
    }

    AppLogCommands &commands() const { return *controller->logCommands(); }
    LogMenuController &menu() const { return commands().menu(); }
    QSODataSource &log() const { return *controller->qsoDataSource(); }

    // The upgrade warning answered with the given button (0 OK, 1 Quit).
    void answerUpgradeWarning(int button)
    {
        commands().upgradeWarning() = UpgradeWarning(
            controller->settings().log.upgradeWarningAccepted,
            [this] {
                return controller->settings().updates.makerSiteUrl(QLatin1String(UpgradeWarning::helpPagePath));
            },
            [this, button](const UserAlert &) {
                ++asked;
                return button;
            },
            [this](const QString &address) { openedUrls.append(address); }, [this] { ++quits; });
    }

    void drain()
    {
        for (int round = 0; round < 3; ++round) {
            log().queues().openDB->drain();
            // An open's write-back of upgraded contacts holds the log busy.
            log().queues().updateDB->drain();
            log().queues().deleteQSOs->drain();
            log().queues().merge->drain();
            log().queues().index->drain();
            DispatchQueue::main()->drain();
        }
    }

    // Waits on the main queue for a delayed step (the duplicate selection
    // after a merge runs 0.5 s later).
    bool drainUntil(const std::function<bool()> &done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            drain();
            if (done())
                return true;
            DispatchQueue::main()->drain(std::chrono::milliseconds(20));
        }
        return false;
    }

    // File > New through its panel, then three contacts logged into it.
    QString newLogWithContacts(const QStringList &calls)
    {
        const QString path = folder + QStringLiteral("/Field day.sql");
        panels->newAnswer = path;
        menu().newAction()->trigger();
        drain();
        EXPECT_TRUE(log().dataBaseOpen());
        EXPECT_EQ(log().dbname(), path);
        for (qsizetype index = 0; index < calls.size(); ++index)
            EXPECT_TRUE(log().addRecord(contact(calls.at(index), index * 600), true));
        drain();
        commands().table()->reloadLogTable();
        return path;
    }

    QList<qsizetype> rowsOf(const QStringList &calls) const
    {
        QList<qsizetype> rows;
        const QSOList shown = log().getQualifiedLogArrayPointer();
        for (qsizetype row = 0; row < shown.size(); ++row)
            if (calls.contains(shown.at(row)->call()))
                rows.append(row);
        return rows;
    }

    QStringList alertMessages() const
    {
        QStringList messages;
        for (const UserAlert &alert : recorder->alerts())
            messages.append(alert.message);
        return messages;
    }
};



TEST_F(LogCommandsTest, MenusOfferTheLogCommands)
{
    MainWindow *window = controller->mainWindow();
    QStringList file;
    for (QAction *action : window->fileMenu()->actions())
        file.append(action->text());
    EXPECT_TRUE(file.contains(QStringLiteral("New Log File...")));
    EXPECT_TRUE(file.contains(QStringLiteral("New Log File with Selected QSOs...")));
    EXPECT_TRUE(file.contains(QStringLiteral("Open Log File...")));
    EXPECT_TRUE(file.contains(QStringLiteral("Open Recent")));
    EXPECT_TRUE(file.contains(QStringLiteral("Merge Log File...")));
    QStringList edit;
    for (QAction *action : window->editMenu()->actions())
        edit.append(action->text());
    EXPECT_TRUE(edit.contains(QStringLiteral("Delete Selected QSOs...")));
    EXPECT_TRUE(edit.contains(QStringLiteral("Select Duplicate QSOs")));
    // The Logbook table is the log page's panel.
    EXPECT_TRUE(window->mainTabView()->widget(0)->isAncestorOf(commands().table()));
}

// New log, delete two, undo brings both rows back into the file, redo takes
// them out again; each step is a step of the Edit menu's one undo stack.
TEST_F(LogCommandsTest, DeleteThenUndoAndRedoThroughTheEditMenu)
{
    const QString path = newLogWithContacts({QStringLiteral("K1ABC"), QStringLiteral("W2XYZ"), QStringLiteral("N3Q")});
    // "Vellumar", or "Vellumar <n>" when the log folder holds that name.
    EXPECT_TRUE(panels->lastSuggestedName.startsWith(QStringLiteral("Vellumar")));
    EXPECT_FALSE(panels->lastSuggestedName.contains(QStringLiteral("partial")));
    EXPECT_EQ(panels->lastNewMessage, QStringLiteral("Create New Log File"));
    ASSERT_EQ(rowCount(path), QStringLiteral("3"));

    commands().table()->selectRows(rowsOf({QStringLiteral("K1ABC"), QStringLiteral("N3Q")}));
    ASSERT_TRUE(menu().deleteAction()->isEnabled());
    menu().deleteAction()->trigger();
    drain();
    EXPECT_EQ(rowCount(path), QStringLiteral("1"));
    EXPECT_TRUE(log().qsosWereDeleted());

    QUndoStack *stack = controller->undoManager();
    EXPECT_EQ(stack->count(), 2);
    QAction *undo = controller->mainWindow()->undoAction();
    QAction *redo = controller->mainWindow()->redoAction();
    ASSERT_TRUE(undo->isEnabled());
    EXPECT_TRUE(undo->text().startsWith(QStringLiteral("Undo Delete ")));
    undo->trigger();
    undo->trigger();
    drain();
    EXPECT_EQ(rowCount(path), QStringLiteral("3"));
    EXPECT_EQ(SqliteCli::run(path, QStringLiteral("SELECT call FROM qso_table_v008 ORDER BY call;")),
              QStringLiteral("'K1ABC'\n'N3Q'\n'W2XYZ'"));
    EXPECT_FALSE(undo->isEnabled());
    ASSERT_TRUE(redo->isEnabled());

    redo->trigger();
    redo->trigger();
    drain();
    EXPECT_EQ(rowCount(path), QStringLiteral("1"));
    EXPECT_EQ(stack->count(), 2);
    EXPECT_EQ(log().getFullLogArrayPointer().size(), 1);
}

// A typed cell of the Logbook table is written and named on the Edit menu,
// whose Undo takes it back; the search fields narrow the table; Find puts
// the focus into the call field.
TEST_F(LogCommandsTest, TypedCellUndoThroughTheEditMenuAndTheSearchFields)
{
    const QString path = newLogWithContacts({QStringLiteral("K1ABC"), QStringLiteral("W2XYZ"), QStringLiteral("N3Q")});
    LogTablePanel *table = commands().table();
    const int row = int(rowsOf({QStringLiteral("K1ABC")}).value(0, -1));
    ASSERT_GE(row, 0);
    const int column = int(LogTableModel::columnIdentifiers().indexOf(QStringLiteral("comments")));
    const QModelIndex cell = table->model()->index(row, column);
    ASSERT_TRUE(table->model()->flags(cell) & Qt::ItemIsEditable);
    EXPECT_FALSE(table->model()->flags(table->model()->index(
                     row, int(LogTableModel::columnIdentifiers().indexOf(QStringLiteral("qsl_image"))))) & Qt::ItemIsEditable);
    ASSERT_TRUE(table->model()->setData(cell, QStringLiteral("good signal"), Qt::EditRole));
    QAction *undo = controller->mainWindow()->undoAction();
    ASSERT_TRUE(TestWait::until([undo] { return undo->isEnabled(); }));
    EXPECT_EQ(undo->text(), QStringLiteral("Undo K1ABC Comments"));
    EXPECT_EQ(SqliteCli::run(path, QStringLiteral("SELECT comments FROM qso_table_v008 WHERE call = 'K1ABC';")),
              QStringLiteral("'good signal'"));
    undo->trigger();
    EXPECT_EQ(SqliteCli::run(path, QStringLiteral("SELECT comments FROM qso_table_v008 WHERE call = 'K1ABC';")),
              QStringLiteral("''"));
    EXPECT_TRUE(controller->mainWindow()->redoAction()->isEnabled());

    QLineEdit *call = table->searchFields()->callSearchField();
    call->setText(QStringLiteral("w2"));
    emit call->returnPressed();
    EXPECT_EQ(table->model()->rowCount(), 1);
    EXPECT_TRUE(table->logStatusText().startsWith(QStringLiteral("1 of 3 QSOs (1 call) in ")));
    controller->findCallInLog();
    EXPECT_EQ(table->model()->rowCount(), 1);
    controller->cancelSearchAndDeselect();
    EXPECT_EQ(table->model()->rowCount(), 3);
    EXPECT_TRUE(call->text().isEmpty());

    QAction *find = nullptr;
    for (QAction *action : controller->mainWindow()->editMenu()->actions())
        if (action->objectName() == QLatin1String("findMenuItem"))
            find = action;
    ASSERT_TRUE(find);
    // Find goes to the panel on screen: on the map page nothing takes it.
    controller->mainWindow()->mainTabView()->setCurrentIndex(1);
    find->trigger();
    EXPECT_EQ(controller->mainWindow()->mainTabView()->currentIndex(), 1);
    controller->mainWindow()->mainTabView()->setCurrentIndex(0);
    find->trigger();
    EXPECT_EQ(controller->mainWindow()->mainTabView()->currentIndex(), 0);
}

// The new log with the selected contacts copies exactly those.
TEST_F(LogCommandsTest, PartialLogHoldsTheSelectedContacts)
{
    newLogWithContacts({QStringLiteral("K1ABC"), QStringLiteral("W2XYZ"), QStringLiteral("N3Q")});
    commands().table()->selectRows(rowsOf({QStringLiteral("W2XYZ"), QStringLiteral("N3Q")}));
    const QString partial = folder + QStringLiteral("/Vellumar partial.sql");
    panels->newAnswer = partial;
    menu().newWithSelectedAction()->trigger();
    EXPECT_TRUE(panels->lastSuggestedName.startsWith(QStringLiteral("Vellumar partial")));
    EXPECT_EQ(panels->lastNewMessage, QStringLiteral("Create New Log File and Copy 2 selected QSOs"));
    ASSERT_TRUE(drainUntil([&] { return rowCount(partial) == QStringLiteral("2"); }));
    EXPECT_EQ(log().dbname(), partial);
    EXPECT_EQ(SqliteCli::run(partial, QStringLiteral("SELECT call FROM qso_table_v008 ORDER BY call;")),
              QStringLiteral("'N3Q'\n'W2XYZ'"));
}

// Merging with the box on: the merged contacts are in, the second copies
// selected, the other file unchanged and the box's state kept.
TEST_F(LogCommandsTest, MergeWithSelectDuplicatesLeavesTheOtherFileAlone)
{
    const QString path = newLogWithContacts({QStringLiteral("K1ABC")});
    const QString other = folder + QStringLiteral("/other.sql");
    OldLogFiles::make(other, 8, 4);
    const QByteArray otherHash = fileHash(other);

    panels->mergeAnswer = {other, false};
    menu().mergeAction()->trigger();
    ASSERT_TRUE(drainUntil([&] { return rowCount(path) == QStringLiteral("5"); }));

    panels->mergeAnswer = {other, true};
    menu().mergeAction()->trigger();
    EXPECT_FALSE(panels->lastMergeBox);
    ASSERT_TRUE(drainUntil([&] { return commands().table()->selectedRows().size() == 4; }));
    EXPECT_EQ(rowCount(path), QStringLiteral("9"));
    EXPECT_EQ(fileHash(other), otherHash);
    EXPECT_TRUE(Preferences().boolValue(QStringLiteral("log_merge_select_dupes"), false));

    panels->mergeAnswer = {};
    menu().mergeAction()->trigger();
    EXPECT_TRUE(panels->lastMergeBox);
}

// Cancelled panels, a file that is not there, a foreign file and the open
// log itself as the merge source or the new log's name: a clear message at
// most, and the open log as it was.
TEST_F(LogCommandsTest, BadChoicesLeaveTheOpenLogAsItWas)
{
    const QString path = newLogWithContacts({QStringLiteral("K1ABC"), QStringLiteral("W2XYZ")});
    const QString foreign = folder + QStringLiteral("/notes.sql");
    {
        QFile file(foreign);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("73 de K1ABC, this is no log\n");
    }
    const QByteArray foreignHash = fileHash(foreign);
    struct Case
    {
        const char *name;
        std::function<void()> act;
        QString alert; // empty: none
    };
    const Case cases[] = {
        {"cancelled open", [&] { panels->openAnswer.clear(); menu().openAction()->trigger(); }, {}},
        {"cancelled new", [&] { panels->newAnswer.clear(); menu().newAction()->trigger(); }, {}},
        {"cancelled merge", [&] { panels->mergeAnswer = {}; menu().mergeAction()->trigger(); }, {}},
        {"declined delete",
         [&] {
             commands().table()->selectRows({0});
             panels->confirmAnswer = false;
             menu().deleteAction()->trigger();
         },
         {}},
        {"missing file", [&] { panels->openAnswer = folder + QStringLiteral("/gone.sql"); menu().openAction()->trigger(); },
         QStringLiteral("Error Opening Log")},
        {"foreign file", [&] { panels->openAnswer = foreign; menu().openAction()->trigger(); },
         QStringLiteral("Error Opening Log")},
        {"foreign merge", [&] { panels->mergeAnswer = {foreign, false}; menu().mergeAction()->trigger(); },
         QStringLiteral("Error Opening Data Base")},
        {"merge of itself", [&] { panels->mergeAnswer = {path, true}; menu().mergeAction()->trigger(); },
         QStringLiteral("Cannot Merge Log File")},
        {"new over the open log", [&] { panels->newAnswer = path; menu().newAction()->trigger(); },
         QStringLiteral("Cannot Create Log File")},
        {"partial over the open log", [&] { panels->newAnswer = path; menu().newWithSelectedAction()->trigger(); },
         QStringLiteral("Cannot Create Log File")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype alertsBefore = recorder->alerts().size();
        c.act();
        drain();
        const QStringList shown = alertMessages().mid(alertsBefore);
        if (c.alert.isEmpty())
            EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('|')).toStdString();
        else
            EXPECT_EQ(shown, QStringList{c.alert});
        EXPECT_TRUE(log().dataBaseOpen());
        EXPECT_EQ(log().dbname(), path);
        EXPECT_EQ(log().getFullLogArrayPointer().size(), 2);
        EXPECT_EQ(rowCount(path), QStringLiteral("2"));
    }
    EXPECT_EQ(fileHash(foreign), foreignHash);
}

// Quit in the warning leaves a version-5 log byte for byte as it was, with
// no backup, opens the help page and quits; OK upgrades it behind its
// backups and is never asked again.
TEST_F(LogCommandsTest, UpgradeWarningBeforeAnOlderLogIsOpened)
{
    newLogWithContacts({QStringLiteral("K1ABC")});
    const QString oldFolder = TestEnvironment::makeTempDir(QStringLiteral("old_logs"));
    const QString old = oldFolder + QStringLiteral("/Vellumar.sql");
    OldLogFiles::make(old, 5, 3);
    const QByteArray oldHash = fileHash(old);

    answerUpgradeWarning(1);
    panels->openAnswer = old;
    LogCapture debug;
    menu().openAction()->trigger();
    drain();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(quits, 1);
    ASSERT_EQ(openedUrls.size(), 1);
    EXPECT_TRUE(openedUrls.first().endsWith(QStringLiteral("Vellumar%20Help/vlmrfc_db_revisioning.html")));
    EXPECT_TRUE(debug.contains(QStringLiteral("upgradeWarning:User rejected upgrade warning")));
    EXPECT_EQ(fileHash(old), oldHash);
    EXPECT_EQ(QDir(oldFolder).entryList(QDir::Files), QStringList{QStringLiteral("Vellumar.sql")});
    EXPECT_FALSE(Preferences().contains(QStringLiteral("db_conversion_warning_accepted_004")));

    answerUpgradeWarning(0);
    menu().openAction()->trigger();
    drain();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(Preferences().boolValue(QStringLiteral("db_conversion_warning_accepted_004"), false));
    EXPECT_TRUE(debug.contains(QStringLiteral("upgradeWarning:User accepted v8 db upgrade warning")));
    ASSERT_TRUE(log().dataBaseOpen());
    EXPECT_EQ(log().dbname(), old);
    EXPECT_EQ(log().db_version(), 8);
    EXPECT_EQ(log().getFullLogArrayPointer().size(), 3);
    EXPECT_EQ(QDir(oldFolder).entryList({QStringLiteral("*backup*")}, QDir::Files).size(), 3);

    const QString another = oldFolder + QStringLiteral("/another.sql");
    OldLogFiles::make(another, 5, 1);
    panels->openAnswer = another;
    menu().openAction()->trigger();
    drain();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(debug.contains(QStringLiteral("upgradeWarning:User previously accepted v8 db upgrade warning")));
    EXPECT_EQ(log().dbname(), another);
}

// At launch the warning guards the log the start will open: only an older
// log asks, and Quit stops the start before the controllers.
TEST_F(LogCommandsTest, UpgradeWarningAtLaunchGuardsTheStartLog)
{
    answerUpgradeWarning(1);
    commands().upgradeWarningAtLaunch();
    EXPECT_EQ(asked, 0);

    const QString old = folder + QStringLiteral("/old.sql");
    OldLogFiles::make(old, 5, 2);
    const QByteArray oldHash = fileHash(old);
    controller->settings().log.logPath.set(old);
    commands().upgradeWarningAtLaunch();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(fileHash(old), oldHash);
}

TEST_F(LogCommandsTest, SuggestedNamesAvoidExistingFiles)
{
    EXPECT_EQ(LogMenuController::suggestedFileName(QStringLiteral("Vellumar"), folder, QStringLiteral("sql")),
              QStringLiteral("Vellumar"));
    for (const QString &taken : {QStringLiteral("Vellumar.sql"), QStringLiteral("Vellumar 1.sql")}) {
        QFile file(folder + QLatin1Char('/') + taken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(LogMenuController::suggestedFileName(QStringLiteral("Vellumar"), folder, QStringLiteral("sql")),
              QStringLiteral("Vellumar 2"));
}

// The Log menu's compression: an archive beside the log under the first free
// name, made while the log stays open, that gzip unpacks into a sound log
// holding the logged contacts; the archive is shown, not opened.
TEST_F(LogCommandsTest, CompressLogMakesAGzipArchiveBesideTheOpenLog)
{
    const QString path = newLogWithContacts({QStringLiteral("K1ABC"), QStringLiteral("DL1XYZ")});
    QFile existing(path + QStringLiteral(".zip"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("older archive");
    existing.close();
    LogFileCommands &files = commands().files();
    QStringList shown;
    files.showFile = [&shown](const QString &file) {
        shown.append(file);
        return true;
    };
    QStringList compressed;
    QObject::connect(&files, &LogFileCommands::logCompressed, [&compressed](const QString &archive, const QString &) {
        compressed.append(archive);
    });
    QAction *action = controller->mainWindow()->logMenu()->findChild<QAction *>(QStringLiteral("compressLog"));
    ASSERT_NE(action, nullptr);
    action->trigger();
    ASSERT_TRUE(drainUntil([&] { return compressed.count() == 1; }));
    const QString archive = path + QStringLiteral(" 2.zip");
    EXPECT_EQ(compressed.at(0), archive);
    EXPECT_EQ(shown, QStringList{archive});
    EXPECT_TRUE(log().dataBaseOpen());

    const QString unpacked = folder + QStringLiteral("/unpacked.sql");
    QProcess gzip;
    gzip.setStandardInputFile(archive);
    gzip.setStandardOutputFile(unpacked);
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc")});
    ASSERT_TRUE(gzip.waitForFinished(60000));
    EXPECT_EQ(gzip.exitCode(), 0);
    EXPECT_EQ(SqliteCli::integrityCheck(unpacked).trimmed(), QStringLiteral("'ok'"));
    EXPECT_EQ(rowCount(unpacked).trimmed(), QStringLiteral("2"));
}

// The log check writes its report into the log folder from a snapshot and
// opens it; with the log busy it only tells the operator.
TEST_F(LogCommandsTest, LogCheckWritesTheReportOrSaysTheLogIsBusy)
{
    newLogWithContacts({QStringLiteral("K1ABC"), QStringLiteral("DL1XYZ")});
    LogFileCommands &files = commands().files();
    QStringList opened;
    files.openReport = [&opened](const QString &file) {
        opened.append(file);
        return true;
    };
    QStringList notices;
    controller->setNotificationHandler(
        [&notices](const QString &title, const QString &text, const QString &) { notices.append(title + QLatin1Char('/') + text); });
    QStringList written;
    QObject::connect(&files, &LogFileCommands::logCheckWritten, [&written](const QString &path) { written.append(path); });
    controller->mainWindow()->logMenu()->findChild<QAction *>(QStringLiteral("logCheck"))->trigger();
    ASSERT_TRUE(drainUntil([&] { return written.count() == 1; }));
    const QString report = QDir(controller->paths().logPath).filePath(QStringLiteral("log check report.txt"));
    EXPECT_EQ(opened, QStringList{report});
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("Log Check 2 QSOs on "))) << text.left(80).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nGrid Check:\n")));

    LogCapture debug;
    const LogBusyToken busy = log().lockDatabase();
    ASSERT_TRUE(busy.isValid());
    files.logCheck();
    log().unlockDatabase(busy);
    DispatchQueue::main()->drain();
    EXPECT_TRUE(debug.contains(QStringLiteral("logCheck: db closed or busy")));
    EXPECT_EQ(notices, QStringList{QStringLiteral("Log Check/db closed or busy")});
    EXPECT_EQ(written.count(), 1);
}

// Select Duplicate QSOs brings the log page forward (not while the log stands
// in its own window), says so in the status line, puts the log in time order
// (the second K1ABC was logged after W2XYZ) and runs on the entry panel's
// duplicate queue, so a merge under way does not hold it up.
TEST_F(LogCommandsTest, SelectDuplicatesShowsTheLogPageAndRunsBesideAMerge)
{
    newLogWithContacts({QStringLiteral("K1ABC"), QStringLiteral("W2XYZ")});
    ASSERT_TRUE(log().addRecord(contact(QStringLiteral("K1ABC"), 10), true));
    drain();
    controller->setMainTab(MainTabs::LabelsPage);

    // The store's merge queue stays taken until the selection has been made.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    log().queues().merge->async([released] { released.wait(); });
    menu().selectDuplicatesAction()->trigger();
    EXPECT_EQ(controller->getMainTabIndex(), MainTabs::LogPage);
    EXPECT_EQ(commands().table()->logStatusText(), QStringLiteral("Checking Log for Duplicate QSOs..."));
    const bool selected = TestWait::until([&] {
        DispatchQueue::main()->drain(std::chrono::milliseconds(20));
        return commands().table()->selectedRows().size() == 1;
    });
    release.set_value();
    ASSERT_TRUE(selected) << commands().table()->logStatusText().toStdString();
    EXPECT_EQ(commands().table()->logStatusText(), QStringLiteral("3 Records Checked, 1 Duplicate was Selected."));

    // A detached log keeps the main window's page.
    controller->detachedWindows().enterDetachedLogMode();
    ASSERT_TRUE(controller->detachedLogActive());
    controller->setMainTab(MainTabs::LabelsPage);
    menu().selectDuplicatesAction()->trigger();
    EXPECT_EQ(controller->getMainTabIndex(), MainTabs::LabelsPage);
    EXPECT_TRUE(drainUntil([&] {
        return commands().table()->logStatusText() == QStringLiteral("3 Records Checked, 1 Duplicate was Selected.");
    }));
    controller->detachedWindows().detachedWindow(DetachedWindows::LogPanel)->close();
}

// The tool bar's search field, the log queries and the Bearing item of the
// Windows menu, once enabled, reach the log window and the settings.
TEST_F(LogCommandsTest, ToolbarSearchAndLogQueriesShowTheLog)
{
    newLogWithContacts({QStringLiteral("K1ABC"), QStringLiteral("W2XYZ"), QStringLiteral("N3Q")});
    LogTablePanel *table = commands().table();
    QLineEdit *toolbarSearch = controller->mainWindow()->findChild<QLineEdit *>(QStringLiteral("toolBarSearchField"));
    ASSERT_TRUE(toolbarSearch);
    controller->mainWindow()->mainTabView()->setCurrentIndex(1);
    toolbarSearch->setText(QStringLiteral("w2"));
    emit toolbarSearch->returnPressed();
    EXPECT_EQ(controller->mainWindow()->mainTabView()->currentIndex(), 0);
    EXPECT_EQ(table->searchFields()->callSearchField()->text(), QStringLiteral("w2"));
    EXPECT_EQ(table->model()->rowCount(), 1);

    controller->mainWindow()->mainTabView()->setCurrentIndex(2);
    controller->callProfile(QStringLiteral("N3Q"));
    EXPECT_EQ(controller->mainWindow()->mainTabView()->currentIndex(), 0);
    EXPECT_EQ(table->model()->rowCount(), 1);
    const int callColumn = int(LogTableModel::columnIdentifiers().indexOf(QStringLiteral("call")));
    EXPECT_EQ(table->model()->data(table->model()->index(0, callColumn), Qt::DisplayRole).toString(),
              QStringLiteral("N3Q"));

    QAction *bearing = nullptr;
    for (QAction *action : controller->mainWindow()->windowsMenu()->actions())
        if (action->objectName() == QLatin1String("bearingPanelMenuItem"))
            bearing = action;
    ASSERT_TRUE(bearing);
    EXPECT_EQ(bearing->text(), QStringLiteral("Bearing"));
    EXPECT_TRUE(bearing->isEnabled());
    controller->settings().views.bearingPanelVisible.set(false);
    bearing->trigger();
    EXPECT_TRUE(controller->settings().views.bearingPanelVisible.value());
    QWidget *panel = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("bearingPanel"))
            panel = window;
    ASSERT_TRUE(panel) << "Window > Bearing opens the rotor's bearing panel";
    EXPECT_TRUE(panel->isVisible());
    panel->close();
    EXPECT_FALSE(controller->settings().views.bearingPanelVisible.value()) << "closed, it stays closed at the next start";
}

} // namespace
