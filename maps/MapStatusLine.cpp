/*
 * Answers pointer moves and clicks on the map. showMapStatusClicks searches the latest spots and,
 * if shown, the logged contacts, then writes either the spot or the bare location to the status
 * field through the host. The spot copy and the ordered log positions are kept between calls, so a
 * search can go on while newer data is not yet available.
 */
#include "maps/MapStatusLine.h"

#include "maps/MapStatusHost.h"
#include "maps/MapStatusText.h"
#include "maps/SpotFinder.h"
#include "platform/Clock.h"
#include "records/DXSpotObject.h"

namespace {

MapStatusText::Context statusContext(const MapStatusHost &host)
{
    MapStatusText::Context context;
    context.stationLatitude = host.stationLatitude();
    context.stationLongitude = host.stationLongitude();
    // The function holds a reference to the host, so the context must not outlive it.
    context.distanceString = [&host](double kilometres) { return host.distanceString(kilometres); };
    context.now = Clock::nowUtc();
    context.fieldWidth = host.mapStatusFieldWidth();
    return context;
}

} // namespace

MapStatusLine::MapStatusLine(MapStatusHost &host, DispatchQueuePtr background)
    : m_host(host)
    , m_background(std::move(background))
{
}

const SpotsArray &MapStatusLine::currentSpots()
{
    // When the store gives nothing the previous copy stays; it is empty until the first success.
    if (std::optional<SpotsArray> spots = m_host.tryGetFullSpotsArraySnapShot())
        m_lastSpots = std::move(*spots);
    return m_lastSpots;
}

const SpotFinder::LoggedPositions *MapStatusLine::loggedPositions()
{
    if (!m_host.showLogOnMap())
        return nullptr;
    std::shared_ptr<const QSOList> log = m_host.shownLog();
    if (!log)
        return nullptr;
    // Pointer identity tells a new log copy from the old one. Keeping the requested copy alive
    // also means its address cannot be reused by another.
    if (log != m_positions->requested) {
        // Set before the work starts, so further pointer moves do not queue the same job again.
        m_positions->requested = log;
        if (!m_background) {
            m_positions->ready = std::make_shared<const SpotFinder::LoggedPositions>(*log);
        } else {
            // The job holds the slot weakly and does not capture this object, so it may finish
            // after the status line is gone.
            std::weak_ptr<PositionsSlot> slot = m_positions;
            m_background->async([slot, log] {
                auto ordered = std::make_shared<const SpotFinder::LoggedPositions>(*log);
                // The slot is written on the main queue, where it is also read, and therefore
                // needs no lock.
                DispatchQueue::main()->async([slot, log, ordered] {
                    // If a newer log was requested meanwhile, this result is dropped and cannot
                    // replace the newer one.
                    if (const std::shared_ptr<PositionsSlot> alive = slot.lock(); alive && alive->requested == log)
                        alive->ready = ordered;
                });
            });
        }
    }
    // Null until the first ordering has finished; later it may still belong to the previous log
    // copy.
    return m_positions->ready.get();
}

std::shared_ptr<DXSpotObject> MapStatusLine::findSpotByLatitude(double latitude, double longitude)
{
    const SpotsArray &spots = currentSpots();
    return SpotFinder::findSpotByLatitude(latitude, longitude, spots, loggedPositions(),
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

bool MapStatusLine::showMapStatusClicks(int clicks, double latitude, double longitude)
{
    const std::shared_ptr<DXSpotObject> spot = findSpotByLatitude(latitude, longitude);
    if (!spot) {
        displayLocationLatitude(latitude, longitude);
        return false;
    }
    displaySpotStatus(spot);
    // The thresholds build on each other: 0 updates the status text, 1 also fills the entry fields
    // and starts the lookup, 2 also tunes the radio.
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
