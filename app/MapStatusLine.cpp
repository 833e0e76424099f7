/*
 * Turns a point on the map into the status text for the spot found there, or for the bare
 * location. The host supplies the spots, the log and the station's position, and takes the
 * finished text and the radio and entry commands.
 */
#include "app/MapStatusLine.h"

#include "app/MapStatusHost.h"
#include "app/MapStatusText.h"
#include "app/SpotFinder.h"
#include "platform/Clock.h"
#include "spots/intake/DXSpotObject.h"

namespace {

MapStatusText::Context statusContext(const MapStatusHost &host)
{
    MapStatusText::Context context;
    context.stationLatitude = host.stationLatitude();
    context.stationLongitude = host.stationLongitude();
    // Holds the host by reference, so the context must not outlive it.
    context.distanceString = [&host](double kilometres) { return host.distanceString(kilometres); };
    context.now = Clock::nowUtc();
    context.fieldWidth = host.mapStatusFieldWidth();
    return context;
}

} // namespace

MapStatusLine::MapStatusLine(MapStatusHost &host)
    : m_host(host)
{
}

const SpotsArray &MapStatusLine::currentSpots()
{
    // When no snapshot can be had, the spots of the last successful try serve again. The next call
    // may replace what the returned reference shows.
    if (std::optional<SpotsArray> spots = m_host.tryGetFullSpotsArraySnapShot())
        m_lastSpots = std::move(*spots);
    return m_lastSpots;
}

std::shared_ptr<DXSpotObject> MapStatusLine::findSpotByLatitude(double latitude, double longitude)
{
    const SpotsArray &spots = currentSpots();
    // Stays null unless the log is drawn on the map, so contacts the operator can't see are never
    // matched.
    std::shared_ptr<const QSOList> log;
    if (m_host.showLogOnMap())
        log = m_host.shownLog();
    return SpotFinder::findSpotByLatitude(latitude, longitude, spots, log.get(),
                                          [this](const QString &mode) { return m_host.modeStringToNum(mode); });
}

void MapStatusLine::displaySpotStatus(const std::shared_ptr<const DXSpotObject> &spot)
{
    if (!spot)
        return;
    m_host.setMapStatusText(MapStatusText::spotStatus(*spot, statusContext(m_host)).richText(), true);
}

void MapStatusLine::displayLocationLatitude(double latitude, double longitude)
{
    m_host.setMapStatusText(MapStatusText::locationStatus(latitude, longitude, statusContext(m_host)), false);
}

// Clicks add up: 0 only shows the status, 1 also fills the entry fields and starts a lookup, 2
// does all that and tunes. False means no spot was found.
bool MapStatusLine::showMapStatusClicks(int clicks, double latitude, double longitude)
{
    const std::shared_ptr<DXSpotObject> spot = findSpotByLatitude(latitude, longitude);
    if (!spot) {
        displayLocationLatitude(latitude, longitude);
        return false;
    }
    displaySpotStatus(spot);
    if (clicks >= 1) {
        m_host.setEntryCallFields(spot->combinedCallsign);
        // The lookup completes its own copy: the store's spot stays as it is.
        m_host.lookupSpot(std::make_shared<DXSpotObject>(*spot), false);
    }
    if (clicks >= 2) {
        m_host.queueTuneWithSpot(spot);
        m_host.setMainStatusText(QStringLiteral("Map has tuned to %1").arg(spot->combinedCallsign));
    }
    return true;
}
