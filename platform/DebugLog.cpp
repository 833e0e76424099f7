#include "platform/DebugLog.h"

#include <QFile>
#include <QFileInfo>

#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>

namespace {

// Never destroyed: worker threads may still log while the process exits.
struct DebugLogState
{
    std::recursive_mutex mutex;
    std::map<int, DebugLog::Sink> sinks;
    int nextHandle = 1;
    bool echoToStandardError = true;
    QString rotatedPath;
    qint64 rotateAt = 0;
    int keptFiles = 1;
    qint64 written = 0;
    // The line last written to the file, and how often it came again since
    // it was written or its repeats were last counted there.
    QByteArray lastBytes;
    qint64 repeats = 0;
    std::chrono::steady_clock::time_point repeatsCountedAt;
};

DebugLogState &state()
{
    static DebugLogState *instance = new DebugLogState;
    return *instance;
}

QString rotatedName(const QString &path, int number)
{
    return number == 0 ? path : QStringLiteral("%1.%2").arg(path).arg(number);
}

// Under the log's lock: the oldest file goes, the others move up one, and
// standard error starts the path afresh.
void rotate(DebugLogState &log)
{
    std::fflush(stderr);
    QFile::remove(rotatedName(log.rotatedPath, log.keptFiles - 1));
    for (int number = log.keptFiles - 2; number >= 0; --number)
        QFile::rename(rotatedName(log.rotatedPath, number), rotatedName(log.rotatedPath, number + 1));
    if (std::freopen(QFile::encodeName(log.rotatedPath).constData(), "a", stderr))
        std::setvbuf(stderr, nullptr, _IOLBF, 0);
    log.written = 0;
}

// Under the log's lock: standard error takes the bytes, rotating first when
// they would pass the bound.
void writeBytes(DebugLogState &log, const QByteArray &bytes)
{
    if (log.rotateAt > 0 && log.written > 0 && log.written + bytes.size() > log.rotateAt)
        rotate(log);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    log.written += bytes.size();
}

void writeRepeatCount(DebugLogState &log)
{
    if (log.repeats == 0)
        return;
    writeBytes(log, QStringLiteral("[the line above came %1 more times]\n").arg(log.repeats).toLocal8Bit());
    log.repeats = 0;
    log.repeatsCountedAt = std::chrono::steady_clock::now();
}

// A line that repeats at once (a peer or Qt complaining in a loop, hundreds
// of thousands of times a second) is written once; its count follows when
// another line comes, and at most every repeatCountInterval meanwhile.
void echoLine(DebugLogState &log, const QString &line)
{
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    if (!log.lastBytes.isEmpty() && bytes == log.lastBytes) {
        ++log.repeats;
        if (std::chrono::steady_clock::now() - log.repeatsCountedAt >= DebugLog::repeatCountInterval)
            writeRepeatCount(log);
        return;
    }
    writeRepeatCount(log);
    writeBytes(log, bytes);
    log.lastBytes = bytes;
    log.repeatsCountedAt = std::chrono::steady_clock::now();
}

QString qtMessageLine(QtMsgType type, const QString &message)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("Qt:debug:%1").arg(message);
    case QtInfoMsg:
        return QStringLiteral("Qt:info:%1").arg(message);
    case QtWarningMsg:
        return QStringLiteral("Qt:warning:%1").arg(message);
    case QtCriticalMsg:
        return QStringLiteral("Qt:critical:%1").arg(message);
    case QtFatalMsg:
        return QStringLiteral("Qt:fatal:%1").arg(message);
    }
    return message;
}

void qtMessageToDebugLog(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    DebugLog::write(qtMessageLine(type, message));
    // Qt ends the program after a fatal message: the line is out first.
    if (type == QtFatalMsg)
        std::fflush(stderr);
}

} // namespace

void DebugLog::write(const QString &text)
{
    const QString line = shortened(text);
    DebugLogState &log = state();
    // Recursive, so a sink that itself logs cannot deadlock the program.
    std::lock_guard<std::recursive_mutex> guard(log.mutex);
    if (log.echoToStandardError)
        echoLine(log, line);
    for (const auto &[handle, sink] : log.sinks)
        sink(line);
}

void DebugLog::takeQtMessages()
{
    qInstallMessageHandler(qtMessageToDebugLog);
}

QString DebugLog::shortened(const QString &line)
{
    if (line.size() <= longLineChars)
        return line;
    return line.left(keptChars) + QStringLiteral("… [cut: the line held %1 characters]").arg(line.size());
}

void DebugLog::setRotation(const QString &path, qint64 maxBytes, int keptFiles)
{
    DebugLogState &log = state();
    std::lock_guard<std::recursive_mutex> guard(log.mutex);
    log.rotatedPath = path;
    log.rotateAt = path.isEmpty() ? 0 : maxBytes;
    log.keptFiles = std::max(keptFiles, 1);
    log.written = QFileInfo(path).size();
}

int DebugLog::addSink(Sink sink)
{
    DebugLogState &log = state();
    std::lock_guard<std::recursive_mutex> guard(log.mutex);
    const int handle = log.nextHandle++;
    log.sinks.emplace(handle, std::move(sink));
    return handle;
}

void DebugLog::removeSink(int handle)
{
    DebugLogState &log = state();
    Sink removed;
    {
        std::lock_guard<std::recursive_mutex> guard(log.mutex);
        auto found = log.sinks.find(handle);
        if (found == log.sinks.end())
            return;
        removed = std::move(found->second);
        log.sinks.erase(found);
    }
    // The sink's captures die outside the lock.
}

void DebugLog::setEchoToStandardError(bool echo)
{
    DebugLogState &log = state();
    std::lock_guard<std::recursive_mutex> guard(log.mutex);
    log.echoToStandardError = echo;
}

bool DebugLog::echoesToStandardError()
{
    DebugLogState &log = state();
    std::lock_guard<std::recursive_mutex> guard(log.mutex);
    return log.echoToStandardError;
}
