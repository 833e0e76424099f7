/*
 * Starts a program in a process group of its own, feeds it the given input, then alternates short
 * waits with reads until it ends or the time limit passes. Both runAsCommand forms go through
 * runShownCommand, which turns the result into text. That text carries no exit code, crash flag or
 * reason for a failed start, so a caller that needs these must use run.
 */
#include "core/ProcessRunner.h"

#include "core/TextEncodings.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStringDecoder>
#include <algorithm>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr int pollMilliseconds = 10;
constexpr int graceMilliseconds = 500;

// Once the bound is reached further chunks are dropped, yet run keeps reading them, so a talkative
// child does not block on a full pipe. With 8388600 bytes held there is room for 8: a chunk of 20
// adds its first 8 and sets outputTruncated.
void appendBounded(ProcessResult &result, const QByteArray &chunk)
{
    const qint64 room = ProcessRunner::maxOutputBytes - result.output.size();
    if (chunk.size() > room) {
        result.output.append(chunk.left(std::max<qint64>(room, 0)));
        result.outputTruncated = true;
        return;
    }
    result.output.append(chunk);
}

// The child leads its own process group, so ending the group also ends what a
// script started; otherwise a grandchild could outlive the time limit.
void endProcessGroup(QProcess &process)
{
    // Kept now because processId() answers 0 once the child has ended. The guard matters too: kill
    // with a pid of 0 would signal the caller's own group.
    const qint64 pid = process.processId();
    if (pid > 0)
        ::kill(-static_cast<pid_t>(pid), SIGTERM);
    if (process.waitForFinished(graceMilliseconds))
        return;
    if (pid > 0)
        ::kill(-static_cast<pid_t>(pid), SIGKILL);
    process.kill();
    process.waitForFinished(graceMilliseconds);
}

// The command's output, or the time-out text naming the command as shown.
QString runShownCommand(const QString &program, const QStringList &arguments, double timeLimitSeconds,
                        const QString &shownCommand)
{
    const ProcessResult result = ProcessRunner::run(program, arguments, timeLimitSeconds);
    if (result.timedOut) {
        // Both texts go in through one arg call, so a "%1" inside the command is shown as it
        // stands.
        return QStringLiteral("runAsCommand timed out after %1 seconds. [%2]")
            .arg(QString::number(result.elapsedSeconds, 'f', 1), shownCommand);
    }
    return decodeStringData(result.output);
}

} // namespace

ProcessResult ProcessRunner::run(const QString &program, const QStringList &arguments, double timeLimitSeconds,
                                 const QByteArray &standardInput)
{
    ProcessResult result;
    if (program.isEmpty()) {
        result.errorText = QStringLiteral("no program given");
        return result;
    }
    QElapsedTimer clock;
    clock.start();
    const qint64 limitMilliseconds = static_cast<qint64>(std::max(0.0, timeLimitSeconds) * 1000.0);

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Runs in the child before the program does; the group number thus equals the child's pid,
    // which endProcessGroup relies on.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start(program, arguments);
    // A limit of 0.2 s still allows 1 s for the start, and one of 60 s at most 30 s. The clock
    // already runs, so the start counts against the limit.
    if (!process.waitForStarted(static_cast<int>(std::clamp<qint64>(limitMilliseconds, 1000, 30000)))) {
        result.errorText = process.errorString();
        result.elapsedSeconds = clock.elapsed() / 1000.0;
        return result;
    }
    result.started = true;
    if (!standardInput.isEmpty())
        process.write(standardInput);
    // A child that reads to the end of its input would otherwise wait until the time limit. Bytes
    // still pending are written first.
    process.closeWriteChannel();

    while (process.state() != QProcess::NotRunning) {
        if (clock.elapsed() > limitMilliseconds) {
            result.timedOut = true;
            result.elapsedSeconds = clock.elapsed() / 1000.0;
            appendBounded(result, process.readAll());
            endProcessGroup(process);
            break;
        }
        // Waiting for the end also reads what arrives meanwhile.
        process.waitForFinished(pollMilliseconds);
        appendBounded(result, process.readAll());
    }
    // Collects what arrived after the last read, including what a timed-out program wrote while it
    // was being ended.
    appendBounded(result, process.readAll());
    if (!result.timedOut)
        result.elapsedSeconds = clock.elapsed() / 1000.0;
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = result.crashed ? -1 : process.exitCode();
    return result;
}

QString ProcessRunner::displayCommand(const QString &program, const QStringList &arguments)
{
    QStringList parts{program};
    for (const QString &argument : arguments) {
        // An empty argument is quoted as well, since it would otherwise vanish from the line.
        const bool needsQuotes = argument.isEmpty() || argument.contains(QLatin1Char(' '))
                                 || argument.contains(QLatin1Char('"')) || argument.contains(QLatin1Char('\''));
        if (!needsQuotes) {
            parts.append(argument);
            continue;
        }
        QString quoted = argument;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        parts.append(QLatin1Char('"') + quoted + QLatin1Char('"'));
    }
    return parts.join(QLatin1Char(' '));
}

QString ProcessRunner::decodeOutput(const QByteArray &output)
{
    // Stateless makes a multi-byte character cut off at the end count as an error, so such output
    // is read as Latin-1 too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(output);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(output);
}

QString ProcessRunner::runAsCommand(const QString &program, const QStringList &arguments, double timeLimitSeconds)
{
    return runShownCommand(program, arguments, timeLimitSeconds, displayCommand(program, arguments));
}

QString ProcessRunner::runAsCommand(const QString &fixedCommandLine, double timeLimitSeconds)
{
    return runShownCommand(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), fixedCommandLine}, timeLimitSeconds,
                           fixedCommandLine);
}
