/*
 * Sweeps a table of folder, extension and age steps, deleting files that have outlived their
 * step's limit. cleanUpFileCaches resolves each step against the given paths and hands it to
 * purgeFilesAtPath, which applies its own guards before deleting anything. The only state kept is
 * the shut-down callback; the deletion itself is static and works from its arguments and the
 * clock.
 */
#include "core/CachePurger.h"

#include "platform/Clock.h"
#include "platform/DebugLog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {

constexpr double kLeastAgeLimit = 3600.0;
constexpr int kLeastPathLength = 20;
constexpr int kLeastEntryCount = 10;

struct PurgeStep
{
    // A pointer to member, so the constant table can name a folder field before an AppFolderPaths
    // exists.
    QString AppFolderPaths::*folder;
    const char *extension;
    double olderThan;
};

constexpr double kOneDay = 86400.0;

// The placemark cache holds the geocoder's ".plist" answers; purging the
// extensions of an older cache format would let it grow for ever.
const PurgeStep kSweep[] = {
    {&AppFolderPaths::debugPath, "txt", 7 * kOneDay},
    {&AppFolderPaths::picPath, "jpg", 360 * kOneDay},
    {&AppFolderPaths::thumbPath, "png", 30 * kOneDay},
    {&AppFolderPaths::thumbPath, "jpg", 360 * kOneDay},
    {&AppFolderPaths::qslPath, "png", 7 * kOneDay},
    {&AppFolderPaths::appleGeoPath, "plist", 14 * kOneDay},
    {&AppFolderPaths::geoNamesPath, "json", 14 * kOneDay},
    {&AppFolderPaths::darkSkyPath, "json", kOneDay},
    {&AppFolderPaths::openWeatherPath, "xml", kOneDay},
    {&AppFolderPaths::weatherAPIPath, "json", kOneDay},
    {&AppFolderPaths::weatherOnlinePath, "xml", kOneDay},
    {&AppFolderPaths::clubLogPath, "json", 3600.0},
};

QString formatted(const char *format, double value)
{
    return QString::asprintf(format, value);
}

} // namespace

CachePurger::CachePurger(ShuttingDown shuttingDown)
    : m_shuttingDown(std::move(shuttingDown))
{
}

void CachePurger::purgeFilesAtPath(const QString &path, double olderThan, const QString &extension)
{
    // A limit of exactly 3600 seconds passes, which the one-hour step in kSweep needs; a path of
    // 19 characters or fewer is left alone.
    if (olderThan < kLeastAgeLimit || path.size() < kLeastPathLength || extension.isEmpty())
        return;

    const QDir folder(path);
    const QStringList entries =
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    // The count covers subfolders and files of other extensions, and is taken anew per step: 12
    // entries less 4 expired png files leave 8, so a following jpg step on that folder removes
    // nothing.
    if (entries.size() < kLeastEntryCount)
        return;

    const qint64 nowMSecs = Clock::nowMSecsSinceEpoch();
    double removedBytes = 0;
    for (const QString &name : entries) {
        const QString filePath = folder.filePath(name);
        const QFileInfo info(filePath);
        if (!info.exists() || info.isDir())
            continue;
        if (info.suffix().compare(extension, Qt::CaseInsensitive) != 0)
            continue;
        const QDateTime modified = info.fileTime(QFileDevice::FileModificationTime);
        if (!modified.isValid()) {
            debugLog(QStringLiteral("purgeFilesAtPath:Error reading file attributes for: %1 - %2")
                         .arg(filePath, QStringLiteral("no modification date")));
            continue;
        }
        const double ageSeconds = (nowMSecs - modified.toMSecsSinceEpoch()) / 1000.0;
        if (ageSeconds <= olderThan)
            continue;
        // Read before the removal, while the file is still there to measure.
        const qint64 size = info.size();
        QFile file(filePath);
        if (!file.remove()) {
            if (!QFileInfo::exists(filePath))
                continue; // another sweep got there first
            debugLog(QStringLiteral("purgeFilesAtPath:Error: %1").arg(file.errorString()));
            // The first file that stays despite the attempt ends this folder's pass; the bytes
            // already removed are still reported below.
            break;
        }
        removedBytes += size;
    }

    // Removing only empty files leaves the sum at 0 and logs nothing.
    if (removedBytes > 0)
        debugLog(savedSizeLine(removedBytes, folder.dirName(), extension));
}

QString CachePurger::savedSizeLine(double bytes, const QString &folderName, const QString &extension)
{
    const QString where = QStringLiteral(" saved in %1 .%2").arg(folderName, extension);
    // Each bound belongs to the smaller unit: 1024 prints as bytes, 1536 as 1.5 KB and 1048576 as
    // 1024.0 KB.
    if (bytes <= 1024)
        return QStringLiteral("purgeFilesAtPath:") + formatted("%8.0f By", bytes) + where;
    if (bytes <= 1048576)
        return QStringLiteral("purgeFilesAtPath:") + formatted("%8.1f KB", bytes / 1024) + where;
    return QStringLiteral("purgeFilesAtPath:") + formatted("%8.1f MB", bytes / 1048576) + where;
}

void CachePurger::cleanUpFileCaches(const AppFolderPaths &paths) const
{
    QElapsedTimer elapsed;
    elapsed.start();
    debugLog(QStringLiteral("cleanUpFileCaches:delete expired cache files..."));
    for (const PurgeStep &step : kSweep) {
        const QString &folder = paths.*step.folder;
        // Shut-down is asked about between folders, so a folder already begun is finished; without
        // a callback the sweep runs through.
        if (folder.isEmpty() || (m_shuttingDown && m_shuttingDown()))
            continue;
        purgeFilesAtPath(folder, step.olderThan, QString::fromLatin1(step.extension));
    }
    debugLog(QStringLiteral("cleanUpFileCaches: %1 seconds")
                 .arg(QLocale::c().toString(elapsed.elapsed() / 1000.0, 'f', 1)));
}
