/*
 * Turns the bytes of a "|"-separated group list into an IotaTable, line by line: a line with
 * enough fields and a well-formed reference becomes a row, a damaged one is only counted, and the
 * key index is built once all rows are in.
 */
#include "awards/IotaTableFile.h"

#include "awards/IotaCounting.h"

#include <QRegularExpression>

namespace {

constexpr qsizetype referenceField = 0;
constexpr qsizetype nameField = 1;
constexpr qsizetype prefixField = 2;
// Reference, name and prefixes; the prefix pattern after them is not used.
constexpr qsizetype fieldsNeeded = 3;

} // namespace

bool IotaTableFile::isReference(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral("^(AF|AN|AS|EU|NA|OC|SA)-[0-9]{3}$"));
    return shape.match(text).hasMatch();
}

IotaTableFile::Result IotaTableFile::parse(const QByteArray &data)
{
    Result result;
    const QList<QByteArray> lines = data.split('\n');
    for (qsizetype number = 0; number < lines.size(); ++number) {
        const QString line = QString::fromUtf8(lines.at(number)).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char('|'));
        // value() gives an empty string when the field is missing, and upper-casing precedes the
        // capitals-only test: "eu-005" becomes "EU-005".
        const QString reference = fields.value(referenceField).trimmed().toUpper();
        if (fields.size() < fieldsNeeded || !isReference(reference)) {
            // The old count is compared, so only the first damaged line is noted: index 4 is
            // stored as 5.
            if (result.damagedLines++ == 0)
                result.firstDamagedLine = int(number) + 1;
            continue;
        }
        iota_award row;
        row.iota_id = reference;
        row.iota_name = fields.at(nameField).trimmed();
        row.iota_prefix = fields.at(prefixField).trimmed();
        result.table.rows.append(row);
    }
    result.table.reindex(&IotaCounting::keyOf);
    return result;
}
