/*
 * Generates log files in the layouts of earlier schema versions by composing SQL and handing it to
 * the sqlite3 runner. One column list per version feeds the table definition, the list of names
 * and the inserted values, so the three agree in names and order. Row contents depend only on row
 * number, column name and type, which makes them repeatable.
 */
#include "tests/log/store/OldLogFiles.h"

#include "tests/log/store/SqliteCli.h"

#include <QPair>
#include <gtest/gtest.h>

namespace {

using ColumnList = QList<QPair<QString, QString>>;

// List order becomes the column order of the table, which is why contest_id is added last, apart
// from the other TEXT columns.
ColumnList version2Columns()
{
    ColumnList columns;
    for (const char *name : {"my_grid", "my_call", "my_rig", "call", "first_name", "last_name", "street",
                             "city", "county", "state", "postal_country", "zip", "grid", "dxcc_country",
                             "iota", "cq_zone", "itu", "ten_ten", "email", "url", "mode", "band_rx",
                             "band_tx", "rst_sent", "rst_received", "qsl_via", "qsl_sent",
                             "qsl_received", "srx", "stx", "comments", "satellite"})
        columns.append({QString::fromLatin1(name), QStringLiteral("TEXT")});
    for (const char *name : {"qso_start", "qso_done", "latitude", "longitude", "tx_frequency",
                             "rx_frequency", "azimuth", "elevation"})
        columns.append({QString::fromLatin1(name), QStringLiteral("REAL")});
    for (const char *name : {"power", "srx_numeric", "stx_numeric", "dxcc_id"})
        columns.append({QString::fromLatin1(name), QStringLiteral("INTEGER")});
    columns.append({QStringLiteral("contest_id"), QStringLiteral("TEXT")});
    return columns;
}

// Changes accumulate: each version gets those of all lower ones as well. Versions 1 and 3 have no
// step here and use the version 2 columns.
ColumnList columnsOf(int version)
{
    ColumnList columns = version2Columns();
    if (version >= 4) {
        // sota belongs directly behind iota, not at the end: iota is at index 14, so sota goes in
        // at 15. The search has no end check and relies on iota being in the version 2 list.
        int iota = 0;
        while (columns[iota].first != QLatin1String("iota"))
            ++iota;
        columns.insert(iota + 1, {QStringLiteral("sota"), QStringLiteral("TEXT")});
    }
    if (version >= 5)
        columns.append({QStringLiteral("my_sota"), QStringLiteral("TEXT")});
    if (version >= 6)
        columns.append({QStringLiteral("skcc"), QStringLiteral("TEXT")});
    if (version >= 7) {
        for (auto &column : columns)
            if (column.first == QLatin1String("power"))
                column.second = QStringLiteral("REAL");
    }
    if (version >= 8) {
        for (const char *name : {"pota", "my_pota", "wwff", "my_wwff", "sig", "my_sig", "sig_info",
                                 "my_sig_info", "ext_val_1", "ext_val_2", "ext_val_3", "ext_val_4"})
            columns.append({QString::fromLatin1(name), QStringLiteral("TEXT")});
        columns.append({QStringLiteral("distance"), QStringLiteral("REAL")});
    }
    return columns;
}

// Returns an SQL expression over i, the row number. call and comments are TEXT too, so they must
// be tested before the type. In row 1, latitude becomes 1 + 0.25 + 8 = 9.25, and power is 12 as
// INTEGER but 6.25 as REAL.
QString valueExpression(const QString &name, const QString &type)
{
    if (name == QLatin1String("call"))
        return QStringLiteral("printf('K%05dX', i)");
    if (name == QLatin1String("comments"))
        return QStringLiteral("CASE WHEN i % 3 = 0 THEN NULL ELSE 'Grüße ' || i END");
    if (type == QLatin1String("TEXT"))
        return QStringLiteral("CASE WHEN i % 5 = 0 THEN NULL ELSE '%1-' || i END").arg(name);
    if (type == QLatin1String("REAL"))
        return QStringLiteral("i + 0.25 + length('%1')").arg(name);
    return QStringLiteral("i * 7 + length('%1')").arg(name);
}

} // namespace

QString OldLogFiles::tableName(int version)
{
    // Version 1 has no suffix; later ones are padded to three digits, so version 8 gives
    // qso_table_v008.
    return version == 1 ? QStringLiteral("qso_table") : QStringLiteral("qso_table_v%1").arg(version, 3, 10, QLatin1Char('0'));
}

QStringList OldLogFiles::dataColumns(int version)
{
    QStringList names;
    for (const auto &column : columnsOf(version))
        names.append(column.first);
    return names;
}

QString OldLogFiles::createStatement(int version)
{
    // The inserts don't name pk, so SQLite assigns it as the row id.
    QStringList definitions{QStringLiteral("'pk' INTEGER PRIMARY KEY")};
    for (const auto &column : columnsOf(version))
        definitions.append(QStringLiteral("'%1' %2").arg(column.first, column.second));
    return QStringLiteral("CREATE TABLE %1 (%2);").arg(tableName(version), definitions.join(QStringLiteral(", ")));
}

// Rows are numbered 1 to rowCount. The starting SELECT 1 is not filtered, so a count of 0 still
// yields one row.
void OldLogFiles::make(const QString &path, int version, int rowCount)
{
    QStringList names;
    QStringList values;
    for (const auto &column : columnsOf(version)) {
        names.append(column.first);
        values.append(valueExpression(column.first, column.second));
    }
    // The three texts go in with a single arg call, which does not search inserted text for
    // markers; the %05d in the call expression therefore survives.
    const QString sql = createStatement(version)
                        + QStringLiteral("\nWITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                         "INSERT INTO %2 (%3) SELECT %4 FROM n;")
                              .arg(rowCount)
                              .arg(tableName(version), names.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
    bool ok = false;
    SqliteCli::run(path, sql, &ok);
    ASSERT_TRUE(ok) << path.toStdString();
}

QString OldLogFiles::dump(const QString &path, const QString &table, const QStringList &columns)
{
    // power became REAL in version 7: print it as REAL in every version.
    QStringList expressions;
    for (const QString &column : columns)
        expressions.append(column == QLatin1String("power") ? QStringLiteral("power + 0.0") : column);
    return SqliteCli::run(path, QStringLiteral("SELECT %1 FROM %2 ORDER BY call;").arg(expressions.join(QLatin1Char(',')), table));
}
