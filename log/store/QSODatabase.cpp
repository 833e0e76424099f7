/*
 * Runs one SQLite connection to a log file, from opening and version check through creation or
 * upgrade to reading and writing rows. Operations on the connection take the recursive mutex first
 * and then test m_db. Work on contacts goes to m_rows, which is created with the connection and
 * dropped when it closes. Failures that are kept for the caller end up in m_lastError, which later
 * failures overwrite.
 */
#include "log/store/QSODatabase.h"

#include "log/store/QSORowMapping.h"
#include "log/store/QSOSchema.h"
#include "log/store/QSOSchemaVersion.h"
#include "log/store/QSOSqlStatement.h"
#include "log/store/QSOSqlTransaction.h"
#include "log/store/SqliteLibrary.h"
#include "platform/DebugLog.h"

#include <QRegularExpression>

#include <sqlite3.h>
#include <thread>

namespace {

// With the pause below, a locked file is retried for about 15 x 100 ms = 1.5 seconds before the
// statement fails.
constexpr int kBusyRetries = 15;
constexpr std::chrono::milliseconds kBusyPause{100};

// Our own mutex serialises every use of the connection, so SQLite's mutex
// per call (two per column read on a load) would only cost time.
int openFlags(QSODatabase::OpenMode mode)
{
    switch (mode) {
    case QSODatabase::OpenMode::ReadOnly:
        return SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
    case QSODatabase::OpenMode::ReadWrite:
        return SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    case QSODatabase::OpenMode::ReadWriteCreate:
        // Leaves the switch for the return below, which also serves as the answer for a value
        // outside the enum.
        break;
    }
    return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
}

// Keeps NULL apart from an empty text and integers at 64 bits. Any other type, floating point
// included, is read as text.
QVariant columnValue(const QSOSqlStatement &statement, int column)
{
    switch (sqlite3_column_type(statement.handle(), column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return statement.columnInt64(column);
    default:
        return statement.columnText(column);
    }
}

} // namespace

QSODatabase::QSODatabase(QSOLogNotifier *notifier)
    : m_notifier(notifier)
{
}

QSODatabase::~QSODatabase()
{
    close();
}

// Refuses to open while a connection exists, even for the same path; close has to succeed first.
bool QSODatabase::open(const QString &path, OpenMode mode)
{
    std::lock_guard lock(m_mutex);
    if (m_db)
        return false;
    // SQLite takes library-wide settings only before it is initialised, which the first open
    // brings about, so this has to stay ahead of it.
    SqliteLibrary::configureOnce();
    sqlite3 *db = nullptr;
    const int result = sqlite3_open_v2(path.toUtf8().constData(), &db, openFlags(mode), nullptr);
    if (result != SQLITE_OK) {
        // A failed open usually still delivers a handle that carries the message and has to be
        // closed. It is null when SQLite could not allocate one; the message then comes from the
        // result code, and closing null does nothing.
        m_lastError = db ? QSOSqlStatement::errorMessage(db) : QString::fromUtf8(sqlite3_errstr(result));
        sqlite3_close(db);
        return false;
    }
    m_db = db;
    m_path = path;
    m_rows = std::make_unique<QSORowMapping>(m_db);
    // If this or the busy handler cannot be set, the failure is logged and the file still counts
    // as open.
    if (sqlite3_extended_result_codes(m_db, 1) != SQLITE_OK)
        debugLog(QStringLiteral("initializeDatabase:Failed to enable extended result codes: %1")
                     .arg(QSOSqlStatement::errorMessage(m_db)));
    if (sqlite3_busy_handler(m_db, &QSODatabase::busyHandler, nullptr) != SQLITE_OK)
        debugLog(QStringLiteral("initializeDatabase:sqlite3_busy_handler:Error:%1 %2")
                     .arg(sqlite3_errcode(m_db))
                     .arg(QSOSqlStatement::errorMessage(m_db)));
    return true;
}

bool QSODatabase::close()
{
    std::lock_guard lock(m_mutex);
    if (!m_db)
        return true;
    // sqlite3_close refuses with SQLITE_BUSY while prepared statements remain, so the cached ones
    // have to go first.
    m_rows->finalizeStatements();
    if (sqlite3_close(m_db) != SQLITE_OK) {
        rememberError();
        return false;
    }
    m_db = nullptr;
    m_rows.reset();
    return true;
}

bool QSODatabase::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_db != nullptr;
}

// Still answers the last opened path after close, which does not clear it.
QString QSODatabase::path() const
{
    std::lock_guard lock(m_mutex);
    return m_path;
}

QString QSODatabase::lastErrorMessage() const
{
    std::lock_guard lock(m_mutex);
    return m_lastError;
}

