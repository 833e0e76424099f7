/*
 * Pins down how log lines reach sinks and standard error: whole lines from several threads,
 * logging from inside a sink, cutting of long lines, rotation by size and folding of repeats. The
 * in-process tests read lines back through a sink or a LogCapture, and those that switch the
 * process-wide echo off put the old value back. The two file tests fork: the child logs into a
 * file through its standard error, and the parent waits for its exit before reading the folder.
 */
#include "platform/DebugLog.h"

#include "tests/support/LogCapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

TEST(DebugLogTest, SinksGetEveryLineUntilRemoved)
{
    QStringList seen;
    // The sink writes to a local list by reference, so it has to be removed before the test
    // returns.
    const int handle = DebugLog::addSink([&](const QString &line) { seen.append(line); });
    debugLog(QStringLiteral("DebugLogTest:one"));
    DebugLog::removeSink(handle);
    debugLog(QStringLiteral("DebugLogTest:two"));
    EXPECT_EQ(seen, QStringList{QStringLiteral("DebugLogTest:one")});
    DebugLog::removeSink(handle); // a second removal is harmless
}

TEST(DebugLogTest, LinesFromManyThreadsAllArriveWhole)
{
    LogCapture log;
    const bool echo = DebugLog::echoesToStandardError();
    DebugLog::setEchoToStandardError(false);
    std::vector<std::thread> writers;
    for (int t = 0; t < 8; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                debugLog(QStringLiteral("DebugLogTest:writer [%1] line [%2]").arg(t).arg(i));
        });
    }
    for (std::thread &writer : writers)
        writer.join();
    DebugLog::setEchoToStandardError(echo);
    EXPECT_EQ(log.count(QStringLiteral("DebugLogTest:writer")), 8 * 200);
    EXPECT_TRUE(log.contains(QStringLiteral("DebugLogTest:writer [7] line [199]")));
}

TEST(DebugLogTest, SinkThatLogsDoesNotDeadlock)
{
    LogCapture log;
    bool inside = false;
    const int handle = DebugLog::addSink([&](const QString &line) {
        // The flag is set before the nested call and the text must match, so the sink adds a
        // single line even if its own line comes back to it. A plain mutex held while sinks run
        // would block that nested call for good.
        if (!inside && line == QStringLiteral("DebugLogTest:outer")) {
            inside = true;
            debugLog(QStringLiteral("DebugLogTest:from a sink"));
        }
    });
    debugLog(QStringLiteral("DebugLogTest:outer"));
    DebugLog::removeSink(handle);
    EXPECT_TRUE(log.contains(QStringLiteral("DebugLogTest:from a sink")));
}

// A script's 10 MB text is quoted by a few hundred characters and its length.
TEST(DebugLogTest, LongLinesAreCutAndNameTheirLength)
{
    LogCapture log;
    const bool echo = DebugLog::echoesToStandardError();
    DebugLog::setEchoToStandardError(false);
    const QString text(10 * 1024 * 1024, QLatin1Char('x'));
    debugLog(QStringLiteral("ImportADIFCommand:Error parsing ADIF:[%1]").arg(text));
    // The prefix is 13 characters, so this line is exactly longLineChars long: the longest that
    // must pass uncut, as the last check shows.
    const QString fits = QStringLiteral("DebugLogTest:") + QString(DebugLog::longLineChars - 13, QLatin1Char('y'));
    debugLog(fits);
    DebugLog::setEchoToStandardError(echo);
    ASSERT_EQ(log.lines().size(), 2);
    const QString cut = log.lines().first();
    EXPECT_LT(cut.size(), 900);
    EXPECT_TRUE(cut.startsWith(QStringLiteral("ImportADIFCommand:Error parsing ADIF:[xxx")));
    // The length named is that of the whole line, not of the quoted text: 38 characters up to the
    // opening bracket and 1 for the closing one are added to 10485760, which gives 10485799.
    EXPECT_TRUE(cut.endsWith(QStringLiteral("[cut: the line held %1 characters]").arg(text.size() + 39))) << qPrintable(cut);
    EXPECT_EQ(log.lines().last(), fits);
}

