/*
 * Runs real system programs through ProcessRunner::run and checks the ProcessResult that comes
 * back: argument passing, output and exit code, the time limit, a failed start and the cap on
 * captured output. Where a program should start, started is asserted first, so a failed start ends
 * the test before the other fields are judged. The last test needs no process and checks only the
 * text helpers.
 */
#include "core/ProcessRunner.h"

#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QFile>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/types.h>

namespace {

// An ended process that nobody has reaped still answers kill(pid, 0) with success, so that call
// alone would count it as running. A missing /proc entry gives false.
bool isZombie(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The state letter follows the program name, which stands in parentheses and may itself hold
    // spaces or ')'. In "7 (a) b) Z 1" the last ')' is at index 7, and 7 + 2 skips the space to
    // reach Z.
    const qsizetype afterName = line.lastIndexOf(')');
    return afterName >= 0 && line.mid(afterName + 2, 1) == "Z";
}

TEST(ProcessRunner, ArgumentsReachTheProgramUntouchedWithoutAShell)
{
    // printf reuses its format for each further argument, so "%s|" marks where each one ends.
    const ProcessResult result = ProcessRunner::run(
        QStringLiteral("printf"),
        {QStringLiteral("%s|"), QStringLiteral("a b; echo injected"), QStringLiteral("$(id)"), QStringLiteral("'q'")},
        10.0);
    ASSERT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, QByteArray("a b; echo injected|$(id)|'q'|"));
}

TEST(ProcessRunner, BothOutputChannelsAndTheExitCodeAreKept)
{
    const ProcessResult result = ProcessRunner::run(
        QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo out; echo err >&2; exit 3")}, 10.0);
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_TRUE(result.output.contains("out\n"));
    EXPECT_TRUE(result.output.contains("err\n"));
}

TEST(ProcessRunner, TimeLimitEndsTheProgramAndWhatItStarted)
{
    // A short limit, far below the 300 s the child would run (which also
    // outlasts the wait for the child to be gone). The shell must have started
    // its child before the limit: on a machine too busy for that, the run is
    // repeated with a longer one.
    const QString pidFile = TestEnvironment::makeTempDir(QStringLiteral("runner")) + QStringLiteral("/child.pid");
    ProcessResult result;
    double limit = 0.25;
    // The limit doubles from 0.25 s to at most 8 s; that last try is judged whatever it gave.
    for (;; limit *= 2) {
        // A pid left by an earlier try would name the wrong process.
        QFile::remove(pidFile);
        result = ProcessRunner::run(
            QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("sleep 300 & echo $! > \"$1\"; echo started; wait"),
             QStringLiteral("sh"), pidFile},
            limit);
        if (result.output.contains("started") || limit >= 8.0)
            break;
    }
    ASSERT_TRUE(result.started);
    EXPECT_TRUE(result.timedOut);
    EXPECT_GE(result.elapsedSeconds, limit);
    EXPECT_LT(result.elapsedSeconds, 20.0);
    EXPECT_TRUE(result.output.contains("started"));

    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Unparsable text becomes 0, and kill with pid 0 addresses the caller's own process group,
    // hence the check that follows.
    const pid_t grandchild = static_cast<pid_t>(file.readAll().trimmed().toLongLong());
    ASSERT_GT(grandchild, 0);
    // Ended means gone or a zombie: who reaps the orphan is not ours to wait for.
    const bool gone = TestWait::until([&] { return ::kill(grandchild, 0) != 0 || isZombie(grandchild); });
    EXPECT_TRUE(gone) << "the program's own child outlived the time limit";
}

TEST(ProcessRunner, MissingProgramIsReportedNotRun)
{
    const ProcessResult result = ProcessRunner::run(QStringLiteral("/nonexistent/vellumar-tool"), {}, 5.0);
    EXPECT_FALSE(result.started);
    EXPECT_FALSE(result.errorText.isEmpty());
    EXPECT_FALSE(ProcessRunner::run(QString(), {}, 5.0).started);
}

TEST(ProcessRunner, OutputIsBounded)
{
    const ProcessResult result = ProcessRunner::run(
        QStringLiteral("head"), {QStringLiteral("-c"), QString::number(ProcessRunner::maxOutputBytes + 4096),
                                 QStringLiteral("/dev/zero")},
        30.0);
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.output.size(), ProcessRunner::maxOutputBytes);
    EXPECT_TRUE(result.outputTruncated);
}

TEST(ProcessRunner, OutputDecodesAsUtf8ElseLatin1)
{
    EXPECT_EQ(ProcessRunner::decodeOutput(QByteArray("Gr\xc3\xbc\xc3\x9f")), QStringLiteral("Gr\u00fc\u00df"));
    // The bytes FC DF are not valid UTF-8, so they are read as Latin-1, one character per byte.
    EXPECT_EQ(ProcessRunner::decodeOutput(QByteArray("Gr\xfc\xdf")), QStringLiteral("Gr\u00fc\u00df"));
    EXPECT_EQ(ProcessRunner::displayCommand(QStringLiteral("/x/hook"), {QStringLiteral("a b"), QStringLiteral("c")}),
              QStringLiteral("/x/hook \"a b\" c"));
}

} // namespace
