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
    // Shown when no preference says otherwise: every column but the rarely
    // used special-interest and postal ones.
    static bool shownByDefault(const QString &identifier);
    // "report_column_" + identifier + "_button".
    static QString preferenceKey(const QString &identifier);
};
