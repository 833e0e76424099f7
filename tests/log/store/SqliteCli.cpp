/*
 * Starts a new sqlite3 process for each call, feeds it the SQL on standard input and answers its
 * trimmed output; the two fixed queries go through the same path.
 */
#include "tests/log/store/SqliteCli.h"

#include <QProcess>

QString SqliteCli::run(const QString &dbPath, const QString &sql, bool *ok)
{
    QProcess process;
    // With -bail the shell stops at the first error and exits with a code other than zero, which
    // is how a failing statement is noticed.
    process.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), QStringLiteral("-bail"), dbPath});
    process.write(QByteArray(".mode quote\n"));
    process.write(sql.toUtf8());
    process.write("\n");
    // The end of input makes the shell exit.
    process.closeWriteChannel();
    const bool finished = process.waitForFinished(120000);
    const bool succeeded = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (ok)
        *ok = succeeded;
    if (!succeeded)
        qWarning("sqlite3 failed: %s", process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString SqliteCli::tableNames(const QString &dbPath)
{
    return run(dbPath, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name;"));
}

QString SqliteCli::integrityCheck(const QString &dbPath)
{
    return run(dbPath, QStringLiteral("PRAGMA integrity_check;"));
}
