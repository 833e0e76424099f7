/*
 * Runs position updates for a limited time and hands each usable position to a handler.
 * findMyMac() disables the button, gets a source if there is none yet and arms a single-shot
 * timer; the timeout leads to stopUpdating(), which clears the running flag and enables the button
 * again. In between, the source's signal brings positions to didUpdateToLocation(), which uses the
 * same flag to drop those that come outside a run.
 */
#include "station/StationPositionFinder.h"

#include "platform/DebugLog.h"

#include <QGeoCoordinate>
#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QTimer>
#include <cmath>

namespace {

QString sourceErrorText(QGeoPositionInfoSource::Error error)
{
    switch (error) {
    case QGeoPositionInfoSource::AccessError: return QStringLiteral("access to the position was refused");
    case QGeoPositionInfoSource::ClosedError: return QStringLiteral("the position service closed");
    case QGeoPositionInfoSource::UpdateTimeoutError: return QStringLiteral("no position arrived in time");
    case QGeoPositionInfoSource::NoError: return QStringLiteral("no error");
    // Leaves the switch for the general text below, which also serves a value that matches no
    // case.
    case QGeoPositionInfoSource::UnknownSourceError: break;
    }
    return QStringLiteral("unknown position source error");
}

} // namespace

StationPositionFinder::StationPositionFinder(PositionHandler handler, SourceFactory factory,
                                             std::chrono::milliseconds updatePeriod, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
    , m_factory(factory ? std::move(factory) : SourceFactory(&StationPositionFinder::systemSource))
    , m_stopTimer(new QTimer(this))
{
    m_stopTimer->setSingleShot(true);
    m_stopTimer->setInterval(updatePeriod);
    connect(m_stopTimer, &QTimer::timeout, this, &StationPositionFinder::stopUpdating);
}

StationPositionFinder::~StationPositionFinder() = default;

QGeoPositionInfoSource *StationPositionFinder::systemSource(QObject *parent)
{
    return QGeoPositionInfoSource::createDefaultSource(parent);
}

void StationPositionFinder::findMyMac()
{
    debugLog(QStringLiteral("find my location"));
    emit locationButtonEnabled(false);
    // Set before the source starts, so a position delivered from within startUpdates() is not
    // dropped.
    m_updating = true;
    // The source is kept between runs and connected only when it is made, so a second run does not
    // deliver each position twice. If the factory gave none, the next request tries again.
    if (!m_source) {
        // This object is passed as the parent that owns the source; the class itself never deletes
        // it.
        m_source = m_factory(this);
        if (m_source) {
            connect(m_source, &QGeoPositionInfoSource::positionUpdated, this,
                    &StationPositionFinder::didUpdateToLocation);
            connect(m_source, &QGeoPositionInfoSource::errorOccurred, this,
                    [](QGeoPositionInfoSource::Error error) {
                        // An error is only logged; the run goes on until the timer ends it.
                        debugLog(QStringLiteral("locationManager:didFailWithError: %1").arg(sourceErrorText(error)));
                    });
        }
    }
    if (m_source)
        m_source->startUpdates();
    else
        debugLog(QStringLiteral("locationManager:didFailWithError: no position source on this computer"));
    // Started even without a source, otherwise the button would stay disabled. A repeated request
    // restarts the timer and so gets the full period again.
    m_stopTimer->start();
}

void StationPositionFinder::stopUpdating()
{
    // For a call that comes before the timeout: the timer must not end the run a second time.
    m_stopTimer->stop();
    if (m_source)
        m_source->stopUpdates();
    debugLog(QStringLiteral("stop updating location"));
    m_updating = false;
    emit locationButtonEnabled(true);
}

void StationPositionFinder::didUpdateToLocation(const QGeoPositionInfo &info)
{
    // Catches a position still delivered after the updates were stopped.
    if (!m_updating)
        return;
    const QGeoCoordinate coordinate = info.coordinate();
    const double latitude = coordinate.latitude();
    const double longitude = coordinate.longitude();
    // Keeps NaN and out-of-range coordinates from the handler; the run continues and a later
    // position can still be used.
    if (!coordinate.isValid() || !std::isfinite(latitude) || !std::isfinite(longitude)) {
        debugLog(QStringLiteral("locationManager:didUpdateToLocation: no usable position"));
        return;
    }
    debugLog(QString::asprintf("locationManager:didUpdateToLocation: latitude:%f longitude:%f", latitude, longitude));
    m_handler(latitude, longitude);
}
