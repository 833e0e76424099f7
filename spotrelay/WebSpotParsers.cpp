/*
 * Turns the downloaded bodies of three web services into WebSpot lists: JSON arrays from POTA and
 * DXSummit, HTML table rows from WSPRnet. Each parser keeps a set of what it has handled across
 * calls, so repeated polls of the same body yield only new spots. POTA spots are sorted by time,
 * while the other two bodies are read from last to first. A body that cannot be used gives an
 * empty list, not an error.
 */
#include "spotrelay/WebSpotParsers.h"

#include "platform/DebugLog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>

namespace {

// Takes a number as well as a string, with up to 15 digits: 14074 becomes "14074". Null, missing
// and other kinds of value give an empty text.
QString text(const QJsonObject &spot, const char *key)
{
    const QJsonValue value = spot.value(QLatin1String(key));
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    return QString();
}

// Services may send numbers as strings, so "14074.0" is read too. An empty or unreadable string
// counts as missing, not as 0.
std::optional<double> number(const QJsonObject &spot, const char *key)
{
    const QJsonValue value = spot.value(QLatin1String(key));
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double read = value.toString().trimmed().toDouble(&ok);
        if (ok)
            return read;
    }
    return std::nullopt;
}

std::optional<double> negated(std::optional<double> value)
{
    if (value)
        return -*value;
    return value;
}

// Cuts the text to the length the format describes. The 2 stands for the quotes around T, which
// are in the format but not in the text: 21 - 2 = 19 characters, which drops an ending such as
// ".789Z". A format without exactly one quoted part would need another number.
std::optional<QDateTime> readTime(const QString &text, const QString &format)
{
    // The services write UTC; POTA and DXSummit may add fractions or a zone.
    QDateTime time = QLocale::c().toDateTime(text.left(format.size() - 2), format);
    if (!time.isValid())
        return std::nullopt;
    // Keeps the clock reading and only declares it UTC; converting instead would shift it by the
    // computer's own offset.
    time.setTimeZone(QTimeZone::utc());
    return time;
}

std::optional<QDateTime> jsonDateAndTime(const QString &text)
{
    return readTime(text, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
}

// Nothing is cut here, so text after the minutes makes the time invalid.
std::optional<QDateTime> wsprnetDateAndTime(const QString &text)
{
    QDateTime time = QLocale::c().toDateTime(text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!time.isValid())
        return std::nullopt;
    time.setTimeZone(QTimeZone::utc());
    return time;
}

std::optional<QJsonArray> jsonArray(const QByteArray &data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isArray())
        return std::nullopt;
    return document.array();
}

// Empties the whole set once it is over the limit, which keeps memory bounded. Entries still
// present in the next body then count as new again.
void forgetWhenFull(QSet<QString> &handled)
{
    if (handled.size() > WebSpotParsers::maximumHandled)
        handled.clear();
}

// Written without decimals or exponent, so a large id such as 12345678 stays "12345678" and is the
// same key at each poll.
QString identifier(const QJsonObject &spot, const char *key)
{
    const QJsonValue value = spot.value(QLatin1String(key));
    return value.isDouble() ? QString::number(value.toDouble(), 'f', 0) : value.toString();
}

} // namespace

// An empty replacement leaves the text as it is, so "RBN" stays in a skimmer's comment when the
// spot has no mode.
QString WebSpotParsers::replaceString(const QString &text, const QString &target, const QString &replacement)
{
    if (target.isEmpty() || replacement.isEmpty())
        return text;
    QString replaced = text;
    return replaced.replace(target, replacement);
}

// Looks for spaces only; an empty call passes, so callers test for that themselves.
bool WebSpotParsers::legalCall(const QString &call) { return !call.contains(QLatin1Char(' ')); }

QList<WebSpot> WebSpotParsers::parsePotaData(const QByteArray &data, bool showSkimmers)
{
    const std::optional<QJsonArray> spots = jsonArray(data);
    if (!spots) {
        debugLog(QStringLiteral("parsePotaData:spots is not an array"));
        return {};
    }
    if (spots->isEmpty()) {
        debugLog(QStringLiteral("parsePotaData:spots:[0]"));
        return {};
    }
    forgetWhenFull(m_potaObjects);
    QList<QJsonObject> sorted;
    for (const QJsonValue &value : *spots)
        if (value.isObject())
            sorted.append(value.toObject());
    // The times are compared as text, which follows the clock as long as they share one year-first
    // form. Spots with equal times keep the order of the service.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return text(a, "spotTime") < text(b, "spotTime");
    });
    QList<WebSpot> found;
    for (const QJsonObject &spot : sorted) {
        const QString id = identifier(spot, "spotId");
        if (m_potaObjects.contains(id))
            continue;
        WebSpot web;
        web.spotter = text(spot, "spotter");
        const bool skimmer = web.spotter.contains(QLatin1String("-#"));
        // Leaves before the id is remembered, so a skimmer spot hidden now can still appear once
        // showSkimmers is on.
        if (skimmer && !showSkimmers)
            continue;
        web.call = text(spot, "activator");
        web.potaRef = text(spot, "reference");
        web.mode = text(spot, "mode");
        web.comment = text(spot, "comments");
        if (skimmer)
            web.comment = replaceString(web.comment, QStringLiteral("RBN"), web.mode);
        // The service gives kilohertz: 14074 becomes 14.074. A missing frequency becomes 0.
        web.megahertz = number(spot, "frequency").value_or(0.0) / 1000.0;
        web.grid = text(spot, "grid6");
        web.latitude = number(spot, "latitude");
        web.longitude = number(spot, "longitude");
        web.timestamp = jsonDateAndTime(text(spot, "spotTime"));
        web.source = QStringLiteral("POTA");
        web.service = QStringLiteral("pota");
        m_potaObjects.insert(id);
        found.append(web);
    }
    return found;
}

