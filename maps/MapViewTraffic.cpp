// The 2D map's traffic layers: what the operator's spots, contacts and
// rotor add over the world picture.

#include "maps/MapViewController.h"

#include "core/GreatCircle.h"
#include "core/GridSquare.h"
#include "records/QSOObject.h"
#include "maps/MapMarkers.h"
#include "maps/MapSettings.h"
#include "maps/MapSpotLayer.h"
#include "maps/MapViewHost.h"
#include "records/DXSpotObject.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTransform>

#include <cmath>

namespace {

// Paints the traffic over the finished map picture, from the path to the main spot up to that
// spot's cross-hair and labels. drawTrafficLayers reads the settings, fixes one draw time and
// calls the layers in stacking order, later ones covering earlier ones. Paths are computed in the
// map's upward coordinates and flipped to the view's when added to a painter path, while single
// points come from latLonToViewPoint already flipped. Spots gather their lines and markers in one
// path per age class, stroked together after the loop.
constexpr double unknownAzimuth = 2147483647.0;

QFont lightFont(double size)
{
    QFont font(QStringLiteral("Helvetica Neue"));
    font.setWeight(QFont::Light);
    font.setPointSizeF(size);
    return font;
}

// Adds 0.1 to each channel and stops at full strength, so 0.95 becomes 1.0; alpha stays as it was.
QColor brighter(const QColor &colour)
{
    return QColor::fromRgbF(std::min(1.0f, colour.redF() + 0.1f), std::min(1.0f, colour.greenF() + 0.1f),
                            std::min(1.0f, colour.blueF() + 0.1f), colour.alphaF());
}

// Each part starts with its own moveTo, so no line joins the end of one part to the start of the
// next. The y flip happens here, so callers pass points still in upward coordinates.
void addPolylines(QPainterPath &path, const QList<QList<QPointF>> &parts, double height)
{
    for (const QList<QPointF> &part : parts) {
        for (qsizetype i = 0; i < part.size(); ++i) {
            const QPointF screen(part[i].x(), height - part[i].y());
            if (i == 0)
                path.moveTo(screen);
            else
                path.lineTo(screen);
        }
    }
}

// An outline built in the map's upward coordinates, turned to the view's.
void addArrow(QPainterPath &path, const QPainterPath &arrow, double height)
{
    // The matrix maps y to height - y: at height 1000, 200 becomes 800.
    path.addPath(QTransform(1.0, 0.0, 0.0, -1.0, 0.0, height).map(arrow));
}

// Draws outlines only, and leaves its pen and brush set on the painter, so text drawn afterwards
// needs its own pen.
void strokePath(QPainter &painter, const QPainterPath &path, const QColor &colour, double width)
{
    QPen pen(colour);
    pen.setWidthF(width);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

} // namespace

void MapViewController::drawTrafficLayers(QPainter &painter, const QRect &dirty)
{
    if (!m_mapReadyToShowSpots)
        return;
    // One instant for the whole draw, so that drawSpots measures every spot's age against the same
    // time.
    m_drawTime = QDateTime::currentDateTimeUtc();
    const bool spots = m_settings.showSpots.value();
    const bool spotLabels = m_settings.showSpotLabels.value();
    const bool log = m_settings.showLog.value();
    const bool logLabels = m_settings.showLogLabels.value();
    const int propagation = m_settings.propagationSelection();
    // A count stored below 0 counts as 0.
    const int spotLimit = std::max(0, m_settings.numberOfSpots.value());
    const int logLimit = std::max(0, m_settings.numberOfLogSpots.value());
    painter.setRenderHint(QPainter::Antialiasing);
    if (spots && m_mainSpot)
        drawMainSpotPath(painter);
    drawRotorBearing(painter);
    // While the database is busy the contacts are left out of this draw.
    if ((log || logLabels) && !m_host.dataBaseBusy())
        drawLoggedContacts(painter, dirty, log, logLabels, logLimit);
    // A propagation choice alone is enough to go through the spots, even with markers and labels
    // both off; the main spot's cross-hair then appears too.
    if (spots || spotLabels || propagation != 0) {
        drawSpots(painter, dirty, spots, spotLabels, spotLimit);
        if (m_mainSpot)
            drawMainSpot(painter, spotLabels);
    }
}

// Needs m_mainSpot to be set, which the caller checks.
void MapViewController::drawMainSpotPath(QPainter &painter)
{
    const double stationLatitude = m_host.stationLatitude();
    const double stationLongitude = m_host.stationLongitude();
    QList<MapSpotLayer::GeoPoint> points =
        MapSpotLayer::greatCirclePoints(stationLatitude, stationLongitude, m_mainSpot->latitude, m_mainSpot->longitude);
    if (points.isEmpty())
        return; // the station's own place
    // The station is put in front so the line starts there; it has to follow the empty test, which
    // would otherwise never succeed.
    points.prepend({stationLatitude, stationLongitude});
    QPainterPath path;
    addPolylines(path, MapSpotLayer::polylines(m_projection, points, width()), height());
    strokePath(painter, path, Qt::white, 1.0);
}

void MapViewController::drawRotorBearing(QPainter &painter)
{
    const double azimuth = m_host.rotorReadbackAzimuth();
    // The host reports exactly this value while the rotor's direction is unknown, so an exact
    // comparison is enough.
    if (azimuth == unknownAzimuth)
        return;
    const double stationLatitude = m_host.stationLatitude();
    const double stationLongitude = m_host.stationLongitude();
    QList<MapSpotLayer::GeoPoint> points =
        MapSpotLayer::rotorBearingPoints(stationLatitude, stationLongitude, azimuth);
    points.prepend({stationLatitude, stationLongitude});
    QPainterPath path;
    addPolylines(path, MapSpotLayer::polylines(m_projection, points, width()), height());
    strokePath(painter, path, Qt::green, 0.75);
}

// The shown log's contacts in its order, up to the limit; a contact known
// only by its grid stands at the grid's centre (worked out at each draw: the
// contacts are the log's own, shared with its other readers).
void MapViewController::drawLoggedContacts(QPainter &painter, const QRect &dirty, bool markers, bool labels, int limit)
{
    const std::shared_ptr<const QSOList> contacts = m_host.shownLog();
    QPainterPath circles;
    const QColor logColour = m_host.spotLogColor();
    if (contacts) {
        painter.setFont(lightFont(10));
        painter.setPen(brighter(logColour));
        int count = 0;
        for (const QSORecord &qso : *contacts) {
            // A null record ends the pass rather than being skipped.
            if (!qso || m_host.shuttingDown())
                break;
            double latitude = qso->latitude();
            double longitude = qso->longitude();
            // Zero for both coordinates means no position. Grid2LatLon takes longitude before
            // latitude, unlike the other calls here.
            if (latitude == 0.0 && longitude == 0.0 && !qso->grid().isEmpty())
                Grid2LatLon(qso->grid().toUpper(), &longitude, &latitude);
            // Contacts that still have no position are passed over before the count, so they use
            // up none of the limit; those outside the dirty area do count.
            if (latitude == 0.0 && longitude == 0.0)
                continue;
            const QPointF p = latLonToViewPoint(latitude, longitude);
            if (dirty.intersects(QRectF(p.x() - 3, p.y() - 3, 6, 6).toAlignedRect())) {
                if (markers)
                    circles.addEllipse(p, 3, 3);
                if (labels)
                    painter.drawText(QPointF(p.x() + 2, p.y() + 15), qso->call());
            }
            if (++count > limit)
                break;
        }
    }
    // The circles are stroked once after the loop, which leaves the pen chosen for the call signs
    // in force throughout it.
    strokePath(painter, circles, logColour, 0.9);
}

// Goes through the spots once, adding propagation lines, markers and labels as the settings ask.
// Labels are painted during the loop and the paths after it, so lines and markers lie over the
// spot labels. Labels are first come, first served: one that would overlap an earlier label is
// dropped.
void MapViewController::drawSpots(QPainter &painter, const QRect &dirty, bool markers, bool labels, int limit)
{
    const int propagation = m_settings.propagationSelection();
    const QString propagationTitle = m_settings.propagationTitle();
    const bool skimmers = m_settings.showSkimmers.value();
    const QString radioBand = m_host.currentBand();
    const double middle = std::trunc(width() / 2.0);
    const QColor age5 = m_host.spotAge5Color();
    const QColor age30 = m_host.spotAge30Color();
    const QColor logColour = brighter(m_host.spotLogColor());

    // Label rectangles in the view's coordinates, the main spot's first.
    QList<QRectF> labelRects;
    // Places text on the side towards the map's middle. In a view 1000 wide, a point at x 100 gets
    // its text from 104.5, while one at 900 with text 60 wide starts at 835.5. Northern labels go
    // below the point and the others above it. The rectangle's top is the baseline less the
    // ascent, which the drawing code adds back.
    const auto labelRect = [&](const QFont &font, const QString &text, double latitude, double longitude) {
        const QFontMetricsF metrics(font);
        const QPointF p = latLonToViewPoint(latitude, longitude);
        const double textWidth = metrics.horizontalAdvance(text);
        const double x = p.x() < middle ? p.x() + 4.5 : p.x() - (textWidth + 4.5);
        const double baseline = latitude > 0.0 ? p.y() + 16.4 : p.y() - 3.0;
        return QRectF(x, baseline - metrics.ascent(), textWidth, metrics.height());
    };
    // The main spot's place is reserved first, so no other label can take it; drawMainSpot writes
    // the text itself after this method ends.
    if (labels && m_mainSpot)
        labelRects.append(labelRect(lightFont(14), m_mainSpot->combinedCallsign, m_mainSpot->latitude,
                                    m_mainSpot->longitude));

    // These arrays share the index that ageClass gives. Index 2 takes the age5 colour with the
    // widest pen and the largest font; index 0 is grey for lines but takes the brightened log
    // colour for labels.
    QPainterPath agePaths[3];
    const QColor ageColours[3] = {Qt::gray, age30, age5};
    const double ageWidths[3] = {0.5, 0.75, 1.0};
    const QFont ageFonts[3] = {lightFont(10), lightFont(12), lightFont(14)};
    const QColor labelColours[3] = {logColour, age30, age5};
    double distanceSum = 0.0;
    int distanceCount = 0;
    int markerCount = 0;
    // What is on screen, or all that is drawn when the view is drawn whole
    // into a picture (snapshots, printing).
    const QRect counted = visibleRegion().boundingRect().united(dirty);
    for (const DXSpotPtr &spot : drawnSpots(skimmers)) {
        const double age = double(spot->timestamp.secsTo(m_drawTime));
        const int ageIndex = int(MapSpotLayer::ageClass(age));
        const QPointF p = latLonToViewPoint(spot->latitude, spot->longitude);
        // A range test, so it depends on the order of the origin enumerators.
        const bool fromFeed = spot->origin >= DXSpotObject::OriginTelnet && spot->origin <= DXSpotObject::OriginWSJTX;
        bool propagates = propagation != 0 && fromFeed && (!spot->dxde_skimmer || skimmers);
        // Choice 1 accepts any band, 2 the radio's current band or the title's, and 3 upwards only
        // the band named by the title. The upper-casing applies to the last case alone.
        if (propagates && propagation == 2)
            propagates = spot->band == radioBand || spot->band == propagationTitle;
        else if (propagates && propagation >= 3)
            propagates = spot->band.toUpper() == propagationTitle;
        if (propagates) {
            // Spots without a reported distance still get their line but stay out of the average.
            if (spot->reportingDistance > 0.0) {
                distanceSum += spot->reportingDistance;
                ++distanceCount;
            }
            QList<MapSpotLayer::GeoPoint> points = MapSpotLayer::greatCirclePoints(
                spot->reportingLatitude, spot->reportingLongitude, spot->latitude, spot->longitude);
            if (!points.isEmpty()) {
                const MapSpotLayer::GeoPoint spotter{spot->reportingLatitude, spot->reportingLongitude};
                // The arrow takes its direction from the spotter to the first point of the path,
                // so it must be built before the spotter is prepended; afterwards the first point
                // would be the spotter itself.
                addArrow(agePaths[ageIndex],
                         MapSpotLayer::propagationArrow(m_projection, spotter, points.constFirst(), width()), height());
                points.prepend(spotter);
                addPolylines(agePaths[ageIndex], MapSpotLayer::polylines(m_projection, points, width()), height());
            }
        }
        if (markers || labels) {
            // The count runs over what is on screen, not over the strip a
            // scroll uncovers: each draw of a strip takes the same spots and
            // places the same labels as the draw of the whole view.
            const QRect around = QRectF(p.x() - 50, p.y() - 20, 100, 40).toAlignedRect();
            if (counted.intersects(around)) {
                ++markerCount;
                const bool drawn = dirty.intersects(around);
                // The main spot is skipped because its own reserved rectangle would always overlap
                // it.
                if (labels && spot != m_mainSpot) {
                    const QRectF rect = labelRect(ageFonts[ageIndex], spot->combinedCallsign, spot->latitude,
                                                  spot->longitude);
                    const bool overlaps = std::any_of(labelRects.begin(), labelRects.end(),
                                                      [&rect](const QRectF &other) { return other.intersects(rect); });
                    if (!overlaps) {
                        if (drawn) {
                            painter.setFont(ageFonts[ageIndex]);
                            painter.setPen(labelColours[ageIndex]);
                            painter.drawText(
                                QPointF(rect.left(), rect.top() + QFontMetricsF(ageFonts[ageIndex]).ascent()),
                                spot->combinedCallsign);
                        }
                        // Reserved even when the label lies outside the dirty area and was not
                        // painted, so that a partial draw rejects the same later labels as a full
                        // one.
                        labelRects.append(rect);
                    }
                }
                if (markers && drawn) {
                    QPainterPath &path = agePaths[ageIndex];
                    switch (MapSpotLayer::markerForLocator(spot->locator)) {
                    case MapSpotLayer::Marker::Circle: MapMarkers::drawCircle(path, 3, p); break;
                    case MapSpotLayer::Marker::Cross: MapMarkers::drawCross(path, 3, p); break;
                    case MapSpotLayer::Marker::X: MapMarkers::drawX(path, 3, p); break;
                    case MapSpotLayer::Marker::Z: MapMarkers::drawZ(path, 3, p); break;
                    case MapSpotLayer::Marker::Box: MapMarkers::drawBox(path, 3, p); break;
                    case MapSpotLayer::Marker::None: break;
                    }
                }
            }
        }
        // The tests come after the spot has been handled. Lines with a distance and markers on
        // screen are counted apart, and whichever passes the limit first ends the loop. A limit of
        // 1 stops after the first spot, wherever it lies.
        if (m_host.shuttingDown() || distanceCount > limit || markerCount > limit || limit == 1)
            break;
    }
    // Index 0 is stroked first, so the age5 lines end up on top.
    for (int i = 0; i < 3; ++i)
        strokePath(painter, agePaths[i], ageColours[i], ageWidths[i]);
    // A positive sum means at least one distance was counted, so the division is defined: 1000 and
    // 3000 are shown as 2000.
    if (distanceSum > 0.0)
        showPropagationDistance(m_host.distanceString(distanceSum / distanceCount));
}

// The main spot's cross-hair, call and bearing, over every other label.
void MapViewController::drawMainSpot(QPainter &painter, bool labels)
{
    const QPointF p = latLonToViewPoint(m_mainSpot->latitude, m_mainSpot->longitude);
    QPainterPath hairs;
    MapMarkers::drawCrossHairs(hairs, p, 6, QRectF(rect()));
    strokePath(painter, hairs, Qt::red, 1.25);
    if (!labels)
        return;
    const QFont font = lightFont(14);
    const QFontMetricsF metrics(font);
    const double middle = std::trunc(width() / 2.0);
    const bool south = m_mainSpot->latitude < 0.0;
    // Draws one line of text with its shadow, placed by the same offsets as labelRect. The
    // baseline shift stacks the two lines so that the call is above the bearing: in the north
    // their baselines lie 16.4 and 30.4 below the point, in the south 17 and 3 above it.
    const auto drawShadowed = [&](const QString &text, double baselineShift) {
        const double textWidth = metrics.horizontalAdvance(text);
        const double x = p.x() < middle ? p.x() + 4.5 : p.x() - (textWidth + 4.5);
        const double baseline = (m_mainSpot->latitude > 0.0 ? p.y() + 16.4 : p.y() - 3.0) + baselineShift;
        // The shadow falls towards the map's middle sideways, and towards the equator vertically.
        const QPointF shadow(x < middle ? 3.0 : -3.0, south ? -3.0 : 3.0);
        painter.setFont(font);
        painter.setPen(QColor(0, 0, 0, 160));
        painter.drawText(QPointF(x, baseline) + shadow, text);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(x, baseline), text);
        painter.setPen(Qt::white);
        painter.drawText(QPointF(x, baseline), text);
    };
    drawShadowed(m_mainSpot->combinedCallsign, south ? -14.0 : 0.0);
    double bearing = 0.0;
    double distance = 0.0;
    bearing_Distance(bearing, distance, m_host.stationLongitude(), m_host.stationLatitude(), m_mainSpot->longitude,
                     m_mainSpot->latitude);
    // The opposite direction, wrapped to stay below 360: a bearing of 250 gives 430 and so 70.
    const double longPath = std::fmod(bearing + 180.0, 360.0);
    const QString text = QStringLiteral("%1%2/%3%4 %5")
                             .arg(QString::asprintf("%0.0f", bearing), QStringLiteral("°"),
                                  QString::asprintf("%0.0f", longPath), QStringLiteral("°"),
                                  m_host.distanceString(distance));
    drawShadowed(text, south ? 0.0 : 14.0);
}
