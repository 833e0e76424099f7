/*
 * Derives the table names, column lists and CREATE statement of each log layout from one master
 * list of columns. A version's columns are that list filtered by the version in which each column
 * first appears, so the name list, the copy list and the CREATE statement all follow the same
 * order. Table names are built from the number and recognised by building them again and
 * comparing. Nothing here opens a database; the functions only compute strings and lists.
 */
#include "log/store/QSOSchema.h"

namespace {

const QString kTemporaryPrefix = QStringLiteral("tmp_table_name_");

// The newest layout; older layouts are this list with columns left out.
const QList<QSOSchema::Column> &version8Columns()
{
    // Built once, on the first call, and then shared by reference. The order of the add calls is
    // the column order of every version, and pk has to stay first because copiedColumnsForStep
    // drops the first name.
    static const QList<QSOSchema::Column> columns = [] {
        QList<QSOSchema::Column> list;
        auto add = [&list](const char *type, std::initializer_list<const char *> names) {
            for (const char *name : names)
                list.append({QString::fromLatin1(name), QString::fromLatin1(type)});
        };
        add("INTEGER PRIMARY KEY", {"pk"});
        add("TEXT", {"my_grid", "my_call", "my_rig", "call", "first_name", "last_name", "street",
                     "city", "county", "state", "postal_country", "zip", "grid", "dxcc_country",
                     "iota", "sota", "cq_zone", "itu", "ten_ten", "email", "url", "mode",
                     "band_rx", "band_tx", "rst_sent", "rst_received", "qsl_via", "qsl_sent",
                     "qsl_received", "srx", "stx", "comments", "satellite"});
        add("REAL", {"qso_start", "qso_done", "latitude", "longitude", "tx_frequency",
                     "rx_frequency", "azimuth", "elevation", "power"});
        add("INTEGER", {"srx_numeric", "stx_numeric", "dxcc_id"});
        add("TEXT", {"contest_id", "my_sota", "skcc", "pota", "my_pota", "wwff", "my_wwff", "sig",
                     "my_sig", "sig_info", "my_sig_info", "ext_val_1", "ext_val_2", "ext_val_3",
                     "ext_val_4"});
        add("REAL", {"distance"});
        return list;
    }();
    return columns;
}

// The version in which a column first appears.
int versionIntroducing(const QString &column)
{
    // A new column needs an entry here as well as in the list; without one it falls through to 2
    // and would count as part of every older layout.
    if (column == QLatin1String("sota"))
        return 4;
    if (column == QLatin1String("my_sota"))
        return 5;
    if (column == QLatin1String("skcc"))
        return 6;
    static const QStringList version8Additions = {
        QStringLiteral("pota"),      QStringLiteral("my_pota"),     QStringLiteral("wwff"),
        QStringLiteral("my_wwff"),   QStringLiteral("sig"),         QStringLiteral("my_sig"),
        QStringLiteral("sig_info"),  QStringLiteral("my_sig_info"), QStringLiteral("ext_val_1"),
        QStringLiteral("ext_val_2"), QStringLiteral("ext_val_3"),   QStringLiteral("ext_val_4"),
        QStringLiteral("distance")};
    return version8Additions.contains(column) ? 8 : 2;
}

} // namespace

QString QSOSchema::tableNameForVersion(int version)
{
    if (version == 1)
        return QStringLiteral("qso_table");
    // The number is padded to three digits, so 8 gives qso_table_v008. Version 9 has a name
    // although the newest column layout is 8.
    if (version >= 2 && version <= newestKnownVersion)
        return QStringLiteral("qso_table_v%1").arg(version, 3, 10, QLatin1Char('0'));
    return {};
}

int QSOSchema::versionForTableName(const QString &tableName)
{
    // Comparing whole names means that qso_table_v8 or a name with a suffix yields 0.
    for (int version = 1; version <= newestKnownVersion; ++version) {
        if (tableName == tableNameForVersion(version))
            return version;
    }
    return 0;
}

QString QSOSchema::currentTableName()
{
    return tableNameForVersion(currentVersion);
}

QString QSOSchema::temporaryTableName(int fromVersion)
{
    return kTemporaryPrefix + QString::number(fromVersion);
}

bool QSOSchema::isTemporaryTableName(const QString &tableName)
{
    // Looser than versionForTemporaryTableName: the text may stand anywhere and needs no number,
    // so a name can be temporary here and still give version 0 there.
    return tableName.contains(QLatin1String("tmp_table_name"));
}

int QSOSchema::versionForTemporaryTableName(const QString &tableName)
{
    if (!tableName.startsWith(kTemporaryPrefix))
        return 0;
    bool ok = false;
    const int version = tableName.mid(kTemporaryPrefix.size()).toInt(&ok);
    // No step starts from the current version, so tmp_table_name_7 gives 7 but tmp_table_name_8
    // gives 0, as does a suffix that is no number.
    return ok && version >= 1 && version < currentVersion ? version : 0;
}

QList<QSOSchema::Column> QSOSchema::columnsForVersion(int version)
{
    // Version 1 is raised to 2 and version 9 lowered to 8.
    const int effective = qBound(2, version, currentVersion);
    QList<Column> columns;
    for (const Column &column : version8Columns()) {
        if (versionIntroducing(column.name) > effective)
            continue;
        Column kept = column;
        // Version 7 has the same columns as 6; only the type of power differs, INTEGER before it
        // and REAL from it on.
        if (kept.name == QLatin1String("power") && effective < 7)
            kept.type = QStringLiteral("INTEGER");
        columns.append(kept);
    }
    return columns;
}

QStringList QSOSchema::columnNamesForVersion(int version)
{
    QStringList names;
    for (const Column &column : columnsForVersion(version))
        names.append(column.name);
    return names;
}

QStringList QSOSchema::copiedColumnsForStep(int toVersion)
{
    // A step copies the columns the old table has, the primary key excepted;
    // the step to version 8 adds columns but copies the 48 of version 7.
    QStringList names = columnNamesForVersion(toVersion - 1);
    names.removeFirst();
    return names;
}

QString QSOSchema::createTableStatement(int version)
{
    QStringList definitions;
    for (const Column &column : columnsForVersion(version))
        definitions.append(QStringLiteral("'%1' %2").arg(column.name, column.type));
    return QStringLiteral("CREATE TABLE %1 (%2);")
        .arg(tableNameForVersion(version), definitions.join(QStringLiteral(", ")));
}

QString QSOSchema::quotedIdentifier(const QString &name)
{
    QString quoted = name;
    // Inner quotes are doubled before the outer pair is added, or that pair would be doubled too:
    // a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
