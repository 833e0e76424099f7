#pragma once

#include <QString>
#include <QStringList>

// The 58 columns of the report table. A column's identifier names the QSO
// value it shows, its checkbox and its preference key.
class ReportColumns
{
public:
    static const QStringList &identifiers();
    static bool isColumn(const QString &identifier);
    // The column's title for its header and checkbox ("Start (UTC)" for
    // qso_start), as the log table names the same fields; the identifier
    // itself for one without a title. Exports keep the identifiers.
    static QString title(const QString &identifier);
    // Shown when no preference says otherwise: every column but the rarely
    // used special-interest and postal ones.
    static bool shownByDefault(const QString &identifier);
    // "report_column_" + identifier + "_button".
    static QString preferenceKey(const QString &identifier);
};
