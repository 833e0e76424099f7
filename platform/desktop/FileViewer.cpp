/*
 * Tries the file manager on the session bus first and opens the containing folder when that
 * service is unavailable or answers with an error. The bus call blocks until the answer or a
 * time-out, so the caller waits for it.
 */
#include "platform/desktop/FileViewer.h"

#include "platform/DebugLog.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

bool showFileInFileViewer(const QString &filePath)
{
    const QFileInfo file(filePath);
    // The path goes to another process with its own working directory, so a relative one would
    // mean nothing there.
    const QString absolute = file.absoluteFilePath();
    QDBusInterface manager(QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
                           QStringLiteral("org.freedesktop.FileManager1"), QDBusConnection::sessionBus());
    if (manager.isValid()) {
        const QDBusMessage reply = manager.call(QStringLiteral("ShowItems"),
                                                QStringList{QUrl::fromLocalFile(absolute).toString()}, QString());
        if (reply.type() != QDBusMessage::ErrorMessage)
            return true;
        debugLog(QStringLiteral("showFileInFileViewer:ShowItems failed:%1").arg(reply.errorMessage()));
    }
    // The folder, not the file: for /tmp/a.txt this opens /tmp.
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(file.absolutePath())))
        return true;
    debugLog(QStringLiteral("showFileInFileViewer:cannot open folder %1").arg(file.absolutePath()));
    return false;
}
