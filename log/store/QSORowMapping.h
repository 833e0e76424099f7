#pragma once

#include "records/QSOList.h"

#include <functional>
#include <optional>
#include <span>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;
class QSODatabase;
class QSOTextInterner;

// Maps one contact to one row of the log table and back. Each operation's
// statement is prepared on first use and kept, so a load or a run of writes
// only rebinds and steps. An instance belongs to one connection (its
// QSODatabase), which serialises every call; the record operations of the
// log go through QSODatabase, never here directly.
class QSORowMapping
{
public:
    explicit QSORowMapping(sqlite3 *db);
    ~QSORowMapping();
    QSORowMapping(const QSORowMapping &) = delete;
    QSORowMapping &operator=(const QSORowMapping &) = delete;

    // The record of a row: null on a failure, an empty record with key and
    // connection set when no row has the key.
    std::optional<QSOObject> initWithPrimaryKey(qint64 key, QSODatabase *owner);
    // Stores the record as a new row; its key becomes the row's.
    bool insertIntoDatabase(QSOObject &qso, QSODatabase *owner);
    // Rewrites the record's row from all its fields.
    bool updateDatabase(QSOObject &qso, bool verbose);
    // Rewrites only some columns of the record's row (bit n: column n of
    // columnNames()), for jobs that change a few fields of many records: the
    // other fields are neither converted nor bound. Each set of columns has
    // its own statement, prepared once.
    bool updateColumns(QSOObject &qso, quint64 columns, bool verbose);
    // The same columns of several records' rows, inside the caller's
    // transaction: runs of rowsPerRun(columns) rows through one statement
    // each, the rest row by row. Returns how many rows, from the first, were
    // written: all of them, or up to the one updateColumns refuses.
    qsizetype updateColumnsOfRows(std::span<const QSORecord> rows, quint64 columns, bool verbose);
    static qsizetype rowsPerRun(quint64 columns);
    bool deleteFromDatabase(const QSOObject &qso, bool verbose);
    // Every row, in table order, through one statement; false when a step
    // fails (the rows before it have been handed over).
    bool loadAll(QSODatabase *owner, const std::function<void(QSOObject &&)> &sink);

    void finalizeStatements();

    // Update and delete on the record's own connection, as the record knows it.
    static bool updateDatabaseVerbose(QSOObject &qso, bool verbose);
    static bool deleteFromDatabaseVerbose(const QSOObject &qso, bool verbose);

    // The 61 columns in the order of every statement here.
    static const QStringList &columnNames();
    // The bits of updateColumns for these column names; unknown names add none.
    static quint64 columnBits(const QStringList &names);
    static constexpr quint64 allColumns = (quint64(1) << 61) - 1;

private:
    bool prepare(sqlite3_stmt **slot, const QString &sql);
    void readRow(sqlite3_stmt *statement, int firstColumn, QSOObject &qso, QSOTextInterner *interner) const;
    void bindRow(sqlite3_stmt *statement, const QSOObject &qso) const;
    void bindColumn(sqlite3_stmt *statement, int parameter, const QSOObject &qso, int column) const;
    bool stepUpdate(sqlite3_stmt *statement, QSOObject &qso, int keyParameter, bool verbose);
    sqlite3_stmt *runUpdateStatement(quint64 columns);
    int updateRun(sqlite3_stmt *statement, std::span<const QSORecord> run, quint64 columns);
    qsizetype updateRowByRow(std::span<const QSORecord> rows, quint64 columns, bool verbose);
    void reportFailure(const QString &title, const QString &detail, const QString &logLine, bool alert) const;
    QString failureDetail(int result) const;
    // A warning through the program's alert channel, without waiting for it.
    static void alertUser(const QString &title, const QString &detail);

    sqlite3 *m_db;
    sqlite3_stmt *m_initStatement = nullptr;
    sqlite3_stmt *m_insertStatement = nullptr;
    sqlite3_stmt *m_updateStatement = nullptr;
    sqlite3_stmt *m_deleteStatement = nullptr;
    sqlite3_stmt *m_loadStatement = nullptr;
    std::unordered_map<quint64, sqlite3_stmt *> m_columnUpdateStatements;
    std::unordered_map<quint64, sqlite3_stmt *> m_runUpdateStatements;
    bool m_runUpdatesRefused = false; // a library without UPDATE ... FROM: row by row
};
