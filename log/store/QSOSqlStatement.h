#pragma once

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement that finalizes itself. The result code of each call
// stays visible, because the log lines of the schema code name them one by one.
class QSOSqlStatement
{
public:
    QSOSqlStatement(sqlite3 *db, const QString &sql);
    ~QSOSqlStatement();
    QSOSqlStatement(const QSOSqlStatement &) = delete;
    QSOSqlStatement &operator=(const QSOSqlStatement &) = delete;

    int prepareResult() const { return m_prepareResult; }
    bool isPrepared() const { return m_statement != nullptr; }
    sqlite3_stmt *handle() const { return m_statement; }

    int step();
    // Finalizes now and answers SQLite's code; later calls answer SQLITE_OK.
    int finalize();

    bool bindText(int index, const QString &value);
    QString columnText(int column) const;
    qint64 columnInt64(int column) const;

    // Runs a statement without results (BEGIN, COMMIT, PRAGMA ...); answers the code.
    static int execute(sqlite3 *db, const QString &sql);
    static QString errorMessage(sqlite3 *db);

private:
    sqlite3_stmt *m_statement = nullptr;
    int m_prepareResult;
};
