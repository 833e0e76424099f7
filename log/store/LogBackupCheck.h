#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;

// Whether a backup file already saves what the log holds: a backup whose
// bytes differ from the log (SQLite rewrote pages while rolling back an
// interrupted step, or the log was compacted) can still hold every table and
// row of it. Only a whole file counts: one cut short, or one SQLite finds
// damaged, is no backup, however much of the log it still has.
class LogBackupCheck
{
public:
    // Reads the log through its own connection (inside the caller's read
    // transaction, so the rows cannot change while they are read).
    explicit LogBackupCheck(sqlite3 *logDb);

    // True when the file at backupPath is a whole database holding the
    // same tables with the same rows as the log.
    bool holdsTheLog(const QString &backupPath);

    // The file is as long as its header says and SQLite's quick check passes.
    static bool isWhole(const QString &path);

private:
    // A digest of every table's definition and rows, in the order stored.
    static bool contentDigest(sqlite3 *db, QByteArray *digest);

    sqlite3 *m_logDb;
    QByteArray m_logDigest; // made once, at the first backup compared
    bool m_logDigestRead = false;
};
