/*
 * Runs the Log menu's maintenance commands. For the log check and the compression, a command
 * collects what it needs from the host, the long work goes to the background queue, and the result
 * returns to the main queue, where windows may be touched. A QPointer guards that return, because
 * the commands object may be gone by then. The folder commands run at once through the replaceable
 * showFile function. A report that no viewer takes goes to the program's own window, and a folder
 * that no file manager shows is named in a warning.
 */
#include "log/commands/LogFileCommands.h"

#include "core/AppFolderPaths.h"
#include "platform/desktop/FileViewer.h"
#include "log/commands/LogCheckReportWindow.h"
#include "log/commands/LogFileCommandsHost.h"
#include "core/UserAlert.h"
#include "platform/desktop/OpenFileWithApp.h"
#include "log/store/LogCompressor.h"
#include "log/store/QSODataSource.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>

#include <cerrno>
#include <cstring>

namespace {

const QString kReportName = QStringLiteral("log check report.txt");
const QString kConfirmationsLogName = QStringLiteral("ADIF confirmations_log.txt");

QString inFolder(const QString &folder, const QString &name) { return QDir(folder).filePath(name); }

} // namespace

LogFileCommands::LogFileCommands(LogFileCommandsHost &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
    openReport = [](const QString &path) { return openFileWithApp(path, QStringLiteral("TextEdit"), true); };
    showFile = [](const QString &path) { return showFileInFileViewer(path); };
}

// Defined here, where LogCheckReportWindow is a complete type, because the unique_ptr to it must
// be able to delete it.
LogFileCommands::~LogFileCommands() = default;

void LogFileCommands::addMenuItems(QMenu *logMenu)
{
    if (!logMenu)
        return;
    logMenu->addSeparator();
    // The member pointer lets one helper create, name and connect the action of each command
    // below.
    const auto add = [this, logMenu](const QString &title, const QString &name, void (LogFileCommands::*command)()) {
        QAction *action = logMenu->addAction(title);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, command);
    };
    add(QStringLiteral("Log Check"), QStringLiteral("logCheck"), &LogFileCommands::logCheck);
    add(QStringLiteral("Compress Log"), QStringLiteral("compressLog"), &LogFileCommands::compressLog);
    add(QStringLiteral("Show Log Folder"), QStringLiteral("showLogFolder"), &LogFileCommands::showLogFolder);
    add(QStringLiteral("Show Debug Log Folder"), QStringLiteral("showDebugLogFolder"), &LogFileCommands::showDebugLogFolder);
    add(QStringLiteral("Show Confirmation Log"), QStringLiteral("showConfirmationLog"), &LogFileCommands::showConfirmationLog);
}

void LogFileCommands::logCheck()
{
    QSODataSource *store = m_host.qsoDataSource();
    // Tested before the file is opened, because opening truncates it: a refused check leaves the
    // former report intact.
    if (!store || !store->dataBaseOpen() || store->dataBaseBusy()) {
        debugLog(QStringLiteral("logCheck: db closed or busy"));
        m_host.showNotificationWithTitle(QStringLiteral("Log Check"), QStringLiteral("db closed or busy"));
        return;
    }
    const QString path = inFolder(m_host.paths().logPath, kReportName);
    // A QFile cannot be copied, so a shared pointer carries the open file into the background job
    // and frees it with the last holder.
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        // Saved at once, since building the message may itself change errno.
        const int error = errno;
        debugLog(QStringLiteral("logCheck: Failed to open Log Check file, Error:%1(%2) path:%3")
                     .arg(QString::fromLocal8Bit(std::strerror(error)))
                     .arg(error)
                     .arg(path));
        m_host.showNotificationWithTitle(QStringLiteral("Log Check"), QStringLiteral("Failed to open Log Check file"));
        return;
    }
    QPointer<LogFileCommands> self(this);
    // The sources are fetched now and travel in the job by value, so the job does not call back
    // into the host from the background queue.
    m_host.backgroundQueue()->async([self, store, file, path, sources = m_host.logCheckSources()] {
        // Without a snapshot the list is empty and the report is still written, with a count of 0
        // QSOs.
        const QSOList qsos = store->getFullLogSnapShot().value_or(QSOList());
        LogCheckReport::write(*file, qsos, path, Clock::nowUtc(), sources);
        // Closing flushes the buffered text, so the viewer started next finds the whole report on
        // disk.
        file->close();
        DispatchQueue::main()->async([self, path] {
            // Tested on the main queue, right before use, because the commands may have been
            // deleted while the job ran.
            if (!self)
                return;
            self->showReport(path);
            emit self->logCheckWritten(path);
        });
    });
}

void LogFileCommands::showReport(const QString &path)
{
    if (openReport && openReport(path))
        return;
    // Created at the first need and then kept, so a later report replaces the text in the same
    // window.
    if (!m_reportWindow)
        m_reportWindow = std::make_unique<LogCheckReportWindow>();
    if (!m_reportWindow->showReport(path))
        debugLog(QStringLiteral("logCheck: could not show the report %1").arg(path));
}

void LogFileCommands::compressLog()
{
    QSODataSource *store = m_host.qsoDataSource();
    // The path is copied here, so the background job works without the data source.
    const QString logPath = store ? store->dbname() : QString();
    QPointer<LogFileCommands> self(this);
    m_host.backgroundQueue()->async([self, logPath] {
        const LogCompressor::Result result = LogCompressor::compressLog(logPath);
        DispatchQueue::main()->async([self, result] {
            if (!self)
                return;
            if (result.ok) {
                self->showFileOrSay(result.archivePath);
            } else {
                UserAlert alert;
                alert.message = QStringLiteral("The log could not be compressed");
                alert.informativeText = result.error;
                alert.style = UserAlert::Style::Warning;
                UserAlertPresenter::present(alert);
            }
            // Emitted for success and failure alike, so a listener must look at the error or at
            // the empty archive path.
            emit self->logCompressed(result.archivePath, result.error);
        });
    });
}

void LogFileCommands::showLogFolder()
{
    QSODataSource *store = m_host.qsoDataSource();
    const QString logPath = store ? store->dbname() : QString();
    // An open log is shown by its own file path; without one, the configured log folder is shown
    // instead.
    showFileOrSay(logPath.isEmpty() ? m_host.paths().logPath : logPath);
}

void LogFileCommands::showDebugLogFolder() { showFileOrSay(m_host.paths().debugLogFilePath); }

void LogFileCommands::showFileOrSay(const QString &path)
{
    if (showFile(path))
        return;
    const QFileInfo shown(path);
    // absolutePath() names the folder that holds an entry, which would be one level too high for a
    // folder itself: /logs/a.sql gives /logs, but the folder /logs/debug must stay /logs/debug.
    const QString folder = shown.isDir() ? QDir(path).absolutePath() : shown.absolutePath();
    UserAlertPresenter::presentWarning(QStringLiteral("No file manager could show %1").arg(folder),
                                       QStringLiteral("Open the folder by hand: %1").arg(folder),
                                       QStringLiteral("showFile"));
}

void LogFileCommands::showConfirmationLog()
{
    const QString path = inFolder(m_host.paths().adifConfirmationsPath, kConfirmationsLogName);
    // A missing file ends the command with a line in the debug log and no message on screen.
    if (!QFile::exists(path)) {
        debugLog(QStringLiteral("showConfirmationLog:no file %1").arg(path));
        return;
    }
    openFileWithApp(path, QString(), true);
}