QList<WebSpot> WebSpotParsers::parseDxSummitData(const QByteArray &data, bool dxsExclusive)
{
    const std::optional<QJsonArray> spots = jsonArray(data);
    if (!spots) {
        debugLog(QStringLiteral("parseDxSummitData:spots is not an array"));
        return {};
    }
    forgetWhenFull(m_dxsummitObjects);
    QList<WebSpot> found;
    // Goes from the last entry to the first, so the returned list is in the reverse of the body's
    // order.
    for (qsizetype index = spots->size() - 1; index >= 0; --index) {
        const QJsonObject spot = spots->at(index).toObject();
        const QString id = identifier(spot, "id");
        if (m_dxsummitObjects.contains(id))
            continue;
        // Remembered before the tests below, unlike in parsePotaData(): a spot they reject is not
        // looked at again, even if dxsExclusive is changed later.
        m_dxsummitObjects.insert(id);
        WebSpot web;
        web.call = text(spot, "dx_call");
        web.spotter = text(spot, "de_call");
        const QString info = text(spot, "info");
        // A missing key reads as undefined, which isNull() does not report, so contains() is
        // needed too. An info of "FT8" gives ":FT8", and one that is present but empty gives ":".
        web.comment = spot.value(QLatin1String("info")).isNull() || !spot.contains(QLatin1String("info"))
                          ? QString()
                          : QLatin1Char(':') + info;
        web.megahertz = number(spot, "frequency").value_or(0.0) / 1000.0;
        web.latitude = number(spot, "dx_latitude");
        // Both DXSummit longitudes change sign here, 25 becoming -25, while latitudes and the POTA
        // values are taken as they come. A missing longitude stays missing.
        web.longitude = negated(number(spot, "dx_longitude"));
        web.deLatitude = number(spot, "de_latitude");
        web.deLongitude = negated(number(spot, "de_longitude"));
        web.timestamp = jsonDateAndTime(text(spot, "time"));
        web.source = QStringLiteral("DXSummit");
        web.service = QStringLiteral("dxsu");
        if (web.call.isEmpty() || web.spotter.isEmpty() || !legalCall(web.call) || !legalCall(web.spotter))
            continue;
        if (dxsExclusive && !web.spotter.endsWith(QLatin1String("-@")))
            continue;
        found.append(web);
    }
    return found;
}

// Returns the cells in column order. For "<td>&nbsp;14.0971&nbsp;</td>" the start is found at 3
// and the end at 17; the 14 characters between, less the 7 of the marker, leave "14.0971".
QStringList WebSpotParsers::parseWsprnetLine(const QString &row)
{
    static const QString cellStart = QStringLiteral(">&nbsp;");
    static const QString cellEnd = QStringLiteral("&nbsp;</td>");
    constexpr qsizetype markerLength = 7;
    QStringList cells;
    qsizetype position = row.indexOf(cellStart);
    while (position >= 0) {
        qsizetype end = row.indexOf(cellEnd, position);
        // A cell without its end mark takes the rest of the row, and the next search then finds
        // nothing, which ends the loop.
        if (end < 0)
            end = row.size();
        const QString cell = row.mid(position, end - position);
        // In "<td>&nbsp;</td>" the end mark overlaps the start mark and only ">" is left. The cell
        // is added as empty, so the later columns keep their numbers.
        cells.append(cell.size() > markerLength ? cell.mid(markerLength) : QString());
        position = row.indexOf(cellStart, end);
    }
    return cells;
}

QList<WebSpot> WebSpotParsers::parseWsprnetData(const QByteArray &data, const QDateTime &now)
{
    // One byte above 127 anywhere discards the whole body: no rows are collected and the result is
    // empty.
    const bool isAscii = std::all_of(data.begin(), data.end(), [](char byte) { return (byte & 0x80) == 0; });
    QStringList rows;
    if (isAscii)
        for (const QString &line : QString::fromLatin1(data).split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("<tr>")))
                rows.append(line);
    debugLog(QStringLiteral("parseWsprnetData:spots:[%1]").arg(rows.size()));
    QList<WebSpot> found;
    for (qsizetype index = rows.size() - 1; index >= 0; --index) {
        const QString &row = rows.at(index);
        // The rows are compared by their full text, so a change in one column makes a row new.
        if (m_wsprnetObjects.contains(row))
            continue;
        forgetWhenFull(m_wsprnetObjects);
        const QStringList cells = parseWsprnetLine(row);
        // value() gives an empty text past the end, so a row with too few cells fails the test for
        // call and spotter below instead of reading out of range.
        const auto cell = [&cells](qsizetype number) { return cells.value(number).trimmed(); };
        WebSpot web;
        web.timestamp = wsprnetDateAndTime(cell(0));
        web.call = cell(1);
        // This column is already in megahertz and is not divided; unreadable text gives 0.
        web.megahertz = cell(2).toDouble();
        web.spotter = cell(7);
        if (web.call.isEmpty() || web.spotter.isEmpty())
            continue;
        // The age is measured against the caller's now. A row whose time could not be read skips
        // this test and is kept without a timestamp.
        if (web.timestamp && web.timestamp->secsTo(now) > wsprnetMaximumAgeSeconds)
            continue;
        web.comment = QStringLiteral("WSPRnet");
        web.source = QStringLiteral("WSPRnet");
        web.service = QStringLiteral("wspr");
        // Only returned rows are remembered; incomplete or old ones are simply tested and dropped
        // again at the next poll.
        m_wsprnetObjects.insert(row);
        found.append(web);
    }
    return found;
}
