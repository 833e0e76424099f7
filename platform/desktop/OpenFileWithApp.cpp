/*
 * Opens a file in one of two ways, after checking that it exists and that the application is given
 * as a bare name. A program found for the name is started detached with null standard streams;
 * without one, the desktop picks the application. Each refusal or failure on the way is logged and
 * ends in false.
 */
#include "platform/desktop/OpenFileWithApp.h"

#include "platform/DebugLog.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

void logOpenError(const QString &reason)
{
    debugLog(QStringLiteral("openFileWithApp:error %1").arg(reason));
}

} // namespace

bool openFileWithApp(const QString &filePath, const QString &applicationName, bool bringToFront)
{
    Q_UNUSED(bringToFront)
    const QFileInfo file(filePath);
    if (filePath.isEmpty() || !file.exists()) {
        logOpenError(QStringLiteral("no file at path %1").arg(filePath));
        return false;
    }
    // A name, not a path: callers name an application, and a path here
    // would start whatever it points at.
    if (applicationName.contains(QLatin1Char('/'))) {
        logOpenError(QStringLiteral("not an application name: %1").arg(applicationName));
        return false;
    }
    // Absolute, so the argument can never be read as an option.
    const QString absolutePath = file.absoluteFilePath();
    // An empty name skips the search, which leaves program empty and sends the file to the desktop
    // below.
    const QString program =
        applicationName.isEmpty() ? QString() : QStandardPaths::findExecutable(applicationName);
    if (!program.isEmpty()) {
        QProcess process;
        process.setProgram(program);
        process.setArguments({absolutePath});
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        if (process.startDetached())
            return true;
        logOpenError(QStringLiteral("could not start %1: %2").arg(program, process.errorString()));
        // A program that was found but failed to start ends here; the desktop's default is not
        // tried after it.
        return false;
    }
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(absolutePath)))
        return true;
    logOpenError(QStringLiteral("no application opened %1").arg(absolutePath));
    return false;
}
