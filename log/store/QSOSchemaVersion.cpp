/*
 * Finds the log table's version from the table names in the file and repairs what a broken-off
 * upgrade step left. read() scans the names, then hands each leftover temporary table to
 * recoverLeftover(), which drops it when empty, renames it back when no log table exists, or
 * merges its rows into the log table. When a case is unclear or a statement fails, the leftover
 * stays and the reason is logged. Only a rename can change the version, so only then does read()
 * scan again.
 */
#include "log/store/QSOSchemaVersion.h"

#include "log/store/QSOSchema.h"
#include "log/store/QSOSqlStatement.h"
#include "log/store/QSOSqlTransaction.h"
#include "platform/DebugLog.h"

#include <sqlite3.h>

namespace {

// Failure gives -1 and not 0, and the difference matters: recoverLeftover() drops a table that
// counts 0 rows.
qint64 rowCount(sqlite3 *db, const QString &tableName)
{
    QSOSqlStatement count(db, QStringLiteral("SELECT count(*) FROM %1;").arg(QSOSchema::quotedIdentifier(tableName)));
    if (count.step() != SQLITE_ROW)
        return -1;
    return count.columnInt64(0);
}

QStringList columnNames(sqlite3 *db, const QString &tableName)
{
    QStringList names;
    QSOSqlStatement info(db, QStringLiteral("SELECT name FROM pragma_table_info(?);"));
    info.bindText(1, tableName);
    while (info.step() == SQLITE_ROW)
        names.append(info.columnText(0));
    return names;
}

QString quotedList(const QStringList &names)
{
    QStringList quoted;
    for (const QString &name : names)
        quoted.append(QSOSchema::quotedIdentifier(name));
    return quoted.join(QStringLiteral(", "));
}

// Copies the leftover's rows into the log table on the columns both share.
// When the log table already has rows, the copy of the interrupted step went
// through (a single INSERT is atomic), and only rows it lacks are added.
bool copyRowsInto(sqlite3 *db, const QString &leftover, const QString &target)
{
    const QStringList targetColumns = columnNames(db, target);
    QStringList shared;
    for (const QString &column : columnNames(db, leftover)) {
        // Without pk, a leftover's key cannot clash with one already used in the log table, and
        // rows are compared by their contents alone.
        if (column != QLatin1String("pk") && targetColumns.contains(column))
            shared.append(column);
    }
    if (shared.isEmpty())
        return false;
    const QString columns = quotedList(shared);
    QString sql = QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                      .arg(QSOSchema::quotedIdentifier(target), columns,
                           QSOSchema::quotedIdentifier(leftover));
    // With rows A and B in the target and A and C in the leftover, only C is added. EXCEPT treats
    // two NULLs as equal, so rows with unset columns are matched as well. A failed count (-1) also
    // takes this path.
    if (rowCount(db, target) != 0)
        sql += QStringLiteral(" EXCEPT SELECT %1 FROM %2").arg(columns, QSOSchema::quotedIdentifier(target));
    return QSOSqlStatement::execute(db, sql + QLatin1Char(';')) == SQLITE_OK;
}

} // namespace

int QSOSchemaVersion::read(sqlite3 *db)
{
    Scan found;
    if (!scan(db, &found))
        return notADatabase;
    bool renamed = false;
    // The call stands to the left of ||, so an earlier rename cannot short-circuit the handling of
    // the remaining leftovers.
    for (const QString &leftover : std::as_const(found.leftovers))
        renamed = recoverLeftover(db, leftover, found.version) || renamed;
    if (renamed) {
        Scan again;
        if (!scan(db, &again))
            return notADatabase;
        return again.version;
    }
    return found.version;
}

