#pragma once

#include <QString>

// The sqlite3 command-line program as an independent reader and writer of log
// files: fixtures are made with it and results are checked with it, so the
// tests do not only ask our own code what it wrote.
class SqliteCli
{
public:
    // Runs the SQL (given on standard input) against the file; answers the
    // output in quote mode, one row a line. *ok (when given) tells success.
    static QString run(const QString &dbPath, const QString &sql, bool *ok = nullptr);
    static QString tableNames(const QString &dbPath);
    static QString integrityCheck(const QString &dbPath);
};
