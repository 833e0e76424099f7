#pragma once

#include <QString>

struct sqlite3;

// A write transaction that rolls back unless committed, so a step that stops
// half-way (an error, or the process killed) leaves the file as it was.
class QSOSqlTransaction
{
public:
    explicit QSOSqlTransaction(sqlite3 *db);
    ~QSOSqlTransaction();
    QSOSqlTransaction(const QSOSqlTransaction &) = delete;
    QSOSqlTransaction &operator=(const QSOSqlTransaction &) = delete;

    // SQLite's result of the BEGIN; the transaction is open when it is SQLITE_OK.
    int beginResult() const { return m_beginResult; }
    bool isActive() const { return m_active; }

    int commit();
    void rollback();

private:
    sqlite3 *m_db;
    int m_beginResult;
    bool m_active;
};
