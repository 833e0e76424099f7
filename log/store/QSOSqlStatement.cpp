/*
 * Wraps one SQLite statement from prepare to finalize, converting between QString and UTF-8 on the
 * way in and out. After a failed prepare there is no statement: step() answers SQLITE_MISUSE and
 * bindText() false, while the column readers need a row that step() has reached.
 */
#include "log/store/QSOSqlStatement.h"

#include <sqlite3.h>

QSOSqlStatement::QSOSqlStatement(sqlite3 *db, const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    m_prepareResult = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_statement, nullptr);
    if (m_prepareResult != SQLITE_OK) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

QSOSqlStatement::~QSOSqlStatement()
{
    finalize();
}

int QSOSqlStatement::step()
{
    return m_statement ? sqlite3_step(m_statement) : SQLITE_MISUSE;
}

int QSOSqlStatement::finalize()
{
    if (!m_statement)
        return SQLITE_OK;
    const int result = sqlite3_finalize(m_statement);
    m_statement = nullptr;
    return result;
}

bool QSOSqlStatement::bindText(int index, const QString &value)
{
    const QByteArray text = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the bind, as this buffer is gone when
    // the method returns.
    return m_statement
        && sqlite3_bind_text(m_statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT)
               == SQLITE_OK;
}

QString QSOSqlStatement::columnText(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    if (!text)
        return {};
    // Asked for after the text, so the count is that of the UTF-8 form just fetched.
    return QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column));
}

qint64 QSOSqlStatement::columnInt64(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

int QSOSqlStatement::execute(sqlite3 *db, const QString &sql)
{
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
}

QString QSOSqlStatement::errorMessage(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}
