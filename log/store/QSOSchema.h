#pragma once

#include <QString>
#include <QStringList>
#include <QList>

// The layout of the log table through its eight versions. The version of a log
// file is carried by its table's name only, so everything that recognises,
// creates or upgrades a log file asks this class for names and columns.
class QSOSchema
{
public:
    struct Column
    {
        QString name;
        QString type;
    };

    static constexpr int currentVersion = 8;
    static constexpr int newestKnownVersion = 9;

    // "qso_table" for 1, "qso_table_v002" … "qso_table_v009"; empty otherwise.
    static QString tableNameForVersion(int version);
    // The version a table name stands for, or 0 when it is no log table.
    static int versionForTableName(const QString &tableName);
    static QString currentTableName();

    // The name a table carries while the step from this version runs.
    static QString temporaryTableName(int fromVersion);
    static bool isTemporaryTableName(const QString &tableName);
    // The version in a temporary table's name, or 0 when there is none.
    static int versionForTemporaryTableName(const QString &tableName);

    // Every column of a version's table, primary key first (versions 2 to 8;
    // version 1 has no fixed layout and gets the columns of version 2).
    static QList<Column> columnsForVersion(int version);
    static QStringList columnNamesForVersion(int version);
    // The data columns that the step to a version copies (2 to 8).
    static QStringList copiedColumnsForStep(int toVersion);

    // "CREATE TABLE <name> ('pk' INTEGER PRIMARY KEY, 'my_grid' TEXT, …);"
    static QString createTableStatement(int version);

    // An SQL identifier in double quotes, inner quotes doubled, so no table
    // name can change what a statement does.
    static QString quotedIdentifier(const QString &name);
};
