#pragma once

#include "log/commands/LogCheckReport.h"

#include <QObject>
#include <functional>
#include <memory>

class LogCheckReportWindow;
class LogFileCommandsHost;
class QMenu;

// The Log menu's maintenance commands: the log check, compressing the log,
// showing the log, debug-log and confirmation files. Long work runs on the
// delegate's background queue; the results are shown on the main queue.
class LogFileCommands : public QObject
{
    Q_OBJECT

public:
    explicit LogFileCommands(LogFileCommandsHost &host, QObject *parent = nullptr);
    ~LogFileCommands() override;

    void addMenuItems(QMenu *logMenu);

    void logCheck();
    void compressLog();
    void showLogFolder();
    void showDebugLogFolder();
    void showConfirmationLog();

    // Opens the report in the desktop's text viewer, or in the program's own
    // window when the desktop has none.
    void showReport(const QString &path);
    // Null until a report needed the program's own window.
    LogCheckReportWindow *reportWindow() const { return m_reportWindow.get(); }

    // Tests watch what would be opened or shown instead of the desktop;
    // openReport answers whether a viewer took the report, showFile whether a
    // file manager showed it.
    std::function<bool(const QString &path)> openReport;
    std::function<bool(const QString &path)> showFile;

signals:
    // A finished log check (the report's path) or compression (the archive, empty on failure).
    void logCheckWritten(const QString &reportPath);
    void logCompressed(const QString &archivePath, const QString &error);

private:
    // Shows the file; when no file manager can, the user is told so.
    void showFileOrSay(const QString &path);

    LogFileCommandsHost &m_host;
    std::unique_ptr<LogCheckReportWindow> m_reportWindow;
};
