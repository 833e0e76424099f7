/*
 * Drives the commands that create, merge, open, compress and check log files, from the menu item
 * down to the bytes on disk. Each test prepares files in scratch folders, scripts the panel
 * answers, triggers the command and waits for its queued work. Results are read back by SQL or by
 * hash, so a change the store does not report still shows. The tests share one fixture type but
 * get a fresh controller each.
 */
#include "tests/app/LogCommandsTest.h"

// The File menu's log files: new, partial, merge, open, compress and check.

// The new log with the selected contacts copies exactly those.
TEST_F(LogCommandsTest, PartialLogHoldsTheSelectedContacts)
{
    newLogWithContacts({QStringLiteral("K1ABC"), QStringLiteral("W2XYZ"), QStringLiteral("N3Q")});
    commands().table()->selectRows(rowsOf({QStringLiteral("W2XYZ"), QStringLiteral("N3Q")}));
    const QString partial = folder + QStringLiteral("/Vellumar partial.sql");
    panels->newAnswer = partial;
    menu().newWithSelectedAction()->trigger();
    EXPECT_TRUE(panels->lastSuggestedName.startsWith(QStringLiteral("Vellumar partial")));
    // The panel is asked while the item is being triggered, so its texts can be checked before any
    // queue has run. The 2 is the number of rows selected above.
    EXPECT_EQ(panels->lastNewMessage, QStringLiteral("Create New Log File and Copy 2 selected QSOs"));
    ASSERT_TRUE(drainUntil([&] { return rowCount(partial) == QStringLiteral("2"); }));
    // The copy also becomes the open log, replacing the one it was made from.
    EXPECT_EQ(log().dbname(), partial);
    // Sorting by call makes the text independent of the order in which the contacts were copied.
    EXPECT_EQ(SqliteCli::run(partial, QStringLiteral("SELECT call FROM qso_table_v008 ORDER BY call;")),
              QStringLiteral("'N3Q'\n'W2XYZ'"));
}

