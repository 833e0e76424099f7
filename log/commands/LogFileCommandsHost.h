#pragma once

#include "log/commands/LogCheckReport.h"
#include "platform/DispatchQueue.h"

class QSODataSource;
class QString;
struct AppFolderPaths;

// What the Log menu's maintenance commands need of the running program: the
// folders, the open log, a queue for the long work, the desktop notice and
// the reference lists the log check checks against.
class LogFileCommandsHost
{
public:
    virtual ~LogFileCommandsHost() = default;

    virtual const AppFolderPaths &paths() const = 0;
    // Null while no log is open.
    virtual QSODataSource *qsoDataSource() const = 0;
    virtual DispatchQueuePtr backgroundQueue() const = 0;
    virtual void showNotificationWithTitle(const QString &title, const QString &informativeText) = 0;
    virtual LogCheckReport::Sources logCheckSources() const = 0;
};
