#pragma once

#include <QString>
#include <QStringList>

// Log files of every schema version, written by the sqlite3 program from the
// table layouts as they were published for each version.
class OldLogFiles
{
public:
    static QString tableName(int version);
    // The data columns (no pk) of a version's table, in table order.
    static QStringList dataColumns(int version);
    static QString createStatement(int version);
    // A file holding the version's table with rowCount generated rows: every
    // column filled, with some NULL texts and some non-ASCII text among them.
    static void make(const QString &path, int version, int rowCount);
    // The rows of a table on the given columns, ordered by call, as sqlite3
    // prints them (power always as a REAL, whatever the version declared).
    static QString dump(const QString &path, const QString &table, const QStringList &columns);
};
