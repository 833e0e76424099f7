#pragma once

#include "platform/DispatchQueue.h"
#include "sdr/radio/SdrSpotsControl.h"
#include "spots/intake/SpotStoreControl.h"

#include <chrono>
#include <functional>

class SdrSpotsHost;

// The spot feeds to the panadapters: a FlexRadio's (SmartSDR "spot"
// commands), a TCI server's ("spot", "spot_delete", "spot_clear") and the
// maker's SDR application's (session-bus notifications). New spots go out
// at once on main; reloads read the shown list on the low-priority queue and
// send one spot every 5 ms, so neither the radio's command channel nor the
// TCI server is flooded and main never waits for a reload.
class SdrSpotsController : public SdrSpotsControl
{
public:
    struct Queues
    {
        DispatchQueuePtr qbsdr;       // "..._qbsdr_spots_queue"
        DispatchQueuePtr sunsdr;      // "..._sunsdr_spots_queue"
        DispatchQueuePtr lowPriority; // reloads are prepared here
        DispatchQueuePtr main;
    };

    SdrSpotsController(SdrSpotsHost &host, Queues queues);
    ~SdrSpotsController() override;

    // ---- SdrSpotsControl ----
    bool sunSDROpenForSpots() const override;
    void reloadSunSDRSpots() override;
    bool flexOpenForSpots() const override;
    void reloadSmartSDRSpots() override;
    void reloadqbsdrSpots() override;
    void bandPlanNotification() override;
    void resetSmartSDRSpots() override;
    void resetSunSDRSpots() override;
    void resetQbsdrSpotsNotification() override;
    bool spotQualifiesForPanadapter(const std::shared_ptr<DXSpotObject> &spot) override;
    void sendqbsdrSpot(const std::shared_ptr<DXSpotObject> &spot) override { sendNewSpotNotification(spot); }
    void sendSmartSDRSpot(const std::shared_ptr<DXSpotObject> &spot) override { smartSDRNewSpot(spot); }
    void sendSunSDRSpot(const std::shared_ptr<DXSpotObject> &spot) override { sunSDRNewSpot(spot); }
    void sendWebSocketMessage(const QString &message, const QStringList &args) override;

    // The operator switched a feed on or off: the application gets a reload
    // or is told to drop its spots (and the band plan) while it runs; the
    // FlexRadio a reload or a clear while open; the TCI server is cleared,
    // then reloaded when on, while open.
    enum class Feed { QuenbrySdr, SmartSdr, SunSdr };
    void feedSwitched(Feed feed, bool on);

    void smartSDRNewSpot(const std::shared_ptr<DXSpotObject> &spot);
    void sunSDRNewSpot(const std::shared_ptr<DXSpotObject> &spot);
    void sendNewSpotNotification(const std::shared_ptr<DXSpotObject> &spot);
    // The spots a reload sends: the shown list's panadapter spots, a spot
    // of the same call within 0.0001 MHz of one already taken left out.
    SpotsArray spotsForPanadapter();

    static constexpr std::chrono::milliseconds spotSpacing{5};
    static constexpr std::chrono::milliseconds smartSdrReloadDelay{1000};
    // SmartSDR takes spots from this firmware on.
    static constexpr double minimumFlexVersion = 2.3;

private:
    using SpotSend = std::function<void(const std::shared_ptr<DXSpotObject> &)>;
    // Sends the spots one by one, spotSpacing apart, on the queue; stops
    // when the program starts shutting down.
    void sendSpaced(DispatchQueuePtr queue, std::chrono::milliseconds firstDelay, SpotsArray spots, qsizetype next,
                    SpotSend send);
    void onLowPriority(std::function<void(SdrSpotsController &)> job);

    SdrSpotsHost &m_host;
    Queues m_queues;
    // Queued jobs reach the controller only while it is alive.
    std::shared_ptr<bool> m_alive;
};
