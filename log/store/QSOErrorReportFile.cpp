#include "log/store/QSOErrorReportFile.h"

#include "platform/DebugLog.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

std::unique_ptr<QFile> QSOErrorReportFile::create(const QString &basePath, QString *chosenPath)
{
    int number = 1;
    QString candidate = numberedPath(basePath, number);
    while (QFileInfo::exists(candidate)) {
        if (number == maximumNumber) {
            *chosenPath = candidate;
            debugLog(QStringLiteral("new_error_file: Failed to open file:[%1] Too many error files: %2")
                         .arg(candidate)
                         .arg(maximumNumber, 3, 10, QLatin1Char('0')));
            return nullptr;
        }
        candidate = numberedPath(basePath, ++number);
    }
    *chosenPath = candidate;
    // Exclusive creation: a name taken between the test and the open is never emptied.
    const int descriptor = ::open(QFile::encodeName(candidate).constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    int error = descriptor < 0 ? errno : 0;
    if (descriptor >= 0)
        ::close(descriptor);
    auto file = std::make_unique<QFile>(candidate);
    if (descriptor < 0 || !file->open(QIODevice::WriteOnly)) {
        if (error == 0)
            error = errno;
        debugLog(QStringLiteral("new_error_file: Failed to open file:[%1] Error:%2(%3)")
                     .arg(candidate, QString::fromLocal8Bit(std::strerror(error)))
                     .arg(error));
        return nullptr;
    }
    return file;
}

QString QSOErrorReportFile::numberedPath(const QString &basePath, int number)
{
    return QStringLiteral("%1-%2.txt").arg(basePath).arg(number, 3, 10, QLatin1Char('0'));
}
