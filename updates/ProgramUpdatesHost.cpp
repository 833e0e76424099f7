/*
 * Supplies the host's default answers from Qt's application object, desktop services and standard
 * paths; a delegate may override each one.
 */
#include "updates/ProgramUpdatesHost.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QStandardPaths>

QString ProgramUpdatesHost::shortVersionString() const
{
    return QCoreApplication::applicationVersion();
}

QString ProgramUpdatesHost::buildVersion() const
{
    return QCoreApplication::applicationVersion();
}

void ProgramUpdatesHost::openURL(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

QString ProgramUpdatesHost::downloadsPath() const
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // Qt returns an empty path when it cannot determine the location.
    return downloads.isEmpty() ? QDir::homePath() + QStringLiteral("/Downloads") : downloads;
}
