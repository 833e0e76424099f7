/*
 * Turns a contact and a column identifier into a value, in two forms. cellValue() leaves numbers
 * as numbers so that the table can sort them by size, while exportText() formats them with fixed
 * patterns for the file. Both ask textValue() first and go on to the numeric and time columns when
 * it declines. Empty but non-null strings stand for a known column without content; a null string
 * or invalid variant stands for an unknown column.
 */
#include "awards/report/ReportFields.h"

#include <QHash>

namespace {

constexpr double milesPerKilometre = 0.6213711;

// Maps identifiers to the record's text fields. Taking the names from the record means a text
// field added there is picked up here by itself; if it is not meant as a column, isReportText()
// has to exclude it.
const QHash<QString, QSOObject::TextField> &textFields()
{
    static const QHash<QString, QSOObject::TextField> fields = [] {
        QHash<QString, QSOObject::TextField> byName;
        // The cast relies on the enum values running from 0 to textFieldCount - 1 without gaps.
        for (int i = 0; i < QSOObject::textFieldCount; ++i) {
            const auto field = QSOObject::TextField(i);
            byName.insert(QSOObject::textFieldName(field), field);
        }
        // The report names the station's own county and state and the postal
        // state after what they hold, the record after its spare columns.
        byName.insert(QStringLiteral("my_county"), QSOObject::TextField::ext_val_1);
        byName.insert(QStringLiteral("my_state"), QSOObject::TextField::ext_val_2);
        byName.insert(QStringLiteral("postal_state"), QSOObject::TextField::ext_val_3);
        return byName;
    }();
    return fields;
}

bool isReportText(const QString &identifier)
{
    // Fields of the record the report does not show as columns.
    static const QSet<QString> notColumns = {QStringLiteral("sig_info"),  QStringLiteral("my_sig_info"),
                                             QStringLiteral("ext_val_1"), QStringLiteral("ext_val_2"),
                                             QStringLiteral("ext_val_3"), QStringLiteral("ext_val_4"),
                                             QStringLiteral("imageURLString")};
    return !notColumns.contains(identifier);
}

} // namespace

// Returns false, with *value untouched, when the identifier is not a text column; the callers then
// try their other columns. On true the text may still be null.
bool ReportFields::textValue(const QSOObject &qso, const QString &identifier, QString *value)
{
    // These two come from their own accessors and are answered before the table is consulted, so a
    // table entry of the same name has no effect.
    if (identifier == QLatin1String("sig")) {
        *value = qso.sigString();
        return true;
    }
    if (identifier == QLatin1String("my_sig")) {
        *value = qso.mySigString();
        return true;
    }
    const auto found = textFields().constFind(identifier);
    if (found == textFields().cend() || !isReportText(identifier))
        return false;
    *value = qso.text(*found);
    return true;
}

QString ReportFields::reportTime(const QDateTime &time)
{
    if (!time.isValid())
        return QString(QLatin1String(""));
    // A time of 14:30 at two hours ahead of UTC is shown as 12:30:00.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

double ReportFields::shownDistance(const QSOObject &qso, bool kmDistance)
{
    // The record's distance is in kilometres: 100 stays 100 or becomes 62.13711, shown as "62.1".
    return kmDistance ? qso.distance() : qso.distance() * milesPerKilometre;
}

// Numbers are returned unformatted because sorting compares these same values; as text, 10 would
// sort before 9.
QVariant ReportFields::cellValue(const QSOObject &qso, const QString &identifier, bool kmDistance)
{
    QString text;
    if (textValue(qso, identifier, &text))
        return text;
    if (identifier == QLatin1String("qso_start"))
        return reportTime(qso.qso_start());
    if (identifier == QLatin1String("qso_done"))
        return reportTime(qso.qso_done());
    if (identifier == QLatin1String("rx_frequency"))
        return qso.rx_frequency();
    if (identifier == QLatin1String("tx_frequency"))
        return qso.tx_frequency();
    if (identifier == QLatin1String("power"))
        return qso.power();
    if (identifier == QLatin1String("latitude"))
        return qso.latitude();
    if (identifier == QLatin1String("longitude"))
        return qso.longitude();
    if (identifier == QLatin1String("azimuth"))
        return qso.azimuth();
    if (identifier == QLatin1String("elevation"))
        return qso.elevation();
    if (identifier == QLatin1String("dxcc_id"))
        return qso.dxcc_id();
    if (identifier == QLatin1String("srx_numeric"))
        return qso.srx_numeric();
    if (identifier == QLatin1String("stx_numeric"))
        return qso.stx_numeric();
    if (identifier == QLatin1String("distance")) {
        // A distance of exactly 0 shows as a blank cell, whereas the export writes "0.0" for it.
        if (qso.distance() == 0)
            return QString(QLatin1String(""));
        return QString::asprintf("%0.1f", shownDistance(qso, kmDistance));
    }
    return {};
}

QString ReportFields::exportText(const QSOObject &qso, const QString &identifier, bool kmDistance)
{
    QString text;
    // Text fields may be null in the record; turning null into empty keeps the field in the
    // exported line.
    if (textValue(qso, identifier, &text))
        return text.isNull() ? QString(QLatin1String("")) : text;
    if (identifier == QLatin1String("qso_start"))
        return reportTime(qso.qso_start());
    if (identifier == QLatin1String("qso_done"))
        return reportTime(qso.qso_done());
    // Five decimals whatever the value: 14.074 becomes "14.07400".
    if (identifier == QLatin1String("rx_frequency"))
        return QString::asprintf("%0.5f", qso.rx_frequency());
    if (identifier == QLatin1String("tx_frequency"))
        return QString::asprintf("%0.5f", qso.tx_frequency());
    // %g drops trailing zeros, so 100 gives "100" and 0.5 gives "0.5"; it keeps six significant
    // digits.
    if (identifier == QLatin1String("power"))
        return QString::asprintf("%g", qso.power());
    // Padded with zeros to three digits, as are the two serial numbers below: 6 gives "006", while
    // 1234 stays whole.
    if (identifier == QLatin1String("dxcc_id"))
        return QString::asprintf("%03d", qso.dxcc_id());
    if (identifier == QLatin1String("srx_numeric"))
        return QString::asprintf("%03d", qso.srx_numeric());
    if (identifier == QLatin1String("stx_numeric"))
        return QString::asprintf("%03d", qso.stx_numeric());
    if (identifier == QLatin1String("latitude"))
        return QString::asprintf("%0.3f", qso.latitude());
    if (identifier == QLatin1String("longitude"))
        return QString::asprintf("%0.3f", qso.longitude());
    if (identifier == QLatin1String("azimuth"))
        return QString::asprintf("%0.3f", qso.azimuth());
    if (identifier == QLatin1String("elevation"))
        return QString::asprintf("%0.3f", qso.elevation());
    if (identifier == QLatin1String("distance"))
        return QString::asprintf("%0.1f", shownDistance(qso, kmDistance));
    // The null string tells recordLine() to leave the field out.
    return {};
}
