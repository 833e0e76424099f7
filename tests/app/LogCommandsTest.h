/*
 * Runs a real AppController for each test and replaces what would need a person: file panels
 * answer from fields, alerts are recorded, and the terminate handler does nothing. A test sets an
 * answer, triggers a menu item, lets the queues run out with drain() or drainUntil(), and then
 * compares the store with the file on disk. The controller is the shared state behind commands(),
 * menu() and log(), so these work only between SetUp and TearDown.
 */
#pragma once

// A started delegate whose log file panels are answered by a script: the
// ground of the tests that drive the log commands through the File and Edit
// menus, the log table and the log's search fields. Shared by the test files
// of the suite, as gtest wants one fixture type per suite.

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

struct LogCommandsTest : ::testing::Test
{
    // The panels as a user would answer them; an empty answer is Cancel.
    struct ScriptedPanels : LogFilePanels
    {
        // Answers stay until a test changes them, so triggering the same item again gets the same
        // file.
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
        // Records the box state the command offers apart from the state answered, so a test can
        // see what was remembered from the merge before.
        MergeChoice chooseLogFileToMerge(const QString &, bool selectDupes) override
        {
            lastMergeBox = selectDupes;
            return mergeAnswer;
        }
        bool confirmDeletion(qsizetype) override { return confirmAnswer; }
    };

    static QByteArray fileHash(const QString &path)
    {
        QFile file(path);
        // The empty result differs from the 32 bytes of a SHA-256 hash, so a file that has
        // vanished shows up as changed.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }

    // Counts in the file, not in the store's list, and gives text: three contacts come back as
    // "3".
    static QString rowCount(const QString &path)
    {
        return SqliteCli::run(path, QStringLiteral("SELECT count(*) FROM qso_table_v008;"));
    }

    // startSecs is an offset from one fixed moment, and the contact lasts 60 seconds. Frequency,
    // mode and band are the same each time, so two contacts with one call differ in time alone.
    static QSORecord contact(const QString &call, qint64 startSecs)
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

    StandardErrorGuard keepStandardError;
    std::unique_ptr<AppController> controller;
    std::unique_ptr<RecordingAlertPresenter> recorder;
    // Not owned here: SetUp moves the object to the log commands, so the pointer must not be used
    // once the controller is gone.
    ScriptedPanels *panels = nullptr;
    QString folder;
    // These totals run on when answerUpgradeWarning() is called again within a test.
    int asked = 0;
    int quits = 0;
    QStringList openedUrls;

    void SetUp() override
    {
        // Cleared before the controller is built, so settings left by an earlier test do not reach
        // it.
        clearPreferenceStore();
        controller = std::make_unique<AppController>();
        controller->setTerminateHandler([](int) {});
        controller->setMachineDiagnosticsEnabled(false);
        // A failed start ends SetUp here; gtest then skips the test body but still runs TearDown.
        ASSERT_TRUE(controller->start());
        // After the start, which installs the program's message boxes.
        recorder = std::make_unique<RecordingAlertPresenter>(0);
        folder = TestEnvironment::makeTempDir(QStringLiteral("log_commands"));
        auto scripted = std::make_unique<ScriptedPanels>();
        // Taken before the move, which leaves scripted null.
        panels = scripted.get();
        commands().setPanels(std::move(scripted));
    }

    void TearDown() override
    {
        // Takes SetUp apart in reverse. The preferences go last, so anything stored while the
        // controller closes is cleared too.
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
        // Replaces the whole warning. The acceptance setting is still the controller's, so an OK
        // given here counts for later opens, while the box, the browser and the quit become
        // counters and a list.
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
        // One job may hand work to the main queue, which may in turn start a job on a queue
        // already emptied in this round; the further rounds pick that up. A test that holds one of
        // these queues must drain the main queue by itself instead.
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
        // The 30 seconds are an upper limit, as the loop returns once the condition holds. The
        // steady clock keeps a change of the system time from shifting the deadline.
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
        // The name is fixed, so call this once in a test: New refuses the file that is already
        // open.
        const QString path = folder + QStringLiteral("/Field day.sql");
        panels->newAnswer = path;
        menu().newAction()->trigger();
        drain();
        // EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
        EXPECT_TRUE(log().dataBaseOpen());
        EXPECT_EQ(log().dbname(), path);
        // Starts lie 600 seconds apart, so three calls begin at 0, 600 and 1200 and time order is
        // the order of the list.
        for (qsizetype index = 0; index < calls.size(); ++index)
            EXPECT_TRUE(log().addRecord(contact(calls.at(index), index * 600), true));
        drain();
        commands().table()->reloadLogTable();
        return path;
    }

    // Rows come in the order of the shown list, not of calls, and a call that is not shown adds
    // nothing. Sorting or filtering the log makes the numbers stale.
    QList<qsizetype> rowsOf(const QStringList &calls) const
    {
        QList<qsizetype> rows;
        const QSOList shown = log().getQualifiedLogArrayPointer();
        for (qsizetype row = 0; row < shown.size(); ++row)
            if (calls.contains(shown.at(row)->call()))
                rows.append(row);
        return rows;
    }

    // Holds the alerts since SetUp, so a test with several steps must cut off the earlier ones.
    QStringList alertMessages() const
    {
        QStringList messages;
        for (const UserAlert &alert : recorder->alerts())
            messages.append(alert.message);
        return messages;
    }
};