bool QSOSchemaVersion::scan(sqlite3 *db, Scan *result)
{
    // SQLite reads the file's schema to prepare this, so a file that is not a database is noticed
    // here at the latest when stepping.
    QSOSqlStatement query(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"));
    if (!query.isPrepared()) {
        debugLog(QStringLiteral("getDBVersion:sqlite3_prepare error: %1").arg(QSOSqlStatement::errorMessage(db)));
        return false;
    }
    int stepResult;
    while ((stepResult = query.step()) == SQLITE_ROW) {
        const QString name = query.columnText(0);
        debugLog(QStringLiteral("getDBVersion:SQLite:sqlite3_column_text:tableName:[%1]").arg(name));
        if (name.isEmpty())
            continue;
        // Zero means the name is no log table. Each match overwrites the one before, so among
        // several log tables the last in name order decides.
        if (const int version = QSOSchema::versionForTableName(name))
            result->version = version;
        else if (QSOSchema::isTemporaryTableName(name))
            result->leftovers.append(name);
    }
    // The loop ends on any result but a row. Only SQLITE_DONE means the list is complete; a
    // version taken from part of it could be wrong.
    if (stepResult != SQLITE_DONE) {
        debugLog(QStringLiteral("getDBVersion:sqlite3_step error: %1").arg(QSOSqlStatement::errorMessage(db)));
        return false;
    }
    return true;
}

bool QSOSchemaVersion::recoverLeftover(sqlite3 *db, const QString &leftover, int version)
{
    const qint64 rows = rowCount(db, leftover);
    if (rows == 0) {
        dropTable(db, leftover);
        return false;
    }
    const int fromVersion = QSOSchema::versionForTemporaryTableName(leftover);
    // Every refusal goes through here: the leftover stays, the reason is logged, and false tells
    // read() that no table changed its name.
    auto keep = [&](const QString &reason) {
        debugLog(QStringLiteral("getDBVersion:leftover table:[%1] with %2 rows kept: %3")
                     .arg(leftover).arg(rows).arg(reason));
        return false;
    };
    if (rows < 0)
        return keep(QSOSqlStatement::errorMessage(db));
    if (fromVersion == 0)
        return keep(QStringLiteral("unknown table version"));
    if (version == QSOSchema::newestKnownVersion)
        return keep(QStringLiteral("file of a newer version"));
    // A step from version 4 leaves a version 4 leftover beside a version 5 table, so 5 passes.
    // With a log table of version 4 or lower, the leftover's rows are not merged.
    if (version != QSOSchemaVersion::noLogTable && version <= fromVersion)
        return keep(QStringLiteral("log table older than the leftover"));

    QSOSqlTransaction transaction(db);
    if (!transaction.isActive())
        return keep(QSOSqlStatement::errorMessage(db));
    // A version 4 leftover gets the version 4 table name back; true then makes read() scan again
    // and find 4.
    if (version == QSOSchemaVersion::noLogTable) {
        // The step stopped before its new table existed: the leftover is the log.
        const QString original = QSOSchema::tableNameForVersion(fromVersion);
        const int result = QSOSqlStatement::execute(
            db, QStringLiteral("ALTER TABLE %1 RENAME TO %2;")
                    .arg(QSOSchema::quotedIdentifier(leftover), QSOSchema::quotedIdentifier(original)));
        if (result != SQLITE_OK || transaction.commit() != SQLITE_OK)
            return keep(QSOSqlStatement::errorMessage(db));
        debugLog(QStringLiteral("getDBVersion:leftover table:[%1] renamed back to %2").arg(leftover, original));
        return true;
    }
    const QString target = QSOSchema::tableNameForVersion(version);
    // The order protects the rows: the drop runs only after the copy succeeded, and both take
    // effect with the one commit. On failure, keep() fetches SQLite's message while the
    // transaction object still exists, before its rollback can replace it.
    if (!copyRowsInto(db, leftover, target) || !dropTable(db, leftover)
        || transaction.commit() != SQLITE_OK)
        return keep(QSOSqlStatement::errorMessage(db));
    debugLog(QStringLiteral("getDBVersion:leftover table:[%1] rows copied into %2").arg(leftover, target));
    return false;
}

// Opens no transaction of its own, so inside a caller's transaction the drop is undone together
// with the rest.
bool QSOSchemaVersion::dropTable(sqlite3 *db, const QString &tableName)
{
    QSOSqlStatement drop(db, QStringLiteral("DROP TABLE %1;").arg(QSOSchema::quotedIdentifier(tableName)));
    if (!drop.isPrepared()) {
        debugLog(QStringLiteral("dropTable:SQLite:sqlite3_prepare_v2:DROP TABLE %1 result:[%2]")
                     .arg(tableName).arg(drop.prepareResult()));
        return false;
    }
    const int stepResult = drop.step();
    if (stepResult != SQLITE_DONE) {
        debugLog(QStringLiteral("dropTable:SQLite:sqlite3_step:DROP TABLE %1 result:[%2]").arg(tableName).arg(stepResult));
        return false;
    }
    const int finalizeResult = drop.finalize();
    if (finalizeResult != SQLITE_OK) {
        debugLog(QStringLiteral("dropTable:SQLite:sqlite3_finalize:DROP TABLE %1 result:[%2]")
                     .arg(tableName).arg(finalizeResult));
        return false;
    }
    debugLog(QStringLiteral("dropTable: %1 has been dropped").arg(tableName));
    return true;
}

// Appends without clearing the list first, and after a false result the list may hold part of the
// names.
bool QSOSchemaVersion::tableNames(sqlite3 *db, QStringList *names)
{
    QSOSqlStatement query(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"));
    if (!query.isPrepared())
        return false;
    int result;
    while ((result = query.step()) == SQLITE_ROW)
        names->append(query.columnText(0));
    return result == SQLITE_DONE;
}

bool QSOSchemaVersion::hasNoTables(sqlite3 *db)
{
    // Indexes, views and triggers are counted as well, as sqlite_master lists them too. A failed
    // query answers false, so an unreadable file is not taken for an empty one.
    QSOSqlStatement query(db, QStringLiteral("SELECT count(*) FROM sqlite_master;"));
    return query.step() == SQLITE_ROW && query.columnInt64(0) == 0;
}
