/*
 * Writes the shown rows of a table as report text. text puts the header first and then one line
 * per shown row, and line passes its text values through field, which keeps separators and line
 * breaks inside a value from splitting it. The header and line list the same eleven columns, so a
 * change to one needs the same change in the other.
 */
#include "awards/DxccReport.h"

#include <QStringList>

namespace {

// A value that cannot break its line or its field: TAB, CR and LF become a
// blank, and in the comma-separated form inner quotes are doubled.
QString field(QString value, DxccReport::Form form)
{
    value.replace(QLatin1Char('\t'), QLatin1Char(' '));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (form == DxccReport::Form::CommaSeparated) {
        // The name 5" mast becomes "5"" mast" with its outer quotes, which a CSV reader turns back
        // into the original.
        value.replace(QLatin1String("\""), QLatin1String("\"\""));
        return QLatin1Char('"') + value + QLatin1Char('"');
    }
    return value;
}

} // namespace

QString DxccReport::header(Form form)
{
    if (form == Form::CommaSeparated)
        return QStringLiteral("DXCC,Country,Worked,QSL Sent,QSL Received, Bands Worked, Bands Confirmed, Bands "
                              "Unconfirmed, Bands Worked Unconfirmed, Modes Worked, Modes Confirmed");
    return QStringLiteral("DXCC\tCountry\tWorked\tQSL Sent\tQSL_Received\tBands Worked\tBands Confirmed\tBands "
                          "Unconfirmed\tBands Worked Unconfirmed\tModes Worked\tModes Confirmed");
}

QString DxccReport::line(const dxcc_award &row, Form form)
{
    const QChar separator = form == Form::CommaSeparated ? QLatin1Char(',') : QLatin1Char('\t');
    // The numbers skip field() and stay unquoted, since they hold neither separators nor quotes.
    const QStringList fields{QString::number(row.dxcc_id),
                             field(row.dxcc_name, form),
                             QString::number(row.worked),
                             QString::number(row.sent),
                             QString::number(row.received),
                             field(row.bands_worked, form),
                             field(row.bands_confirmed, form),
                             field(row.bands_unconfirmed, form),
                             field(row.bands_worked_unconfirmed, form),
                             field(row.modes_worked, form),
                             field(row.modes_confirmed, form)};
    return fields.join(separator);
}

QString DxccReport::text(const DxccTable &table, Form form)
{
    // The last line ends in a line feed too, and a table without shown rows gives the header
    // alone.
    QString text = header(form) + QLatin1Char('\n');
    for (int index : table.shown)
        text += line(table.rows.at(index), form) + QLatin1Char('\n');
    return text;
}