int QSODatabase::readVersion()
{
    std::lock_guard lock(m_mutex);
    if (!m_db)
        return QSOSchemaVersion::notADatabase;
    const int version = QSOSchemaVersion::read(m_db);
    if (version == QSOSchemaVersion::notADatabase)
        rememberError();
    return version;
}

bool QSODatabase::createLogTable()
{
    std::lock_guard lock(m_mutex);
    if (!m_db)
        return false;
    if (!QSOSchemaVersion::hasNoTables(m_db)) {
        debugLog(QStringLiteral("createDBTable:%1 already holds tables, no log table created").arg(m_path));
        // Written by hand because no SQLite call failed here, so the connection has no fitting
        // message to offer.
        m_lastError = QStringLiteral("not a Vellumar log file");
        return false;
    }
    debugLog(QStringLiteral("createDBTable %1").arg(QSOSchema::currentTableName()));
    QSOSqlStatement create(m_db, QSOSchema::createTableStatement(QSOSchema::currentVersion));
    if (!create.isPrepared()) {
        debugLog(QStringLiteral("createDBTable:SQLite:prepare:error result:[%1]").arg(create.prepareResult()));
        rememberError();
        return false;
    }
    const int stepResult = create.step();
    if (stepResult != SQLITE_DONE) {
        debugLog(QStringLiteral("createDBTable:SQLite:step:error result:[%1]").arg(stepResult));
        rememberError();
        return false;
    }
    debugLog(QStringLiteral("createDBTable:%1 OK").arg(QSOSchema::currentTableName()));
    return true;
}

bool QSODatabase::upgrade(int fromVersion, const QSOSchemaUpgrader::StepObserver &beforeStep)
{
    std::lock_guard lock(m_mutex);
    if (!m_db)
        return false;
    // The upgrader lives for this call alone, so its backup version and blocker are copied out
    // below, whether or not the upgrade succeeded.
    QSOSchemaUpgrader upgrader(m_db, m_path, m_notifier);
    upgrader.setStatementHook(m_statementHook);
    const bool upgraded = upgrader.upgrade(fromVersion, beforeStep);
    m_backupVersion = upgrader.backupVersion();
    m_upgradeBlocker = upgrader.blocker();
    if (!upgraded) {
        rememberError();
        // The upgrader's own reason says more than SQLite's last message and replaces it, so it
        // has to come second.
        if (!upgrader.failureReason().isEmpty())
            m_lastError = upgrader.failureReason();
    }
    return upgraded;
}

int QSODatabase::backupVersion() const
{
    std::lock_guard lock(m_mutex);
    return m_backupVersion;
}

QSOSchemaUpgrader::Blocker QSODatabase::upgradeBlocker() const
{
    std::lock_guard lock(m_mutex);
    return m_upgradeBlocker;
}

int QSODatabase::newerLogTableVersion()
{
    std::lock_guard lock(m_mutex);
    QStringList names;
    if (!m_db || !QSOSchemaVersion::tableNames(m_db, &names))
        return 0;
    int newest = 0;
    // Exactly three digits up to the end of the name: "qso_table_v012" gives 12, while
    // "qso_table_v12" and "qso_table_v012_old" are passed over.
    static const QRegularExpression versioned(QStringLiteral("^qso_table_v(\\d{3})$"));
    for (const QString &name : std::as_const(names)) {
        const QRegularExpressionMatch match = versioned.match(name);
        if (match.hasMatch())
            newest = std::max(newest, match.captured(1).toInt());
    }
    return newest > QSOSchema::newestKnownVersion ? newest : 0;
}

bool QSODatabase::holdsAnyTable()
{
    std::lock_guard lock(m_mutex);
    return m_db && !QSOSchemaVersion::hasNoTables(m_db);
}

void QSODatabase::setUpgradeStatementHook(QSOSchemaUpgrader::StatementHook hook)
{
    std::lock_guard lock(m_mutex);
    m_statementHook = std::move(hook);
}

bool QSODatabase::dropTable(const QString &tableName)
{
    std::lock_guard lock(m_mutex);
    return m_db && QSOSchemaVersion::dropTable(m_db, tableName);
}

QList<QVariantMap> QSODatabase::columnsForTable(const QString &tableName)
{
    std::lock_guard lock(m_mutex);
    QList<QVariantMap> columns;
    if (!m_db)
        return columns;
    QSOSqlStatement info(m_db, QStringLiteral("SELECT cid, name, type, \"notnull\", dflt_value, pk "
                                              "FROM pragma_table_info(?);"));
    if (!info.isPrepared())
        return columns;
    info.bindText(1, tableName);
    while (info.step() == SQLITE_ROW) {
        QVariantMap column;
        column.insert(QStringLiteral("cid"), info.columnInt64(0));
        column.insert(QStringLiteral("name"), info.columnText(1));
        column.insert(QStringLiteral("type"), info.columnText(2));
        column.insert(QStringLiteral("notnull"), info.columnInt64(3));
        // Read by type so that a missing default stays a null variant; a default that exists is
        // always handed out as text.
        const QVariant defaultValue = columnValue(info, 4);
        column.insert(QStringLiteral("default"), defaultValue.isNull() ? QVariant() : QVariant(defaultValue.toString()));
        column.insert(QStringLiteral("pk"), info.columnInt64(5));
        columns.append(column);
    }
    return columns;
}

