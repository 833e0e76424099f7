/*
 * Points standard error at this run's log file, making the folder first if needed, then gives
 * DebugLog the path and its rotation limits.
 */
#include "spotrelay/SpotRelayDebugLog.h"

#include "core/DateStamps.h"
#include "platform/DebugLog.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cstdio>

namespace {

// As the main program bounds its own log.
constexpr qint64 rotateBytes = 10LL * 1024 * 1024;
constexpr int keptFiles = 5;

} // namespace

QString SpotRelayDebugLog::debugPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/quenbrysoftware/Vellumar/Logs/debug_log_files/");
}

QString SpotRelayDebugLog::redirect()
{
    const QString folder = debugPath();
    if (!QDir(folder).exists()) {
        if (QDir().mkpath(folder))
            debugLog(QStringLiteral("applicationDidFinishLaunching: created: %1").arg(folder));
        else
            debugLog(QStringLiteral("applicationDidFinishLaunching: error creating: %1 - %2")
                         .arg(folder, QStringLiteral("the folder could not be made")));
    }
    // The trailing slash goes because the pattern below puts one back.
    QString withoutSlash = folder;
    withoutSlash.chop(1);
    const QString path = QStringLiteral("%1/%2 spotrelay.txt").arg(withoutSlash, debugTimeStamp());
    std::fflush(stderr);
    // Append mode creates the file, or adds to one of the same name. Messages logged above still
    // went to the former standard error.
    if (!std::freopen(QFile::encodeName(path).constData(), "a+", stderr))
        return QString();
    // Line buffering has to be set before anything is written to the reopened stream.
    std::setvbuf(stderr, nullptr, _IOLBF, 0);
    DebugLog::setRotation(path, rotateBytes, keptFiles);
    return path;
}
