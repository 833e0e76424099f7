/*
 * Starts a QProcess on the main queue and turns its signals into a single call of the done
 * function. A start failure reports from errorOccurred, and a started run reports from finished,
 * even when the timer killed it. The process object is deleted after the report, and its timer
 * goes with it as its child.
 */
#include "platform/desktop/OutsideProgram.h"

#include "platform/DispatchQueue.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <memory>

namespace {

constexpr qsizetype maxOutputBytes = 4096;

void startOnMain(const QString &program, const QStringList &arguments, const QByteArray &input,
                 const OutsideProgram::Done &done, std::chrono::milliseconds timeLimit)
{
    auto *process = new QProcess;
    auto *timer = new QTimer(process);
    auto result = std::make_shared<OutsideProgram::Result>();
    auto report = [process, result, done] {
        // The cap counts bytes of both streams joined, output first: 5000 bytes of standard output
        // leave no room for error text.
        result->output = QString::fromUtf8(
                             (process->readAllStandardOutput() + process->readAllStandardError()).left(maxOutputBytes))
                             .trimmed();
        // Called from the process's own signal, so deletion waits for the event loop.
        process->deleteLater();
        if (done)
            done(*result);
    };
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, process, [process, result] {
        result->timedOut = true;
        // Killing makes finished follow, which does the reporting; a crash exit gives exit code -1
        // there.
        process->kill();
    });
    QObject::connect(process, &QProcess::finished, process, [process, result, report, timer](int exitCode) {
        timer->stop();
        result->exitCode = process->exitStatus() == QProcess::NormalExit ? exitCode : -1;
        report();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, result, done](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return; // finished follows
        result->output = process->errorString();
        process->deleteLater();
        if (done)
            done(*result);
    });
    QObject::connect(process, &QProcess::started, process, [process, result, input, timer, timeLimit] {
        result->started = true;
        timer->start(timeLimit);
        process->write(input);
        // Marks the end of input once the buffered bytes are written; a program that reads to the
        // end would otherwise wait until the time limit.
        process->closeWriteChannel();
    });
    process->start(program, arguments);
}

} // namespace

QString OutsideProgram::find(const QString &name)
{
    const QString onPath = QStandardPaths::findExecutable(name);
    if (!onPath.isEmpty())
        return onPath;
    return QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/lib")});
}

void OutsideProgram::run(const QString &program, const QStringList &arguments, const QByteArray &input, Done done,
                         std::chrono::milliseconds timeLimit)
{
    DispatchQueue::main()->async([program, arguments, input, done = std::move(done), timeLimit] {
        startOnMain(program, arguments, input, done, timeLimit);
    });
}