bool QSODatabase::vacuum()
{
    std::lock_guard lock(m_mutex);
    if (!m_db)
        return false;
    // SQLite refuses VACUUM inside a transaction, so this cannot succeed from the work given to
    // runInTransaction.
    if (QSOSqlStatement::execute(m_db, QStringLiteral("VACUUM;")) != SQLITE_OK) {
        rememberError();
        debugLog(QStringLiteral("vacuum:sqlite3_exec:Error:[%1]").arg(m_lastError));
        return false;
    }
    return true;
}

std::optional<QSOObject> QSODatabase::initWithPrimaryKey(qint64 key)
{
    std::lock_guard lock(m_mutex);
    if (!m_db)
        return std::nullopt;
    return m_rows->initWithPrimaryKey(key, this);
}

bool QSODatabase::insertRecord(QSOObject &qso)
{
    std::lock_guard lock(m_mutex);
    return m_db && m_rows->insertIntoDatabase(qso, this);
}

bool QSODatabase::updateRecord(QSOObject &qso, bool verbose)
{
    std::lock_guard lock(m_mutex);
    return m_db && m_rows->updateDatabase(qso, verbose);
}

bool QSODatabase::updateColumns(QSOObject &qso, quint64 columns, bool verbose)
{
    std::lock_guard lock(m_mutex);
    return m_db && m_rows->updateColumns(qso, columns, verbose);
}

qsizetype QSODatabase::updateColumnsOfRecords(std::span<const QSORecord> records, quint64 columns, bool verbose)
{
    std::lock_guard lock(m_mutex);
    return m_db ? m_rows->updateColumnsOfRows(records, columns, verbose) : 0;
}

bool QSODatabase::deleteRecord(const QSOObject &qso, bool verbose)
{
    std::lock_guard lock(m_mutex);
    return m_db && m_rows->deleteFromDatabase(qso, verbose);
}

bool QSODatabase::loadRecords(const std::function<void(QSOObject &&)> &sink)
{
    std::lock_guard lock(m_mutex);
    return m_db && m_rows->loadAll(this, sink);
}

qint64 QSODatabase::recordCount()
{
    std::lock_guard lock(m_mutex);
    if (!m_db)
        return -1;
    QSOSqlStatement count(m_db, QStringLiteral("SELECT count(*) FROM %1").arg(QSOSchema::currentTableName()));
    return count.step() == SQLITE_ROW ? count.columnInt64(0) : -1;
}

// The work may call other operations of this object, since the mutex is recursive and the thread
// already holds it. Other threads wait until the commit or rollback is done.
bool QSODatabase::runInTransaction(const std::function<bool()> &work)
{
    std::lock_guard lock(m_mutex);
    if (!m_db)
        return false;
    QSOSqlTransaction transaction(m_db);
    if (!transaction.isActive()) {
        rememberError();
        return false;
    }
    // A commit is not attempted when the work answers false.
    if (!work() || transaction.commit() != SQLITE_OK) {
        // Must come before the rollback, whose own SQLite call would replace the message. If the
        // work gave up for a reason of its own, the text kept is simply the connection's latest
        // state.
        rememberError();
        transaction.rollback();
        return false;
    }
    return true;
}

void QSODatabase::finalizeStatements()
{
    std::lock_guard lock(m_mutex);
    // There is no row mapping while the file is closed, and then nothing to release.
    if (m_rows)
        m_rows->finalizeStatements();
}

// SQLite calls this on the thread whose statement met a lock, with count starting at 0 for each
// lock. Returning 1 tries again; returning 0 makes the statement fail with SQLITE_BUSY. The thread
// sleeps while holding m_mutex, so other users of this object wait as well.
int QSODatabase::busyHandler(void *, int count)
{
    debugLog(QStringLiteral("databaseBusyHandler:count:%1").arg(count));
    if (count >= kBusyRetries)
        return 0;
    std::this_thread::sleep_for(kBusyPause);
    return 1;
}

// Expects the mutex to be held and m_db to be set. Call it right after the failure, because the
// next SQLite call on the connection can replace the message.
void QSODatabase::rememberError()
{
    m_lastError = QSOSqlStatement::errorMessage(m_db);
}