// The run's file is renamed at its size, so a flood fills no disk: five files
// at most, each near the limit. Run in a child, whose standard error is free
// to be sent to a file.
TEST(DebugLogTest, TheFileRotatesAtItsSizeKeepingTheNewestFiles)
{
    const QString folder = QDir::temp().filePath(QStringLiteral("vlmr-debuglog-%1").arg(QCoreApplication::applicationPid()));
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/run.txt");
    // Redirecting standard error and setting the rotation change the whole process, so they happen
    // in a child and end with it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!std::freopen(QFile::encodeName(path).constData(), "a", stderr))
            _exit(2);
        DebugLog::setEchoToStandardError(true);
        DebugLog::setRotation(path, 10 * 1024, 5);
        // A line takes 86 bytes plus the digits of i, newline included, so the flood is 178890
        // bytes. Five files of 10240 bytes hold 51200, so the oldest lines have to go.
        for (int i = 0; i < 2000; ++i)
            debugLog(QStringLiteral("DebugLogTest:flood line %1 ").arg(i) + QString(60, QLatin1Char('z')));
        // _exit runs no exit handlers and flushes no stdio buffers, among them those copied from
        // the parent, so this stream is flushed by hand.
        std::fflush(stderr);
        _exit(0);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{QStringLiteral("run.txt"), QStringLiteral("run.txt.1"), QStringLiteral("run.txt.2"),
                                  QStringLiteral("run.txt.3"), QStringLiteral("run.txt.4")}));
    for (const QString &name : files)
        EXPECT_LE(QFileInfo(folder + QLatin1Char('/') + name).size(), 10 * 1024) << qPrintable(name);
    QFile newest(path);
    ASSERT_TRUE(newest.open(QIODevice::ReadOnly));
    EXPECT_TRUE(newest.readAll().trimmed().endsWith("DebugLogTest:flood line 1999 " + QByteArray(60, 'z')));
    QDir(folder).removeRecursively();
}

// Qt's own warnings, hundreds of thousands a second from a socket notifier left behind,
// go through the same file: written once with a count, rotated at the same
// size. Run in a child, whose standard error is free to be sent to a file.
TEST(DebugLogTest, QtMessagesAndRepeatedLinesAreWrittenOnceWithTheirCount)
{
    const QString folder = QDir::temp().filePath(QStringLiteral("vlmr-debuglog-qt-%1").arg(QCoreApplication::applicationPid()));
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/run.txt");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!std::freopen(QFile::encodeName(path).constData(), "a", stderr))
            _exit(2);
        DebugLog::setEchoToStandardError(true);
        DebugLog::setRotation(path, 10 * 1024, 5);
        DebugLog::takeQtMessages();
        for (int i = 0; i < 20000; ++i)
            qWarning("QSocketNotifier: Invalid socket 30 and type 'Read', disabling...");
        debugLog(QStringLiteral("DebugLogTest:after the flood"));
        debugLog(QStringLiteral("DebugLogTest:after the flood"));
        // A different line brings out the count of the repeat before it, so the file ends with the
        // repeated line, a count of 1 and this line.
        debugLog(QStringLiteral("DebugLogTest:last"));
        std::fflush(stderr);
        _exit(0);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1) << "a few lines, no rotation";
    EXPECT_EQ(text.count("Qt:warning:QSocketNotifier: Invalid socket 30 and type 'Read', disabling...\n"), 1) << text.constData();
    // The count may be split when the flood outlasts the count's interval.
    qint64 counted = 0;
    for (const QByteArray &line : text.left(text.indexOf("DebugLogTest:after the flood")).split('\n')) {
        if (line.startsWith("[the line above came "))
            counted += line.mid(21, line.indexOf(' ', 21) - 21).toLongLong();
    }
    // The first of the 20000 warnings is the written line itself, which leaves 19999 repeats.
    EXPECT_EQ(counted, 19999) << text.constData();
    EXPECT_TRUE(text.endsWith("DebugLogTest:after the flood\n[the line above came 1 more times]\nDebugLogTest:last\n"))
        << text.constData();
    QDir(folder).removeRecursively();
}
