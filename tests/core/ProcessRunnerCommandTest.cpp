#include "core/ProcessRunner.h"

#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

namespace {

// Whether the process has gone; a zombie waiting for a reaper counts as gone.
bool processGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype afterName = line.lastIndexOf(')');
    return afterName >= 0 && line.mid(afterName + 2, 1) == "Z";
}

qint64 pidFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.readAll().trimmed().toLongLong();
}

// The elapsed seconds of a time-out text, or -1 when the text is not one.
double timedOutSeconds(const QString &answer, const QString &command)
{
    static const QRegularExpression pattern(
        QStringLiteral("^runAsCommand timed out after ([0-9]+\\.[0-9]) seconds\\. \\[(.*)\\]$"));
    const QRegularExpressionMatch match = pattern.match(answer);
    if (!match.hasMatch() || match.captured(2) != command)
        return -1;
    return match.captured(1).toDouble();
}

TEST(ProcessRunnerCommand, AnswersTheCombinedOutput)
{
    EXPECT_EQ(ProcessRunner::runAsCommand(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo out; echo err >&2")}, 5),
              u"out\nerr\n"_qs);
    EXPECT_EQ(ProcessRunner::runAsCommand(QStringLiteral("printf"), {QStringLiteral("\\351t\\351")}, 5), u"\u00e9t\u00e9"_qs);
    EXPECT_EQ(ProcessRunner::runAsCommand(QStringLiteral("true"), {}, 5), QString());
    EXPECT_EQ(ProcessRunner::runAsCommand(QStringLiteral("/no/such/program"), {}, 5), QString());
    EXPECT_EQ(ProcessRunner::runAsCommand(QStringLiteral("echo a | tr a b"), 5), u"b\n"_qs);
}

TEST(ProcessRunnerCommand, ArgumentsAreNeverReadAsCommands)
{
    const QString dir = TestEnvironment::makeTempDir(QStringLiteral("runAsCommandArguments"));
    const QString marker = dir + QStringLiteral("/marker");
    const QString hostile = QStringLiteral("$(touch %1); touch %1 `touch %1`").arg(marker);
    EXPECT_EQ(ProcessRunner::runAsCommand(QStringLiteral("echo"), {hostile}, 5), hostile + u'\n');
    EXPECT_FALSE(QFile::exists(marker));
}

TEST(ProcessRunnerCommand, EndsACommandThatOutlivesItsLimit)
{
    const QString dir = TestEnvironment::makeTempDir(QStringLiteral("runAsCommandTimeOut"));
    const QString childPid = dir + QStringLiteral("/child.pid");
    const QString grandchildPid = dir + QStringLiteral("/grandchild.pid");
    // A short limit, far below the 300 s the child would run (which also
    // outlasts the wait for the child to be gone). The shell must have started
    // its child before the limit: on a machine too busy for that, the run is
    // repeated with a longer one.
    const QString line = QStringLiteral("echo $$ > %1; sleep 300 & echo $! > %2; wait").arg(childPid, grandchildPid);

    QString answer;
    double limit = 0.25;
    for (;; limit *= 2) {
        QFile::remove(childPid);
        QFile::remove(grandchildPid);
        answer = ProcessRunner::runAsCommand(line, limit);
        if (pidFromFile(grandchildPid) > 0 || limit >= 8.0)
            break;
    }
    const double seconds = timedOutSeconds(answer, line);
    EXPECT_GE(seconds, limit) << answer.toStdString();
    EXPECT_LT(seconds, 30.0) << answer.toStdString();

    const qint64 child = pidFromFile(childPid), grandchild = pidFromFile(grandchildPid);
    ASSERT_GT(child, 0);
    ASSERT_GT(grandchild, 0);
    EXPECT_TRUE(processGone(child));
    // The orphaned sleep is reaped by whoever adopts it; give that a moment.
    EXPECT_TRUE(TestWait::until([&] { return processGone(grandchild); }));
}

TEST(ProcessRunnerCommand, TimeOutNamesTheProgramAndArguments)
{
    const QString answer = ProcessRunner::runAsCommand(QStringLiteral("sleep"), {QStringLiteral("3")}, 0.2);
    EXPECT_GE(timedOutSeconds(answer, QStringLiteral("sleep 3")), 0.2) << answer.toStdString();
}

} // namespace
