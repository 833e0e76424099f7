#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;

// Reads which version of the log table a file holds, and tidies up tables that
// an interrupted upgrade left behind without losing any row they hold.
class QSOSchemaVersion
{
public:
    static constexpr int notADatabase = -1;
    static constexpr int noLogTable = 0;

    // -1 when the file cannot be queried, 0 when it holds no log table, else
    // the highest version present (1 to 9).
    static int read(sqlite3 *db);

    static bool dropTable(sqlite3 *db, const QString &tableName);

    // Names of every table in the file; false when the file cannot be queried.
    static bool tableNames(sqlite3 *db, QStringList *names);
    static bool hasNoTables(sqlite3 *db);

private:
    struct Scan
    {
        int version = noLogTable;
        QStringList leftovers;
    };
    static bool scan(sqlite3 *db, Scan *result);
    // True when the file's tables changed names, so the version must be read again.
    static bool recoverLeftover(sqlite3 *db, const QString &leftover, int version);
};
