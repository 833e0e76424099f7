// QSORowMapping: the columns of many rows written in runs, for jobs that
// stamp thousands of contacts at once (confirmation files).

#include "log/store/QSORowMapping.h"

#include "platform/DebugLog.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>

namespace {

constexpr qsizetype kMostRowsPerRun = 64;
// The fewest parameters a statement may have in any sqlite build.
constexpr int kLeastParameterLimit = 999;

} // namespace

qsizetype QSORowMapping::rowsPerRun(quint64 columns)
{
    const int perRow = std::popcount(columns & allColumns) + 1; // and the key
    return std::clamp<qsizetype>(kLeastParameterLimit / perRow, 1, kMostRowsPerRun);
}

qsizetype QSORowMapping::updateColumnsOfRows(std::span<const QSORecord> rows, quint64 columns, bool verbose)
{
    columns &= allColumns;
    const qsizetype perRun = rowsPerRun(columns);
    qsizetype written = 0;
    sqlite3_stmt *statement = nullptr;
    while (qsizetype(rows.size()) - written >= perRun && columns != 0 && (statement = runUpdateStatement(columns))) {
        const std::span<const QSORecord> run = rows.subspan(size_t(written), size_t(perRun));
        const int result = updateRun(statement, run, columns);
        if (result == SQLITE_DONE) {
            written += perRun;
            continue;
        }
        // The refused row is found and told row by row, as a save of single
        // rows finds and tells it; unless the failure ended the caller's
        // transaction, when any further statement would stand on its own.
        if (sqlite3_get_autocommit(m_db)) {
            const QString detail = failureDetail(result);
            reportFailure(QStringLiteral("updateDatabase:sqlite3_step:Error:"), detail,
                          QStringLiteral("updateDatabase:sqlite3_step:Error:") + detail, verbose);
            return written;
        }
        return written + updateRowByRow(run, columns, verbose);
    }
    return written + updateRowByRow(rows.subspan(size_t(written)), columns, verbose);
}

qsizetype QSORowMapping::updateRowByRow(std::span<const QSORecord> rows, quint64 columns, bool verbose)
{
    qsizetype written = 0;
    for (const QSORecord &row : rows) {
        if (!updateColumns(*row, columns, verbose))
            break;
        ++written;
    }
    return written;
}

// Each execution of a statement costs sqlite a start and an end (its
// registers set up and freed), which a save of fifty thousand stamps would
// otherwise pay fifty thousand times.
int QSORowMapping::updateRun(sqlite3_stmt *statement, std::span<const QSORecord> run, quint64 columns)
{
    int parameter = 0;
    for (const QSORecord &row : run) {
        sqlite3_bind_int64(statement, ++parameter, row->primaryKey());
        for (quint64 rest = columns; rest; rest &= rest - 1)
            bindColumn(statement, ++parameter, *row, std::countr_zero(rest));
    }
    const int result = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (result == SQLITE_DONE) {
        for (const QSORecord &row : run)
            row->setQSOConfirmedByBitField();
    }
    return result;
}

sqlite3_stmt *QSORowMapping::runUpdateStatement(quint64 columns)
{
    if (m_runUpdatesRefused)
        return nullptr;
    if (const auto known = m_runUpdateStatements.find(columns); known != m_runUpdateStatements.end())
        return known->second;
    QStringList names{QStringLiteral("k")};
    QStringList assignments;
    for (quint64 rest = columns; rest; rest &= rest - 1) {
        const int column = std::countr_zero(rest);
        const QString name = QStringLiteral("v%1").arg(column);
        names.append(name);
        assignments.append(columnNames().at(column) + QStringLiteral("=run.") + name);
    }
    const QString row =
        QLatin1Char('(') + QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    const QString sql = QStringLiteral("WITH run(%1) AS (VALUES %2) UPDATE qso_table_v008 SET %3 FROM run "
                                       "WHERE qso_table_v008.pk=run.k")
                            .arg(names.join(QLatin1Char(',')),
                                 QStringList(rowsPerRun(columns), row).join(QLatin1Char(',')),
                                 assignments.join(QLatin1Char(',')));
    sqlite3_stmt *statement = nullptr;
    if (!prepare(&statement, sql)) {
        debugLog(QStringLiteral("updateColumnsOfRows:sqlite3_prepare_v2:%1, rows are written one by one")
                     .arg(failureDetail(sqlite3_errcode(m_db))));
        m_runUpdatesRefused = true;
        return nullptr;
    }
    m_runUpdateStatements.emplace(columns, statement);
    return statement;
}
