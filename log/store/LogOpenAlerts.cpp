/*
 * Builds the alerts for a log that cannot be opened, and the advice texts that one of them takes
 * in. The alerts are made by warning(), which adds the sentence that the file was not changed, so
 * they fit only where that holds. Nothing is shown here; the caller presents the result.
 */
#include "log/store/LogOpenAlerts.h"

#include "log/store/QSOSchema.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString unchanged = QStringLiteral("The file was not changed.");

UserAlert warning(const QString &message, const QString &text)
{
    UserAlert alert;
    alert.message = message;
    // The closing sentence follows after one blank, so the text passed in must end as a full
    // sentence.
    alert.informativeText = text + QLatin1Char(' ') + unchanged;
    alert.style = UserAlert::Style::Warning;
    return alert;
}

// Paths are shown with the platform's own separators, "\" on Windows; elsewhere they stay as they
// are.
QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

UserAlert LogOpenAlerts::newerVersion(const QString &path, int version)
{
    return warning(QStringLiteral("This log was written by a newer version of Vellumar"),
                   QStringLiteral("%1 is a log of version %2; this program reads logs up to version %3. Open it "
                                  "with the newer Vellumar that wrote it, or choose another log from the File menu.")
                       .arg(shown(path))
                       .arg(version)
                       .arg(QSOSchema::currentVersion));
}

UserAlert LogOpenAlerts::notAVellumarLog(const QString &path)
{
    // The title has room for the file name only, "other.sql" for "/logs/other.sql"; the text below
    // gives the full path.
    return warning(QStringLiteral("%1 is not a Vellumar log").arg(QFileInfo(path).fileName()),
                   QStringLiteral("%1 is a database of another program: it holds no table of a Vellumar log. "
                                  "Choose a Vellumar log from the File menu.")
                       .arg(shown(path)));
}

UserAlert LogOpenAlerts::damagedLog(const QString &path, const QString &reason)
{
    // The absolute path names a real folder even when the log was given by a relative one. Only
    // the last extension is cut for the backup name, so "club.2.sql" gives "club.2".
    const QFileInfo info(path);
    return warning(QStringLiteral("The log file is damaged"),
                   QStringLiteral("%1 is damaged: its contacts could not be read (%2). The backups made before each "
                                  "update of the log are kept in %3, named %4.v…_backup….sql: open one of them from the "
                                  "File menu, or restore the log from your own backup.")
                       .arg(shown(path), reason, shown(info.absolutePath()), info.completeBaseName()));
}

// The reason is set in the middle of a sentence after "but", so it needs a small first letter and
// no full stop. The advice follows as a sentence of its own.
UserAlert LogOpenAlerts::cannotBeUpdated(const QString &path, int version, const QString &reason,
                                         const QString &advice)
{
    return warning(QStringLiteral("This log cannot be updated"),
                   QStringLiteral("%1 is a log of version %2 and must be updated to version %3 before it can be "
                                  "opened, but %4. %5")
                       .arg(shown(path))
                       .arg(version)
                       .arg(QSOSchema::currentVersion)
                       .arg(reason, advice));
}

QString LogOpenAlerts::folderAdvice(const QString &path)
{
    // Names the folder and not the file, since SQLite creates its journal beside the log and needs
    // to write there.
    return QStringLiteral("Allow writing in %1 (or copy the log to a folder you can write), then open it again.")
        .arg(shown(QFileInfo(path).absolutePath()));
}

QString LogOpenAlerts::fileAdvice()
{
    return QStringLiteral("Make the file writable (or copy it), then open it again.");
}
