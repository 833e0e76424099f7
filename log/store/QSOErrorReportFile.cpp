/*
 * Creates numbered text files for error reports and writes their header and lines. create claims
 * the first free name and reports the path it tried; when it returns null, cannotCreateText turns
 * that path into a message for the user. The header goes through writeLine, and the two date
 * helpers give UTC text for the report.
 */
#include "log/store/QSOErrorReportFile.h"

#include "platform/DebugLog.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// Numbers run from 001 and gaps are filled: with 001 and 003 taken, the new file is 002.
// chosenPath must not be null, as it is written on success and on failure.
std::unique_ptr<QFile> QSOErrorReportFile::create(const QString &basePath, QString *chosenPath)
{
    int number = 1;
    QString candidate = numberedPath(basePath, number);
    while (QFileInfo::exists(candidate)) {
        // The last number is taken too. Its path is still handed back, because cannotCreateText
        // recognises this case by it.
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
    // Saved at once, since a later call may change errno.
    int error = descriptor < 0 ? errno : 0;
    if (descriptor >= 0)
        ::close(descriptor);
    // The descriptor served just to claim the name; the QFile opens the path anew for writing.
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

// The number is padded to three digits, so 7 gives "-007.txt".
QString QSOErrorReportFile::numberedPath(const QString &basePath, int number)
{
    return QStringLiteral("%1-%2.txt").arg(basePath).arg(number, 3, 10, QLatin1Char('0'));
}

QString QSOErrorReportFile::cannotCreateText(const QString &basePath, const QString &chosenPath)
{
    // Both tests are needed: a report with the last number that failed for another reason does not
    // exist, and gets the general message below.
    if (QFileInfo::exists(chosenPath) && chosenPath == numberedPath(basePath, maximumNumber))
        return QStringLiteral("All %1 numbered error reports (%2-001.txt to -999.txt) exist already; move or "
                              "delete some of them.")
            .arg(maximumNumber)
            .arg(basePath);
    return QStringLiteral("%1 could not be created.").arg(chosenPath.isEmpty() ? basePath : chosenPath);
}

// A null file is ignored, so a caller without a report, and writeHeader too, may write without
// testing.
void QSOErrorReportFile::writeLine(QFile *file, const QString &line)
{
    if (!file)
        return;
    file->write(line.toUtf8());
    file->write("\n");
}

void QSOErrorReportFile::writeHeader(QFile *file, int ruleWidth, const QString &title, const QString &database,
                                     const QString &confirmationFile, const QString &errorFile,
                                     const QString &confirmationDate)
{
    const QString rule(ruleWidth, QLatin1Char('-'));
    writeLine(file, rule);
    writeLine(file, title);
    writeLine(file, rule);
    writeLine(file, QStringLiteral("Database File:     %1").arg(database));
    writeLine(file, QStringLiteral("Confirmation File: %1").arg(confirmationFile));
    writeLine(file, QStringLiteral("Error File:        %1").arg(errorFile));
    writeLine(file, QStringLiteral("Confirmation Date: %1").arg(confirmationDate));
    writeLine(file, rule);
}

// The offset is fixed text and holds because the time is converted to UTC first. An invalid date
// gives an empty string.
QString QSOErrorReportFile::dateDescription(const QDateTime &date)
{
    return date.isValid() ? date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000")
                          : QString();
}

// Seconds are cut off, not rounded: 14:07:59 becomes "14:07". An invalid time gives an empty
// string.
QString QSOErrorReportFile::minuteText(const QDateTime &utc)
{
    if (!utc.isValid())
        return {};
    const QDateTime time = utc.toUTC();
    const QDate date = time.date();
    const QTime clock = time.time();
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", date.year(), date.month(), date.day(), clock.hour(),
                  clock.minute());
    return QString::fromLatin1(text);
}
