#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// One line of an IOTA credit list ("myqsos.csv"): the reference, the worked
// call and time, what the contact counts for, on an 8-column line its mode
// and MHz, and two status columns; confirm is the credit text written into
// the log. A new record has every text empty, no date and 0 MHz.
struct iota_qso
{
    QString refno;
    QString callsign; // cleaned: junk off both ends, upper case
    QString utc;      // the time as written
    QDateTime dateAndTime; // utc read in UTC; invalid when it does not parse
    QString countfor;
    QString mode;
    QString mhzStr; // "10", "18", "24" become "10.1", "18.1", "24.9"
    double mhz = 0;
    QString status3;
    QString status4;
    QString confirm; // "IOTA:<refno> <countfor> <status3> <status4>"

    // A line cut at every comma, with every double quote removed.
    static QStringList iotaFields(const QString &line);
    // The record of a line's fields: the first four with at least 4 fields,
    // the rest and confirm with 6 or 8.
    static iota_qso fromFields(const QStringList &fields);
    // "yy-MM-dd HH:mm:ss" (a four-digit year is read too) in UTC; a two-digit
    // year falls in the 100 years from 80 years before the current one.
    static QDateTime iotaTime(const QString &text);
    // Lines of 6 and 8 fields are complete; others are not read.
    static bool completeFieldCount(qsizetype count) { return count == 6 || count == 8; }
};
