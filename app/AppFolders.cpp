// The program's folders, cache paths and debug log.

#include "app/AppFolders.h"

#include "core/CacheFiles.h"
#include "core/DateStamps.h"
#include "core/FileHelpers.h"
#include "core/UserAlert.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The comparison is strict, so a log of exactly 10,485,760 bytes is still left alone.
constexpr qint64 kDebugLogSwitchOffBytes = 10 * 1024 * 1024;
// Counted in binary megabytes, 104,857,600 bytes, while the notice divides by 1,000,000, so the
// smallest size it can report is 104.86 MB.
constexpr qint64 kDebugLogNotifyBytes = 100 * 1024 * 1024;

// File and folder names are joined straight onto the result, so the slash must be there exactly
// once: "/a" and "/a/" both give "/a/". An empty path becomes "/", the root.
QString withSlash(QString path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString applicationSupportFolder()
{
    // ~/.local/share/quenbrysoftware/Vellumar
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

// One cache folder and the extension of its files.
struct CacheFolder
{
    // A pointer to the member, not a copy of its text: cachePath applies it to its own m_paths and
    // so reads whatever setCachePaths last stored.
    QString AppFolderPaths::*folder;
    const char *extension;
};

// The switch has no default, so the compiler can warn when a new CacheKind lacks its case. A value
// outside the enumeration falls through to the general data cache with no extension.
CacheFolder cacheFolder(AppFolders::CacheKind kind)
{
    switch (kind) {
    case AppFolders::CacheKind::DarkSkyWeather: return {&AppFolderPaths::darkSkyPath, ".json"};
    case AppFolders::CacheKind::OpenWeather: return {&AppFolderPaths::openWeatherPath, ".xml"};
    case AppFolders::CacheKind::WeatherOnline: return {&AppFolderPaths::weatherOnlinePath, ".xml"};
    case AppFolders::CacheKind::WeatherAPI: return {&AppFolderPaths::weatherAPIPath, ".json"};
    case AppFolders::CacheKind::ApplePlaceMark: return {&AppFolderPaths::appleGeoPath, ".plist"};
    case AppFolders::CacheKind::GeonamesTimeZone: return {&AppFolderPaths::geoNamesPath, ".json"};
    case AppFolders::CacheKind::EarthtoolsTimeZone: return {&AppFolderPaths::earthToolsPath, ".xml"};
    case AppFolders::CacheKind::QrzXml: return {&AppFolderPaths::qrzXMLPath, ".xml"};
    case AppFolders::CacheKind::QrzCQXml: return {&AppFolderPaths::qrzCQXMLPath, ".xml"};
    case AppFolders::CacheKind::HamQTHXml: return {&AppFolderPaths::hamQTHXMLPath, ".xml"};
    case AppFolders::CacheKind::HamCall: return {&AppFolderPaths::hamCallPath, ".dat"};
    case AppFolders::CacheKind::TarnlicXml: return {&AppFolderPaths::tarnlicXMLPath, ".xml"};
    }
    return {&AppFolderPaths::dataCachePath, ""};
}

} // namespace

// Stores the two callbacks and nothing else; the paths stay empty until the setters below run.
// Both callbacks must be callable, since they are called without a test and an empty std::function
// would throw.
AppFolders::AppFolders(std::function<void(int status)> terminate, Notify notify)
    : m_terminate(std::move(terminate))
    , m_notify(std::move(notify))
{
}


// Sets its own two paths, so it does not depend on setFolderPaths having run. The file is named
// after the moment of the call.
void AppFolders::redirectConsoleLogToDocumentFolder()
{
    m_paths.debugPath = withSlash(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                                  + QStringLiteral("/Logs/debug_log_files"));
    createFolderIfNeeded(m_paths.debugPath);
    QString folder = m_paths.debugPath;
    // The pattern below brings its own slash, so the one withSlash added comes off first; the file
    // still lands inside debug_log_files.
    folder.chop(1);
    m_paths.debugLogFilePath = QStringLiteral("%1/%2.txt").arg(folder, debugTimeStamp());

    std::fflush(stderr);
    // freopen closes the old stream even when the new file cannot be opened, so after a failure
    // stderr cannot be counted on and the operator is told by an alert. Mode "a+" adds to a file
    // already there instead of emptying it.
    if (std::freopen(QFile::encodeName(m_paths.debugLogFilePath).constData(), "a+", stderr)) {
        // A stream on a file is normally fully buffered. Line buffering hands each finished line
        // to the system at once, so a crash loses at most the line being written.
        std::setvbuf(stderr, nullptr, _IOLBF, 0);
        // A run that logs a flood (a script sending large texts over and
        // over) must not fill the disk.
        DebugLog::setRotation(m_paths.debugLogFilePath, debugLogRotateBytes, debugLogKeptFiles);
        DebugLog::takeQtMessages();
        debugLog(QStringLiteral("stderr redirected to %1").arg(m_paths.debugLogFilePath));
        return;
    }
    // Saved before anything else runs, because the string and alert calls below may change errno.
    const int error = errno;
    UserAlert alert;
    alert.message = QStringLiteral("Could not redirect debug log.");
    alert.informativeText = QStringLiteral("Error:%1(%2):\n%3,\nAnt-Virus software may be blocking your file access.")
                                .arg(QString::fromLocal8Bit(std::strerror(error)))
                                .arg(error)
                                .arg(m_paths.debugLogFilePath);
    alert.style = UserAlert::Style::Critical;
    UserAlertPresenter::present(alert);
}

// Fills in the strings without touching the disk; checkFolders makes the folders, so this must run
// first. The operator's own files go under the documents folder, data files and band plans under
// the application's data folder. Each path ends in a slash, and logs already has one, so subfolder
// names are appended directly.
void AppFolders::setFolderPaths()
{
    const QString logs = withSlash(documentsFolder() + QStringLiteral("/VLMR_Logs"));
    const QString support = applicationSupportFolder();
    m_paths.logPath = logs;
    m_paths.dataPath = withSlash(support + QStringLiteral("/data_files"));
    m_paths.bandPlansPath = withSlash(support + QStringLiteral("/band_plans"));
    m_paths.adifConfirmationsPath = logs + QStringLiteral("adif_confirmations/");
    m_paths.adifReportsPath = logs + QStringLiteral("adif_confirmations/reports/");
    m_paths.notePath = logs + QStringLiteral("note_files/");
    m_paths.qslPath = logs + QStringLiteral("qsl/");
    m_paths.voiceFilesPath = logs + QStringLiteral("recorded_voice_files/");
    m_paths.snapShotPath = logs + QStringLiteral("snapshots/");
}

void AppFolders::setCachePaths()
{
    // The generic cache location is shared by all programs, so the program's own folder name is
    // added here. The base has no closing slash; each literal below brings both of its own.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                         + QStringLiteral("/com.quenbrysoftware.Vellumar");
    m_paths.dataCachePath = base + QStringLiteral("/Cached Data/");
    m_paths.picPath = base + QStringLiteral("/Cached QSL Pics/");
    m_paths.thumbPath = base + QStringLiteral("/Cached Thumb Pics/");
    m_paths.qrzXMLPath = base + QStringLiteral("/Cached QRZ XML/");
    m_paths.qrzCQXMLPath = base + QStringLiteral("/Cached QRZCQ XML/");
    m_paths.tarnlicXMLPath = base + QStringLiteral("/Cached Tarnlic XML/");
    m_paths.hamQTHXMLPath = base + QStringLiteral("/Cached HamQTH XML/");
    m_paths.hamQTHDXCCPath = base + QStringLiteral("/Cached HamQTH DXCC/");
    m_paths.hamCallPath = base + QStringLiteral("/Cached HamCall Data/");
    m_paths.earthToolsPath = base + QStringLiteral("/Cached Earth Tools Data/");
    m_paths.geoNamesPath = base + QStringLiteral("/Cached Geo Names Data/");
    m_paths.appleGeoPath = base + QStringLiteral("/Cached Apple Geo Data/");
    m_paths.darkSkyPath = base + QStringLiteral("/Cached Dark Sky Data/");
    m_paths.openWeatherPath = base + QStringLiteral("/Cached Open Weather Data/");
    m_paths.weatherOnlinePath = base + QStringLiteral("/Cached Weather Online Data/");
    m_paths.weatherAPIPath = base + QStringLiteral("/Cached WeatherAPI Data/");
    m_paths.clubLogPath = base + QStringLiteral("/Cached Club Log Data/");
}

// Takes pointers so that the list does not copy the strings; none may be null. Results are
// ignored, so one folder that cannot be made does not keep the rest from being tried.
void AppFolders::createFolders(std::initializer_list<const QString *> folders)
{
    for (const QString *folder : folders)
        createFolderIfNeeded(*folder);
}

// Works from the folder nothing can do without to the ones that may fail quietly: the log folder
// must exist, then must accept a file, and only then are the others made. Needs setFolderPaths and
// setCachePaths first. It may run more than once; the note folder's link is followed only on the
// first run that gets that far.
void AppFolders::checkFolders()
{
    if (!createFolderIfNeeded(m_paths.logPath)) {
        // Without its log folder the program can keep nothing: stop, and say why.
        const QString reason = QStringLiteral("checkFolders:cannot create the log folder %1; Vellumar cannot run")
                                   .arg(m_paths.logPath);
        debugLog(reason);
        std::fprintf(stderr, "%s\n", qPrintable(reason));
        m_terminate(1);
        // Needed because the callback may return: no further folders are attempted without the log
        // folder.
        return;
    }

    QString writeError;
    // A folder that exists may still refuse files, so a real write is tried. The program ends when
    // the alert is dismissed, not here, and the method carries on with the remaining folders. The
    // callback holds this object, which must outlive the alert.
    if (!canWriteFileAtPath(m_paths.logPath, &writeError)) {
        UserAlert alert;
        alert.message = QStringLiteral("Can't write to Vellumar Log Folder");
        alert.informativeText = writeError;
        alert.style = UserAlert::Style::Warning;
        alert.onDismiss = [this](int) { m_terminate(1); };
        UserAlertPresenter::present(alert);
    }

    // Parents come before their subfolders: adif_confirmations is listed ahead of
    // adif_confirmations/reports.
    createFolders({&m_paths.dataPath, &m_paths.bandPlansPath, &m_paths.adifConfirmationsPath,
                   &m_paths.adifReportsPath, &m_paths.snapShotPath});

    // The note folder's link is followed once, at waking, before other
    // queues read the paths: the update thread checks the folders again
    // while the log's queue reads the note path.
    if (m_noteFolderResolved)
        createFolderIfNeeded(m_paths.notePath);
    else
        resolveNoteFolder();

    createFolders({&m_paths.qslPath, &m_paths.voiceFilesPath, &m_paths.picPath, &m_paths.dataCachePath,
                   &m_paths.thumbPath, &m_paths.qrzXMLPath, &m_paths.qrzCQXMLPath, &m_paths.tarnlicXMLPath,
                   &m_paths.hamQTHXMLPath, &m_paths.hamQTHDXCCPath, &m_paths.hamCallPath,
                   &m_paths.earthToolsPath, &m_paths.geoNamesPath, &m_paths.appleGeoPath,
                   &m_paths.darkSkyPath, &m_paths.openWeatherPath, &m_paths.weatherOnlinePath,
                   &m_paths.weatherAPIPath, &m_paths.clubLogPath});
}

// Replaces the note path with the real folder behind it, if there is one. The flag is set before
// the outcome is known, so a link with no target is not tried again. Calling setFolderPaths
// afterwards would put the unresolved path back for good.
void AppFolders::resolveNoteFolder()
{
    m_noteFolderResolved = true;
    // A trailing slash would make the file system follow a link before we see it.
    const QFileInfo notes(QDir::cleanPath(m_paths.notePath));
    // exists() looks through a link to its target, so it is false for a link whose target is gone.
    // The second test keeps such a link from being taken for a free name; a folder is made only
    // where nothing stands.
    if (!notes.exists() && !notes.isSymLink()) {
        createFolderIfNeeded(m_paths.notePath);
        return;
    }
    // Empty when the target is missing; the path then stays as it was. Links higher up in the path
    // are resolved too, and a plain folder with no links gives back its own path.
    const QString resolved = notes.canonicalFilePath();
    if (resolved.isEmpty()) {
        debugLog(QStringLiteral("resolveFolderAlias:resolveError:%1 path:%2")
                     .arg(QStringLiteral("the link's target does not exist"), m_paths.notePath));
        return;
    }
    debugLog(QStringLiteral("resolveFolderAlias:resolved path:%1").arg(resolved));
    // The canonical path has no closing slash, but the other paths do: a link to /data/notes is
    // stored as "/data/notes/".
    m_paths.notePath = withSlash(resolved);
}

// Finds out by writing a small file and deleting it again, since permission bits alone do not show
// a full or read-only disk. An empty path gives false and leaves error untouched; error may be
// null.
bool AppFolders::canWriteFileAtPath(const QString &path, QString *error)
{
    if (path.isEmpty())
        return false;
    QString folder = path;
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QString probe = folder + QStringLiteral("/%1_time_stamp.txt").arg(debugTimeStamp());

    QSaveFile file(probe);
    // The steps stop at the first failure, so errorString describes that one. QSaveFile writes to
    // a temporary file and renames it in commit, so nothing appears under the probe's name unless
    // all three succeed.
    const bool written = file.open(QIODevice::WriteOnly)
                         && file.write(Clock::nowUtc().toString(Qt::ISODate).toUtf8()) >= 0
                         && file.commit();
    if (!written) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QFile written_file(probe);
    // A probe that cannot be deleted does not change the answer, as the write itself worked. Path
    // and reason are copied into the block because it runs five seconds later, when the locals are
    // gone.
    if (!written_file.remove()) {
        const QString reason = written_file.errorString();
        DispatchQueue::main()->after(std::chrono::seconds(5), [probe, reason] {
            if (reason.isEmpty())
                debugLog(QStringLiteral("canWriteFileAtPath:error deleting %1").arg(probe));
            else
                debugLog(QStringLiteral("canWriteFileAtPath:error deleting %1 %2").arg(probe, reason));
        });
    }
    return true;
}

// Acts in two steps. A log of 20,000,000 bytes is over the first limit only: "20000 kb" is logged
// and the debug switches go off. At 105,000,000 bytes the operator is also told, "105.00 MB".
// Nothing is remembered between calls, so each check of a log still too large acts again.
void AppFolders::checkDebugLogSize()
{
    const qint64 size = qint64(sizeOfFile(m_paths.debugLogFilePath));
    if (size <= kDebugLogSwitchOffBytes)
        return;
    const QString line = QStringLiteral("checkDebugLogSize:debug log file %1 kb").arg(size / 1000);
    debugLog(line);
    // The switches are turned off on the main queue, whichever thread does the check. The block
    // holds a copy of the list, so it needs neither this object nor a lock on the list when it
    // runs.
    DispatchQueue::main()->async([switches = m_debugSwitches] {
        for (const auto &[name, setDebugState] : switches)
            setDebugState(false);
    });
    if (size <= kDebugLogNotifyBytes)
        return;
    debugLog(line);
    m_notify(QStringLiteral("Debug Log"),
                              QString::asprintf("The Debug Log has grown larger than %0.2f MB",
                                                double(size) / 1000000.0));
}

// Entries are only added, and a name given twice is kept twice. What the callback captures must
// therefore stay valid as long as the size can be checked.
void AppFolders::registerDebugSwitch(const QString &name, std::function<void(bool)> setDebugState)
{
    m_debugSwitches.emplace_back(name, std::move(setDebugState));
}

// Only builds the name; whether the file exists is not looked at. Needs setCachePaths first, or
// the result would be a bare file name with no folder.
QString AppFolders::cachePath(CacheKind kind, const QString &key) const
{
    if (key.isEmpty())
        return QString();
    const CacheFolder folder = cacheFolder(kind);
    // The dot binds tighter than the .* operator, so this reads the member of m_paths that
    // folder.folder points to. A HamCall key gives the HamCall folder, the reduced key and ".dat".
    return m_paths.*folder.folder + CacheFiles::cacheFileName(key) + QLatin1String(folder.extension);
}

// For a program in /opt/vellumar/bin the first entry is /opt/vellumar/share/vellumar/data_files;
// cleanPath folds the ".." away, which also keeps the alert's list readable.
QStringList AppFolders::shippedDataFilesFolders(const QString &programFolder, const QString &sourceFolder)
{
    const QDir program(programFolder);
    return {QDir::cleanPath(program.absoluteFilePath(QStringLiteral("../share/vellumar/data_files"))),
            QDir::cleanPath(sourceFolder + QStringLiteral("/data_files"))};
}

QStringList AppFolders::shippedDataFilesFolders()
{
    // A variable set to nothing counts as unset. Otherwise the list has this one entry, so a
    // mistyped folder is reported as missing instead of being quietly replaced by the installed
    // one.
    const QString overridden = qEnvironmentVariable("VELLUMAR_DATA_FILES");
    if (!overridden.isEmpty())
        return {QDir::cleanPath(overridden)};
    return shippedDataFilesFolders(QCoreApplication::applicationDirPath(), QStringLiteral(VELLUMAR_SOURCE_DIR));
}

// The order of the list is the order of preference. A plain file of that name does not count,
// while a link to a folder does.
QString AppFolders::firstExistingFolder(const QStringList &folders)
{
    for (const QString &folder : folders) {
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return QString();
}

// Looks at the disk anew on each call; nothing is cached.
QString AppFolders::shippedDataFilesPath() { return firstExistingFolder(shippedDataFilesFolders()); }

// A false result only follows the alert; going on or stopping is left to the caller.
bool AppFolders::checkShippedDataFiles(const QStringList &folders)
{
    const QString found = firstExistingFolder(folders);
    if (!found.isEmpty()) {
        debugLog(QStringLiteral("checkShippedDataFiles:using %1").arg(found));
        return true;
    }
    UserAlert alert;
    alert.message = QStringLiteral("Vellumar's data files are missing");
    alert.informativeText = QStringLiteral("Band plans, countries, flags and maps cannot be read. "
                                           "Looked for a data_files folder in:\n%1\n\nReinstall Vellumar.")
                                .arg(folders.join(QLatin1Char('\n')));
    alert.origin = QStringLiteral("checkShippedDataFiles");
    UserAlertPresenter::present(alert);
    return false;
}
