/*
 * Reads one comma-separated IOTA contact line into a record: iotaFields cuts it, and fromFields
 * fills the members by field count, using iotaTime for the date. Lines of an unexpected length
 * yield a partly filled or default record rather than an error.
 */
#include "log/exchange/iota_qso.h"

#include "core/CallSign.h"

#include <QRegularExpression>
#include <QTimeZone>

QStringList iota_qso::iotaFields(const QString &line)
{
    QStringList fields = line.split(QLatin1Char(','));
    // Quotes go after the cut, so a comma inside quotes still separates fields.
    for (QString &field : fields)
        field.remove(QLatin1Char('"'));
    return fields;
}

iota_qso iota_qso::fromFields(const QStringList &fields)
{
    iota_qso line;
    if (fields.size() < 4)
        return line;
    line.refno = fields.at(0);
    line.callsign = CallSign::cleanUpCall(fields.at(1));
    line.utc = fields.at(2);
    line.dateAndTime = iotaTime(line.utc);
    line.countfor = fields.at(3);
    if (fields.size() == 8) {
        line.mode = fields.at(4);
        line.mhzStr = fields.at(5);
        bool number = false;
        // Whole numbers are moved to a value inside the amateur band, such as 10 to 10.1; the text
        // is changed first and parsed again below.
        const double value = line.mhzStr.trimmed().toDouble(&number);
        if (number && value == 10.0)
            line.mhzStr = QStringLiteral("10.1");
        else if (number && value == 18.0)
            line.mhzStr = QStringLiteral("18.1");
        else if (number && value == 24.0)
            line.mhzStr = QStringLiteral("24.9");
        line.mhz = line.mhzStr.trimmed().toDouble();
        line.status3 = fields.at(6);
        line.status4 = fields.at(7);
    } else if (fields.size() == 6) {
        line.status3 = fields.at(4);
        line.status4 = fields.at(5);
    } else {
        // The first four fields are kept, but confirm stays unset.
        return line;
    }
    line.confirm = QStringLiteral("IOTA:%1 %2 %3 %4").arg(line.refno, line.countfor, line.status3, line.status4);
    return line;
}

QDateTime iota_qso::iotaTime(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{2}|\\d{4})-(\\d{1,2})-(\\d{1,2}) (\\d{1,2}):(\\d{2}):(\\d{2})$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return {};
    int year = match.captured(1).toInt();
    if (match.capturedLength(1) == 2) {
        // Two-digit years fall in the hundred years from 80 years ago: in 2030, 50 means 1950 and
        // 49 means 2049.
        const int first = QDateTime::currentDateTimeUtc().date().year() - 80;
        year += first - first % 100;
        if (year < first)
            year += 100;
    }
    const QDate date(year, match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, QTimeZone::utc());
}
