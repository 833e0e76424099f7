// The 2D map's draw: the composite, the night side with the sun and moon,
// the country boundaries and names, the
// grid or graticule with the worked squares, the traffic, and the stamp of
// snapshots and the full-screen map.

#include "maps/MapViewController.h"

#include "core/DateStamps.h"
#include "maps/MapSettings.h"
#include "maps/MapViewHost.h"
#include "platform/DebugLog.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

void MapViewController::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (m_shutDown || m_host.shuttingDown())
        return;
    m_screenBounds = QRectF(rect());
    painter.fillRect(event->rect(), QColor::fromRgbF(0.0, 0.14, 0.21, 1.0));
    if (m_mapImage.isNull())
        return;
    if (!m_compositing && mapNeedsRebuilding())
        createCompositeMap();
    QImage composite;
    {
        NamedLockGuard lock(m_composite->lock, "drawRect", compositeLockDeadline);
        if (lock)
            composite = m_composite->image;
        else
            debugLog(QStringLiteral("drawRect:failed to get _mapImageCompositeLock in %1 seconds").arg(2));
    }
    if (composite.isNull())
        return;
    if (composite.size() == size())
        painter.drawImage(event->rect(), composite, event->rect());
    else
        painter.drawImage(QRectF(rect()), composite, QRectF(composite.rect()));

    if (m_mapReadyToShowSpots) {
        // The night outline and the markers are in the map's upward coordinates.
        painter.save();
        painter.translate(0.0, height());
        painter.scale(1.0, -1.0);
        drawNightSide(painter);
        drawSunAndMoonMarkers(painter);
        painter.restore();
    }
    if (m_mapReadyToShowSpots && !m_countryBoundaryPath.isEmpty()) {
        QPen pen(QColor::fromRgbF(0.8, 0.8, 0.8, 0.75));
        pen.setWidthF(0.75);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(m_countryBoundaryPath);
    }
    if (m_settings.countryNames.value() && !m_animating)
        drawCountryLabels(painter, event->rect());
    if (m_mapReadyToShowSpots) {
        // The paths are in the map's upward coordinates.
        painter.save();
        painter.translate(0.0, height());
        painter.scale(1.0, -1.0);
        const bool gridSquares = m_settings.gridSquares.value();
        QPen pen(gridSquares ? QColor::fromRgbF(0.0, 1.0, 0.0, 1.0) : QColor::fromRgbF(0.8, 0.8, 0.8, 1.0));
        pen.setWidthF(0.33);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(gridSquares ? m_worldGrid : m_worldLatLon);
        painter.restore();
        if (gridSquares && !m_animating)
            drawVuccSquares(painter, event->rect());
    }
    drawTrafficLayers(painter, event->rect());
    if (m_host.mapPanelActive(0))
        showSpotTotalIfStale();
    if (m_snapping || fullScreenWindowVisible())
        drawStamp(painter);
}

// "Vellumar <time stamp>" at the visible bottom left of snapshots and the
// full-screen map.
void MapViewController::drawStamp(QPainter &painter)
{
    const QRect visible = visibleRegion().boundingRect();
    const QString text = QStringLiteral("Vellumar %1").arg(debugTimeStamp());
    QFont font(QStringLiteral("Helvetica Neue"));
    font.setPointSize(std::max(1, int(m_countryFontSize)));
    painter.setFont(font);
    const double bottom = visible.bottom();
    painter.setPen(Qt::black);
    painter.drawText(QPointF(visible.left() + 9, bottom - 3), text);
    painter.setPen(QColor::fromRgbF(0.8, 0.8, 0.8, 1.0));
    painter.drawText(QPointF(visible.left() + 7, bottom - 5), text);
}

// The worked squares outlined, each marked with its locator on the large
// pictures or a check mark on the small ones: brown while only worked, green
// once confirmed, over a black shadow.
void MapViewController::drawVuccSquares(QPainter &painter, const QRect &dirty)
{
    const std::optional<QList<MapViewHost::VuccSquare>> squares = m_host.vuccSquares();
    if (!squares) {
        debugLog(QStringLiteral("drawRect:vucc_lock timeout"));
        return;
    }
    QFont font(QStringLiteral("Helvetica Neue"));
    font.setWeight(QFont::Light);
    font.setPointSize(std::max(1, int(m_gridFontSize)));
    painter.setFont(font);
    const QColor worked = QColor::fromRgbF(0.6, 0.4, 0.2, 1.0);
    const QColor confirmed = QColor::fromRgbF(0.0, 1.0, 0.0, 1.0);
    const double middle = std::trunc(width() / 2.0);
    const double s = m_projection.width() >= 8192.0 ? 2.0 : 1.0;
    const bool locatorText = m_projection.width() >= 4096.0;
    QPainterPath outlines;
    for (const MapViewHost::VuccSquare &square : *squares) {
        if (m_host.shuttingDown())
            break;
        // The south-west corner, in the view's coordinates the bottom left.
        const QPointF corner = latLonToViewPoint(square.latitude - 0.5, square.longitude - 1.0);
        const QRectF box(corner.x(), corner.y() - m_projection.yScale(), 2.0 * m_projection.xScale(),
                         m_projection.yScale());
        if (!dirty.intersects(box.toAlignedRect()))
            continue;
        outlines.addRect(box);
        const QRectF text = box.translated(0.0, -1.0);
        const QRectF shadow = text.translated(corner.x() < middle ? s : -s, square.latitude < 0.0 ? -s : s);
        const QString mark = locatorText ? square.grid : QStringLiteral("\u221A");
        const auto drawMark = [&](const QRectF &rect, const QColor &colour) {
            painter.setPen(colour);
            if (locatorText)
                painter.drawText(rect, Qt::AlignCenter, mark);
            else
                painter.drawText(QPointF(rect.left() + rect.width() / 3.0, rect.bottom()), mark);
        };
        drawMark(shadow, Qt::black);
        drawMark(text, square.received < 1 ? worked : confirmed);
    }
    QPen pen(Qt::green);
    pen.setWidthF(0.33);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outlines);
}

// A shadow one point away from the map's middle and the equator, then the
// name in light grey.
void MapViewController::drawCountryLabels(QPainter &painter, const QRect &dirty)
{
    const QFont font = countryFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    const double middle = std::trunc(width() / 2.0);
    const double h = height();
    for (const CountryLabels::Label &label : m_countryLabels) {
        const QRectF screen(label.rect.x(), h - label.rect.y() - label.rect.height(), label.rect.width(),
                            label.rect.height());
        if (!dirty.intersects(screen.toAlignedRect()))
            continue;
        const QPointF baseline(screen.left(), screen.bottom() - metrics.descent());
        const QPointF shadow(label.rect.x() < middle ? -1.0 : 1.0, label.latitude >= 0.0 ? 1.0 : -1.0);
        painter.setPen(Qt::black);
        painter.drawText(baseline + shadow, label.name);
        painter.setPen(QColor::fromRgbF(0.8, 0.8, 0.8, 1.0));
        painter.drawText(baseline, label.name);
    }
}
