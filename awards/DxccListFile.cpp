/*
 * Turns the text of the entity list into award rows. parse splits it into lines and keeps, in
 * order, the rows that parseLine can make. parseLine reads name and number first, then whichever
 * optional fields are there, so a short line still gives a row.
 */
#include "awards/DxccListFile.h"

#include "core/StringToolkit.h"
#include "platform/DebugLog.h"

#include <QStringList>
#include <QTimeZone>

namespace {

QString capitalisedName(const QString &name)
{
    // Splits at blanks alone, so "GUINEA-BISSAU" becomes "Guinea-bissau" before fixDxccNameCaps
    // sees it.
    QStringList words = name.split(QLatin1Char(' '));
    for (QString &word : words) {
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    }
    return StringToolkit::fixDxccNameCaps(words.join(QLatin1Char(' ')));
}

QString withoutQuotes(QString text)
{
    text.remove(QLatin1Char('"'));
    text.remove(QLatin1Char('\''));
    return text;
}

// "yyyyMMdd" at 00:00 UTC; invalid for an empty field, "0" or a bad date.
QDateTime dayStart(const QString &field)
{
    const QString text = field.trimmed();
    if (text.isEmpty() || text == QLatin1String("0"))
        return {};
    const QDate day = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
    if (!day.isValid()) {
        debugLog(QStringLiteral("AwardsDXCCDataSource:loadDXCCAwards:bad date [%1] left open").arg(text));
        return {};
    }
    return QDateTime(day, QTime(0, 0), QTimeZone::utc());
}

} // namespace

// Six fields have five TABs between them; empty fields count as well.
bool DxccListFile::hasAllFields(const QString &line) { return line.count(QLatin1Char('\t')) >= 5; }

std::optional<dxcc_award> DxccListFile::parseLine(const QString &rawLine)
{
    QString line = rawLine;
    // Removes the CR of CRLF line ends, which would otherwise stick to the last field.
    line.remove(QLatin1Char('\r'));
    const QStringList fields = line.split(QLatin1Char('\t'));
    if (line.trimmed().isEmpty() || fields.size() < 2)
        return std::nullopt;
    dxcc_award row;
    row.dxcc_name = capitalisedName(fields.at(0));
    // A field that is not a number gives 0, and the row is still kept.
    row.dxcc_id = fields.at(1).trimmed().toInt();
    if (fields.size() > 2 && !fields.at(2).isEmpty()) {
        row.dxcc_comment = withoutQuotes(fields.at(2));
        // A comment with both words marks the entity deleted, not provisional.
        if (row.dxcc_comment.contains(QLatin1String("Deleted"), Qt::CaseInsensitive))
            row.deleted = true;
        else if (row.dxcc_comment.contains(QLatin1String("Provisional"), Qt::CaseInsensitive))
            row.provisional = true;
    }
    if (fields.size() >= 5 && (!fields.at(3).isEmpty() || !fields.at(4).isEmpty())) {
        // The file names the last valid day; the row keeps the instant after it.
        const QDateTime lastDay = dayStart(fields.at(4));
        // A last day of 20201231 gives an end of 1 January 2021 00:00 UTC, and the strict test in
        // validForMSecs then still takes in all of 31 December.
        row.setValidity(dayStart(fields.at(3)), lastDay.isValid() ? lastDay.addSecs(24 * 3600) : QDateTime());
    }
    // An ISO field shorter than two characters is ignored and leaves iso empty.
    if (fields.size() >= 6 && fields.at(5).size() >= 2) {
        QString iso = fields.at(5);
        iso.remove(QLatin1Char('\n'));
        row.iso = iso;
    }
    return row;
}

QList<dxcc_award> DxccListFile::parse(const QString &text)
{
    QList<dxcc_award> rows;
    const QStringList lines = text.split(QLatin1Char('\n'));
    rows.reserve(lines.size());
    for (const QString &line : lines) {
        if (std::optional<dxcc_award> row = parseLine(line))
            rows.append(std::move(*row));
    }
    return rows;
}
