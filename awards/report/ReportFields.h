#pragma once

#include "records/QSOObject.h"

#include <QString>
#include <QVariant>

// What each report column takes from a contact: the value the table shows
// and the text the export writes. Pure functions; any thread.
class ReportFields
{
public:
    // The table cell: text, or a number for the numeric columns (the view
    // formats those); empty for an unknown column.
    static QVariant cellValue(const QSOObject &qso, const QString &identifier, bool kmDistance);
    // The exported text of the field, before framing; an unknown column gives
    // a null string (and the exporter writes nothing for it).
    static QString exportText(const QSOObject &qso, const QString &identifier, bool kmDistance);
    // Start and end times as the report shows them: "yyyy-MM-dd HH:mm:ss" UTC,
    // empty when the record has no such time.
    static QString reportTime(const QDateTime &time);
    // Kilometres, or miles when the station counts in miles.
    static double shownDistance(const QSOObject &qso, bool kmDistance);

private:
    static bool textValue(const QSOObject &qso, const QString &identifier, QString *value);
};
