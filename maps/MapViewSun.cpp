// The 2D map's sun and moon: the sub-solar and sub-lunar points computed by
// the sun timer, the night side's outline rebuilt from them, and the night
// fill and the two markers drawn.

#include "maps/MapViewController.h"

#include "core/DateTimeHelpers.h"
#include "core/LunarPosition.h"
#include "core/SolarPosition.h"
#include "core/SystemQueries.h"
#include "maps/MapMarkers.h"
#include "maps/MapSettings.h"
#include "maps/MapViewHost.h"
#include "maps/NightSideOutline.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"

#include <QPainter>

namespace {
constexpr std::chrono::milliseconds sunMarkerPathDeadline{10000};
constexpr qint64 sunRedrawIntervalMs = 5000;
} // namespace

void MapViewController::calculateSun()
{
    const double julianDay = DateTimeHelpers::fractionalJulianDate(Clock::nowUtc());
    const SolarPosition::SubSolarPoint sun = SolarPosition::subSolarPoint(julianDay);
    m_sunAndMoon.sunLongitude = sun.longitudeFrom180;
    m_sunAndMoon.sunDeclination = sun.declination;
    m_sunAndMoon.sunRadiusVector = sun.radiusVector;
    m_sunAndMoon.computed = true;
    m_sunP1 = m_projection.latLonToPoint(m_sunAndMoon.sunDeclination, m_sunAndMoon.sunLongitude - 180.0);
    drawSunPath();
    calculateSublunarPoint();

    const QDateTime now = Clock::nowUtc();
    if (!m_lastRender2d.isValid() || m_lastRender2d.msecsTo(now) > sunRedrawIntervalMs) {
        m_lastRender2d = now;
        QPointer<MapViewController> guard(this);
        DispatchQueue::main()->async([guard] {
            if (guard)
                guard->update();
        });
    }
}

// Whether the moon's companion program runs is read from the process table,
// milliseconds of work at every sun tick: the background queue looks, and the
// GUI thread takes the answer for the next draw.
void MapViewController::lookForMoonCompanion()
{
    m_backgroundQueue->async([guard = QPointer<MapViewController>(this)] {
        const bool running = SystemQueries::appIsRunning(QStringLiteral("Selvane"), false);
        DispatchQueue::main()->async([guard, running] {
            if (guard)
                guard->m_sunAndMoon.moonCompanionRunning = running;
        });
    });
}

// Seen from the station; an impossible station position keeps the moon
// where it was.
void MapViewController::calculateSublunarPoint()
{
    lookForMoonCompanion();
    const LunarPosition::SubLunarPoint moon
        = LunarPosition::subLunarPoint(Clock::nowUtc(), m_host.stationLatitude(), m_host.stationLongitude());
    if (moon.errorCode != 0) {
        debugLog(QStringLiteral("calculateSublunarPoint:SAMPA Error Code: %1").arg(moon.errorCode));
        return;
    }
    m_sunAndMoon.moonLatitude = moon.latitude;
    m_sunAndMoon.moonLongitude = moon.longitude;
}

void MapViewController::drawSunPath()
{
    QPainterPath path;
    NamedLockGuard lock(m_sunMarkerPathLock, "drawSunPath", sunMarkerPathDeadline);
    if (lock && m_projection.width() > 0.0) {
        const NightSideOutline::Sun sun{m_sunAndMoon.sunLongitude, m_sunAndMoon.sunDeclination,
                                        m_sunAndMoon.sunRadiusVector};
        path = NightSideOutline::constructCoverageCirclePathForSun(m_projection, sun, m_sunP1);
    }
    m_sunMarkerPathWidth = m_projection.width();
    m_sunMarkerPath = path;
}

QPainterPath MapViewController::sunMarkerPath() const
{
    return m_sunMarkerPath;
}

// Half-black over the dark side; an outline built for another picture size
// waits for the next sun computation.
void MapViewController::drawNightSide(QPainter &painter)
{
    if (!m_settings.showSun.value() || m_sunMarkerPath.isEmpty() || m_sunMarkerPathWidth != m_projection.width())
        return;
    NamedLockGuard lock(m_sunMarkerPathLock, "drawRect", sunMarkerPathDeadline);
    if (!lock)
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0.0, 0.0, 0.0, 0.5));
    painter.drawPath(m_sunMarkerPath);
}

// Hidden while the sun box is off: they would stand where the sun and moon
// were when it was switched off.
void MapViewController::drawSunAndMoonMarkers(QPainter &painter)
{
    if (!m_settings.showSun.value() || !m_sunAndMoon.computed)
        return;
    painter.setBrush(Qt::NoBrush);

    m_sunP1 = m_projection.latLonToPoint(m_sunAndMoon.sunDeclination, m_sunAndMoon.sunLongitude - 180.0);
    QPainterPath sun;
    MapMarkers::drawCircle(sun, 4, m_sunP1);
    MapMarkers::drawCross(sun, 9, m_sunP1);
    painter.setPen(QPen(Qt::yellow, 1.0));
    painter.drawPath(sun);

    m_moonP1 = m_projection.latLonToPoint(m_sunAndMoon.moonLatitude, m_sunAndMoon.moonLongitude);
    const bool companion = m_sunAndMoon.moonCompanionRunning;
    QPainterPath moon;
    MapMarkers::drawCircle(moon, companion ? 8 : 4, m_moonP1);
    MapMarkers::drawCross(moon, companion ? 18 : 9, m_moonP1);
    painter.setPen(QPen(QColor::fromRgbF(0.263, 0.416, 1.0, 1.0), 1.0));
    painter.drawPath(moon);
}