// Merging with the box on: the merged contacts are in, the second copies
// selected, the other file unchanged and the box's state kept.
TEST_F(LogCommandsTest, MergeWithSelectDuplicatesLeavesTheOtherFileAlone)
{
    const QString path = newLogWithContacts({QStringLiteral("K1ABC")});
    const QString other = folder + QStringLiteral("/other.sql");
    // Four contacts in a log of version 8, the version an upgraded log ends at.
    OldLogFiles::make(other, 8, 4);
    // Taken after the file is complete and before the first merge, so it covers both merges.
    const QByteArray otherHash = fileHash(other);

    // The first merge has the box off and brings the log from 1 contact to 5. It also settles the
    // state that the second merge must offer.
    panels->mergeAnswer = {other, false};
    menu().mergeAction()->trigger();
    ASSERT_TRUE(drainUntil([&] { return rowCount(path) == QStringLiteral("5"); }));

    panels->mergeAnswer = {other, true};
    menu().mergeAction()->trigger();
    // The box was offered off, as left by the first merge, although this answer turns it on.
    EXPECT_FALSE(panels->lastMergeBox);
    // The selection follows the merge with a delay, so a plain drain() could look too early.
    ASSERT_TRUE(drainUntil([&] { return commands().table()->selectedRows().size() == 4; }));
    // Merging the same file again adds its contacts a second time: 5 + 4 = 9. The four added
    // copies are the ones selected.
    EXPECT_EQ(rowCount(path), QStringLiteral("9"));
    EXPECT_EQ(fileHash(other), otherHash);
    EXPECT_TRUE(Preferences().boolValue(QStringLiteral("log_merge_select_dupes"), false));

    // A cancelled merge still shows the panel, which is enough to read the state kept from the
    // second merge.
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
    // The name ends like a log's but the content is plain text, so the refusal has to come from
    // reading the file.
    const QString foreign = folder + QStringLiteral("/notes.sql");
    {
        // The inner scope closes the file, which writes its bytes out before the hash is taken.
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
    // The cases run in order on one open log and one set of panels, so answers carry over:
    // confirmAnswer stays false after the declined delete. A new case must set each answer it
    // depends on.
    const Case cases[] = {
        {"cancelled open", [&] { panels->openAnswer.clear(); menu().openAction()->trigger(); }, {}},
        {"cancelled new", [&] { panels->newAnswer.clear(); menu().newAction()->trigger(); }, {}},
        {"cancelled merge", [&] { panels->mergeAnswer = {}; menu().mergeAction()->trigger(); }, {}},
        {"declined delete",
         [&] {
             // Something has to be selected for the deletion to reach the question that is then
             // declined.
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
        // The recorder keeps the alerts of earlier cases; the count taken here lets mid() leave
        // just those of this case.
        const qsizetype alertsBefore = recorder->alerts().size();
        c.act();
        drain();
        const QStringList shown = alertMessages().mid(alertsBefore);
        // Comparing the whole list in the other branch also catches a second alert after the
        // expected one.
        if (c.alert.isEmpty())
            EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('|')).toStdString();
        else
            EXPECT_EQ(shown, QStringList{c.alert});
        // Checked after each case, in the store and in the file, so the trace names the case that
        // did the damage.
        EXPECT_TRUE(log().dataBaseOpen());
        EXPECT_EQ(log().dbname(), path);
        EXPECT_EQ(log().getFullLogArrayPointer().size(), 2);
        EXPECT_EQ(rowCount(path), QStringLiteral("2"));
    }
    // One check after the loop covers both the attempt to open the file and the attempt to merge
    // it.
    EXPECT_EQ(fileHash(foreign), foreignHash);
}

// Quit in the warning leaves a version-5 log byte for byte as it was, with
// no backup, opens the help page and quits; OK upgrades it behind its
// backups and is never asked again.
TEST_F(LogCommandsTest, UpgradeWarningBeforeAnOlderLogIsOpened)
{
    newLogWithContacts({QStringLiteral("K1ABC")});
    // A folder of its own, so the listings below show the old log and its backups and nothing from
    // the open log.
    const QString oldFolder = TestEnvironment::makeTempDir(QStringLiteral("old_logs"));
    const QString old = oldFolder + QStringLiteral("/Vellumar.sql");
    OldLogFiles::make(old, 5, 3);
    const QByteArray oldHash = fileHash(old);

    answerUpgradeWarning(1);
    panels->openAnswer = old;
    // Gathers messages for the rest of the test, which is why each check looks for a different
    // text.
    LogCapture debug;
    menu().openAction()->trigger();
    drain();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(quits, 1);
    ASSERT_EQ(openedUrls.size(), 1);
    EXPECT_TRUE(openedUrls.first().endsWith(QStringLiteral("Vellumar%20Help/vlmrfc_db_revisioning.html")));
    EXPECT_TRUE(debug.contains(QStringLiteral("upgradeWarning:User rejected upgrade warning")));
    EXPECT_EQ(fileHash(old), oldHash);
    // The old log is still alone in its folder, so no backup was begun before the question was
    // answered.
    EXPECT_EQ(QDir(oldFolder).entryList(QDir::Files), QStringList{QStringLiteral("Vellumar.sql")});
    // A refusal is not stored; the next attempt has to ask again.
    EXPECT_FALSE(Preferences().contains(QStringLiteral("db_conversion_warning_accepted_004")));

    // openAnswer still names the old log, so the same file is tried again. The count goes on from
    // 1, hence the 2 below.
    answerUpgradeWarning(0);
    menu().openAction()->trigger();
    drain();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(Preferences().boolValue(QStringLiteral("db_conversion_warning_accepted_004"), false));
    EXPECT_TRUE(debug.contains(QStringLiteral("upgradeWarning:User accepted v8 db upgrade warning")));
    ASSERT_TRUE(log().dataBaseOpen());
    EXPECT_EQ(log().dbname(), old);
    // The log was made as version 5 with three contacts; it is now version 8 and still holds
    // three.
    EXPECT_EQ(log().db_version(), 8);
    EXPECT_EQ(log().getFullLogArrayPointer().size(), 3);
    EXPECT_EQ(QDir(oldFolder).entryList({QStringLiteral("*backup*")}, QDir::Files).size(), 3);

    // A second old log shows that the acceptance belongs to the program and not to one file: it
    // opens while asked stays at 2.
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
    // Quit is scripted from the start, but with no older log set as the start log the first call
    // asks nothing.
    answerUpgradeWarning(1);
    commands().upgradeWarningAtLaunch();
    EXPECT_EQ(asked, 0);

    const QString old = folder + QStringLiteral("/old.sql");
    OldLogFiles::make(old, 5, 2);
    const QByteArray oldHash = fileHash(old);
    // Setting the path opens nothing, so the warning has to judge the file by itself. It is called
    // directly because SetUp has already started the controller.
    controller->settings().log.logPath.set(old);
    commands().upgradeWarningAtLaunch();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(fileHash(old), oldHash);
}

// Tries the plain name first and then counts up from 1. With "Vellumar.sql" and "Vellumar 1.sql"
// present the result is "Vellumar 2", given without the extension.
TEST_F(LogCommandsTest, SuggestedNamesAvoidExistingFiles)
{
    EXPECT_EQ(LogMenuController::suggestedFileName(QStringLiteral("Vellumar"), folder, QStringLiteral("sql")),
              QStringLiteral("Vellumar"));
    for (const QString &taken : {QStringLiteral("Vellumar.sql"), QStringLiteral("Vellumar 1.sql")}) {
        // Opening for writing creates an empty file, which is enough: existence takes the name,
        // not content.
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
    // Occupies the first archive name, "Field day.sql.zip", so the command has to move on to
    // "Field day.sql 2.zip". Numbering starts at 2 here, unlike the suggested log names.
    QFile existing(path + QStringLiteral(".zip"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("older archive");
    existing.close();
    LogFileCommands &files = commands().files();
    QStringList shown;
    // Stands in for showing the file on the desktop and reports success.
    files.showFile = [&shown](const QString &file) {
        shown.append(file);
        return true;
    };
    QStringList compressed;
    QObject::connect(&files, &LogFileCommands::logCompressed, [&compressed](const QString &archive, const QString &) {
        compressed.append(archive);
    });
    // Found by object name, so the wording of the menu item does not matter.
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
    // Read through standard input, so gzip sees the bytes and not the .zip name.
    gzip.setStandardInputFile(archive);
    gzip.setStandardOutputFile(unpacked);
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc")});
    // Also false when gzip could not be started, so a machine without it fails here and not at the
    // later checks.
    ASSERT_TRUE(gzip.waitForFinished(60000));
    EXPECT_EQ(gzip.exitCode(), 0);
    // The archive was made while the log was open; the integrity check and the row count show that
    // it holds a complete database.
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
    // Title and text are joined as "title/text", so one comparison covers both.
    controller->setNotificationHandler(
        [&notices](const QString &title, const QString &text, const QString &) { notices.append(title + QLatin1Char('/') + text); });
    QStringList written;
    QObject::connect(&files, &LogFileCommands::logCheckWritten, [&written](const QString &path) { written.append(path); });
    controller->mainWindow()->logMenu()->findChild<QAction *>(QStringLiteral("logCheck"))->trigger();
    ASSERT_TRUE(drainUntil([&] { return written.count() == 1; }));
    // The report goes to the controller's log folder, not to the scratch folder that holds the
    // open log.
    const QString report = QDir(controller->paths().logPath).filePath(QStringLiteral("log check report.txt"));
    EXPECT_EQ(opened, QStringList{report});
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("Log Check 2 QSOs on "))) << text.left(80).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nGrid Check:\n")));

    // Created after the first check, so the busy message can only come from the second.
    LogCapture debug;
    // The token marks the log busy just for the call to logCheck() and is needed again to release
    // it. The command has to decide at once, because the log is free before the main queue runs.
    const LogBusyToken busy = log().lockDatabase();
    ASSERT_TRUE(busy.isValid());
    files.logCheck();
    log().unlockDatabase(busy);
    DispatchQueue::main()->drain();
    EXPECT_TRUE(debug.contains(QStringLiteral("logCheck: db closed or busy")));
    // The list holds this one notice, so the successful check before it sent none.
    EXPECT_EQ(notices, QStringList{QStringLiteral("Log Check/db closed or busy")});
    EXPECT_EQ(written.count(), 1);
}
