/*
 * Composes the status text for a spot or a bare point, with distance and both bearings measured
 * from the station in the context. A spot's line is built as plain text plus a list of bold
 * ranges, which richText later turns into HTML; a location is returned as plain text. Nothing is
 * kept between calls.
 */
#include "maps/MapStatusText.h"

#include "core/DateTimeHelpers.h"
#include "core/GreatCircle.h"
#include "core/GridSquare.h"
#include "records/DXSpotObject.h"
#include "records/SpotOriginLabel.h"

#include <cmath>
#include <vector>

namespace {

// Ring above (U+02DA) marks the bearings of a spot, as the line always has.
const QChar ringAbove(0x02DA);
// Degree sign (U+00B0) marks those of a bare point.
const QChar degreeSign(0x00B0);

} // namespace

QString MapStatusText::originLabel(int origin) { return spotOriginLabel(origin); }

QString MapStatusText::timeText(const QDateTime &stamp, const QDateTime &now)
{
    if (!stamp.isValid())
        return QString();
    // The absolute value treats a stamp slightly ahead of the clock like one slightly behind it.
    if (std::abs(stamp.secsTo(now)) <= timeOnlySeconds)
        return DateTimeHelpers::adifDateHourMinute(stamp);
    return QStringLiteral("%1 UTC").arg(DateTimeHelpers::adifDateNoSeconds(stamp));
}

MapStatusText::StyledText MapStatusText::spotStatus(const DXSpotObject &spot, const Context &context)
{
    double bearing = 0.0;
    double distance = 0.0;
    // Longitude comes before latitude here, and the first two arguments receive the results.
    bearing_Distance(bearing, distance, context.stationLongitude, context.stationLatitude, spot.longitude,
                     spot.latitude);
    // Calling an empty std::function would throw, so without a formatter the distance is left
    // blank.
    const QString distanceText = context.distanceString ? context.distanceString(distance) : QString();
    const QString frequency = QString::asprintf("%0.4f", spot.megahertz);
    const QString time = timeText(spot.timestamp, context.now);
    const QString bearings = QString::asprintf("%0.1f", bearing) + ringAbove + QLatin1Char('/')
                             + QString::asprintf("%0.1f", longPathBearing(bearing)) + ringAbove;

    StyledText line;
    const QString head = originLabel(spot.origin) + QLatin1Char(' ') + spot.combinedCallsign + QLatin1Char(' ')
                         + spot.dxcc_country;
    // The spotter is named when the field is wide enough and the spot has one; otherwise a single
    // space separates the head from the time.
    if (context.fieldWidth > wideFieldPoints && !spot.dxde.isEmpty())
        line.text = head + QStringLiteral(" DX de ") + spot.dxde + QStringLiteral(", ");
    else
        line.text = head + QLatin1Char(' ');
    line.text += time + QStringLiteral(", ") + frequency + QStringLiteral(" MHz ") + spot.mode + QStringLiteral(", ")
                 + distanceText + QStringLiteral(", ") + bearings;

    // The ranges are found by searching the finished line, so they hold whichever form of the line
    // was built. The first occurrence of each part is marked.
    for (const QString &part : {spot.combinedCallsign, spot.dxcc_country, frequency}) {
        // An empty string is found at position 0 and would add a range of no length.
        if (part.isEmpty())
            continue;
        const qsizetype at = line.text.indexOf(part);
        if (at >= 0)
            line.bold.append(TextRange{at, part.size()});
    }
    return line;
}

QString MapStatusText::StyledText::richText() const
{
    // One flag per character merges overlapping ranges, so the tags cannot nest or cross.
    std::vector<bool> boldAt(size_t(text.size()), false);
    for (const TextRange &range : bold) {
        for (qsizetype i = range.location; i < range.end() && i < text.size(); ++i)
            boldAt[size_t(i)] = true;
    }
    QString html = QStringLiteral("<span style=\"font-size:12pt\">");
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        // Extends the run while the flag is unchanged. It takes at least one character, so the
        // outer loop always advances: "AB CD" with range 0 to 2 gives a bold "AB" and a plain "
        // CD".
        while (end < text.size() && boldAt[size_t(end)] == boldAt[size_t(start)])
            ++end;
        // Escaping comes after cutting, because it lengthens text such as "&" and would shift the
        // positions the ranges refer to.
        const QString run = text.mid(start, end - start).toHtmlEscaped();
        html += boldAt[size_t(start)] ? QStringLiteral("<b>") + run + QStringLiteral("</b>") : run;
        start = end;
    }
    return html + QStringLiteral("</span>");
}

QString MapStatusText::locationStatus(double latitude, double longitude, const Context &context)
{
    double bearing = 0.0;
    double distance = 0.0;
    bearing_Distance(bearing, distance, context.stationLongitude, context.stationLatitude, longitude, latitude);
    const QString distanceText = context.distanceString ? context.distanceString(distance) : QString();
    // All the texts go into one arg() call, so a percent sign inside one of them is not taken for
    // a place marker.
    return QStringLiteral("Latitude: %1, Longitude: %2, Grid: %3, Distance: %4, Bearing: %5%6/%7%8")
        .arg(QString::asprintf("%0.1f", latitude), QString::asprintf("%0.1f", longitude),
             LatLon2Grid(latitude, longitude), distanceText, QString::asprintf("%0.1f", bearing), QString(degreeSign),
             QString::asprintf("%0.1f", longPathBearing(bearing)), QString(degreeSign));
}
