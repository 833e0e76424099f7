/*
 * Decides whether a backup file is intact and has the same content as the open log. holdsTheLog
 * first lets isWhole compare the file's length with its header and run SQLite's check, then
 * compares SHA-256 digests of table definitions and rows. The log's digest is made once and kept,
 * so one object serves one unchanging state of the log.
 */
#include "log/store/LogBackupCheck.h"

#include "log/store/QSOSqlStatement.h"
#include "log/store/SqliteLibrary.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtEndian>

#include <sqlite3.h>

namespace {

constexpr int kHeaderBytes = 100;

// Opened for reading only: checking a backup never changes it.
class ReadOnlyDatabase
{
public:
    explicit ReadOnlyDatabase(const QString &path)
    {
        SqliteLibrary::configureOnce();
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            // SQLite can hand back a handle even when opening fails, and it must still be closed.
            // The null left in m_db tells callers that nothing was opened.
            sqlite3_close(m_db);
            m_db = nullptr;
        }
    }
    ~ReadOnlyDatabase() { sqlite3_close(m_db); }
    ReadOnlyDatabase(const ReadOnlyDatabase &) = delete;
    ReadOnlyDatabase &operator=(const ReadOnlyDatabase &) = delete;
    sqlite3 *handle() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
};

// The size the header promises: page size times page count.
qint64 sizeInHeader(const QString &path)
{
    // Gives -1 for a file that cannot be opened, is shorter than the header or does not start as
    // an SQLite database.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray header = file.read(kHeaderBytes);
    if (header.size() != kHeaderBytes || !header.startsWith("SQLite format 3"))
        return -1;
    const auto *bytes = reinterpret_cast<const uchar *>(header.constData());
    qint64 pageSize = qFromBigEndian<quint16>(bytes + 16);
    // The 16-bit field cannot hold 65536, so the SQLite format writes 1 for it. A page size of
    // 4096 with 10 pages gives 40960 bytes.
    if (pageSize == 1)
        pageSize = 65536;
    const qint64 pageCount = qFromBigEndian<quint32>(bytes + 28);
    return pageSize * pageCount;
}

// Type and length go in before the bytes, so neighbouring values cannot run together: "ab", "c"
// and "a", "bc" give different digests, and a NULL differs from an empty text.
void addValue(QCryptographicHash &sha, sqlite3_stmt *row, int column)
{
    const int type = sqlite3_column_type(row, column);
    sha.addData(QByteArrayView(reinterpret_cast<const char *>(&type), sizeof type));
    // The value is fetched before its length is asked, because reading a number as text converts
    // it and the length must be that of the converted form.
    const void *bytes = type == SQLITE_BLOB ? sqlite3_column_blob(row, column) : sqlite3_column_text(row, column);
    const int length = sqlite3_column_bytes(row, column);
    sha.addData(QByteArrayView(reinterpret_cast<const char *>(&length), sizeof length));
    if (bytes && length > 0)
        sha.addData(QByteArrayView(static_cast<const char *>(bytes), length));
}

} // namespace

LogBackupCheck::LogBackupCheck(sqlite3 *logDb)
    : m_logDb(logDb)
{
}

bool LogBackupCheck::holdsTheLog(const QString &backupPath)
{
    if (!isWhole(backupPath))
        return false;
    // The flag is set before the result is known, so a log that could not be read is not read
    // again and every later comparison answers false.
    if (!m_logDigestRead) {
        m_logDigestRead = true;
        if (!contentDigest(m_logDb, &m_logDigest))
            m_logDigest.clear();
    }
    if (m_logDigest.isEmpty())
        return false;
    const ReadOnlyDatabase backup(backupPath);
    QByteArray backupDigest;
    return backup.handle() && contentDigest(backup.handle(), &backupDigest) && backupDigest == m_logDigest;
}

bool LogBackupCheck::isWhole(const QString &path)
{
    const qint64 promised = sizeInHeader(path);
    // The cheap length test comes before the database is opened; a header with a page count of 0
    // is turned away here too.
    if (promised <= 0 || QFile(path).size() != promised)
        return false;
    const ReadOnlyDatabase backup(path);
    if (!backup.handle())
        return false;
    // A sound database gives exactly one row, "ok"; problems come as other text, and the second
    // step confirms that nothing follows.
    QSOSqlStatement check(backup.handle(), QStringLiteral("PRAGMA quick_check;"));
    return check.isPrepared() && check.step() == SQLITE_ROW && check.columnText(0) == QLatin1String("ok")
           && check.step() == SQLITE_DONE;
}

bool LogBackupCheck::contentDigest(sqlite3 *db, QByteArray *digest)
{
    QCryptographicHash sha(QCryptographicHash::Sha256);
    // Sorting by name makes the order in which tables were created irrelevant. The rows below are
    // not sorted, so the same rows stored in another order give another digest.
    QSOSqlStatement tables(db, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' "
                                              "AND name NOT LIKE 'sqlite_%' ORDER BY name;"));
    if (!tables.isPrepared())
        return false;
    int result;
    while ((result = tables.step()) == SQLITE_ROW) {
        const QString name = tables.columnText(0);
        sha.addData(name.toUtf8());
        sha.addData(tables.columnText(1).toUtf8());
        // The name comes from the file's own schema: quoted as an identifier.
        QString quoted = name;
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        QSOSqlStatement rows(db, QStringLiteral("SELECT * FROM \"%1\";").arg(quoted));
        if (!rows.isPrepared())
            return false;
        const int columns = sqlite3_column_count(rows.handle());
        int rowResult;
        while ((rowResult = rows.step()) == SQLITE_ROW) {
            for (int column = 0; column < columns; ++column)
                addValue(sha, rows.handle(), column);
        }
        // An error in mid-table must fail the digest, or a partly read table would be compared as
        // if it were complete.
        if (rowResult != SQLITE_DONE)
            return false;
    }
    if (result != SQLITE_DONE)
        return false;
    *digest = sha.result();
    return true;
}
