/*
 * Opens a write transaction on construction, taking SQLite's write lock at once, and rolls it back
 * on destruction if it is still active.
 */
#include "log/store/QSOSqlTransaction.h"

#include "log/store/QSOSqlStatement.h"

#include <sqlite3.h>

QSOSqlTransaction::QSOSqlTransaction(sqlite3 *db)
    : m_db(db)
    , m_beginResult(QSOSqlStatement::execute(db, QStringLiteral("BEGIN IMMEDIATE;")))
    , m_active(m_beginResult == SQLITE_OK)
{
}

QSOSqlTransaction::~QSOSqlTransaction()
{
    rollback();
}

int QSOSqlTransaction::commit()
{
    if (!m_active)
        return SQLITE_MISUSE;
    const int result = QSOSqlStatement::execute(m_db, QStringLiteral("COMMIT;"));
    // A COMMIT that fails, as with SQLITE_BUSY, leaves the transaction active, so the destructor
    // still rolls back.
    if (result == SQLITE_OK)
        m_active = false;
    return result;
}

void QSOSqlTransaction::rollback()
{
    if (!m_active)
        return;
    QSOSqlStatement::execute(m_db, QStringLiteral("ROLLBACK;"));
    m_active = false;
}
