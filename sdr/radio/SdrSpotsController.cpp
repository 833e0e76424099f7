/*
 * Feeds DX spots to three kinds of panadapter and clears them again, each over its own channel:
 * radio commands, TCI messages or posted notifications. A single new spot is sent directly on the
 * caller's thread. A reload takes the host's shown list on the low-priority queue, filters it and
 * drops near duplicates, then passes it to sendSpaced, which sends one spot per queued step.
 * Queued steps hold a weak reference to m_alive and do nothing once the controller is gone. The
 * host is held by reference and must outlive the controller.
 */
#include "sdr/radio/SdrSpotsController.h"

#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "records/DXSpotObject.h"
#include "sdr/radio/PanadapterSpotFormat.h"
#include "sdr/radio/SdrSpotFeedPeers.h"
#include "sdr/radio/SdrSpotsHost.h"
#include "spots/intake/BandsWorkedMaps.h"

#include <algorithm>

namespace {

constexpr int flexPortType = 2;
constexpr int tciPortType = 3;
constexpr int maxTciArgumentLength = 128;

// The time is converted to UTC first, which is what makes the fixed "+0000" true: 14:00 at two
// hours ahead of UTC is written as 12:00:00 +0000. An invalid date gives an empty string.
QString standardDateDescription(const QDateTime &date)
{
    return date.isValid() ? date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000")) : QString();
}

} // namespace

// Only the lifetime of the m_alive object matters; the bool inside it is not read.
SdrSpotsController::SdrSpotsController(SdrSpotsHost &host, Queues queues)
    : m_host(host)
    , m_queues(std::move(queues))
    , m_alive(std::make_shared<bool>(true))
{
}

SdrSpotsController::~SdrSpotsController() = default;

bool SdrSpotsController::spotQualifiesForPanadapter(const std::shared_ptr<DXSpotObject> &spot)
{
    if (!spot)
        return false;
    // Spots of other origins never reach a panadapter through a reload, and skimmer spots pass
    // only while the host shows skimmers.
    const bool fromFeed = spot->origin == DXSpotObject::OriginTelnet || spot->origin == DXSpotObject::OriginExternal
                          || spot->origin == DXSpotObject::OriginWSJTX || spot->origin == DXSpotObject::OriginLookup;
    return fromFeed && (!spot->dxde_skimmer || m_host.showSkimmers());
}

// Keeps the order of the shown list, so among similar spots the first one wins. Without a snapshot
// the result is empty, and a shutdown part way through returns what was kept so far.
SpotsArray SdrSpotsController::spotsForPanadapter()
{
    SpotsArray kept;
    const std::optional<SpotsArray> shown = m_host.getQualifiedSpotsArraySnapShot();
    if (!shown)
        return kept;
    for (const std::shared_ptr<DXSpotObject> &spot : *shown) {
        if (m_host.shuttingDown())
            break;
        if (!spotQualifiesForPanadapter(spot))
            continue;
        // Each candidate is compared with the spots already kept, not with the whole list, so a
        // spot that was itself left out cannot push out another.
        const bool similar = std::any_of(kept.cbegin(), kept.cend(),
                                         [&](const auto &taken) { return taken->similarSpot(*spot); });
        if (!similar)
            kept.append(spot);
    }
    return kept;
}

void SdrSpotsController::onLowPriority(std::function<void(SdrSpotsController &)> job)
{
    // Without a low-priority queue the job is dropped rather than run on the caller's thread.
    if (!m_queues.lowPriority)
        return;
    m_queues.lowPriority->async([this, alive = std::weak_ptr<bool>(m_alive), job = std::move(job)] {
        if (alive.lock())
            job(*this);
    });
}

// Each step sends one spot and then schedules the next, so the queue stays free for other work in
// between. With three spots and a first delay of 1000 ms, they leave at about 1000, 1005 and 1010
// ms; the call with next at 3 finds the end and stops. An empty list schedules nothing.
void SdrSpotsController::sendSpaced(DispatchQueuePtr queue, std::chrono::milliseconds firstDelay, SpotsArray spots,
                                    qsizetype next, SpotSend send)
{
    if (!queue || next >= spots.size() || m_host.shuttingDown())
        return;
    queue->after(firstDelay, [this, alive = std::weak_ptr<bool>(m_alive), queue, spots = std::move(spots), next,
                              send = std::move(send)]() mutable {
        if (!alive.lock() || m_host.shuttingDown())
            return;
        // The send must come before the next line, which moves the list and the function on to the
        // following step. The lambda is mutable for the sake of those moves.
        send(spots.at(next));
        sendSpaced(queue, spotSpacing, std::move(spots), next + 1, std::move(send));
    });
}

void SdrSpotsController::feedSwitched(Feed feed, bool on)
{
    switch (feed) {
    case Feed::QuenbrySdr:
        if (!m_host.quenbrySDRRunning())
            return;
        if (on)
            reloadqbsdrSpots();
        else // the switch is already off, which would hold the reset back
            m_host.postNotification(QStringLiteral("com.quenbrysoftware.reset_dx_spots"), {});
        // The band plan is posted whether the feed went on or off.
        return bandPlanNotification();
    case Feed::SmartSdr:
        if (flexOpenForSpots())
            on ? reloadSmartSDRSpots() : resetSmartSDRSpots();
        return;
    case Feed::SunSdr:
        if (!sunSDROpenForSpots())
            return;
        // Unlike the other two reloads, reloadSunSDRSpots does not clear first, so the clear is
        // asked for here.
        resetSunSDRSpots();
        if (on)
            reloadSunSDRSpots();
        return;
    }
}

// ---- SmartSDR ----

bool SdrSpotsController::flexOpenForSpots() const
{
    if (!m_host.rigPortOpen(flexPortType))
        return false;
    const std::shared_ptr<SpotCommandRadio> radio = m_host.openRadio();
    if (!radio)
        return false;
    // The version number is a double: 2.3 may read back a hair below.
    return radio->fversion() >= minimumFlexVersion - 1e-9;
}

void SdrSpotsController::smartSDRNewSpot(const std::shared_ptr<DXSpotObject> &spot)
{
    // The radio is fetched anew for each spot, so a reload notices when it has been closed; the
    // remaining spots then only log.
    const std::shared_ptr<SpotCommandRadio> radio = m_host.openRadio();
    if (!radio)
        return debugLog(QStringLiteral("smartSDRNewSpot:no radio"));
    if (!spot)
        return debugLog(QStringLiteral("smartSDRNewSpot:null spot"));
    radio->spotCommand(PanadapterSpotFormat::smartSdrAddCommand(*spot, Clock::nowUtc(), m_host.ageHours()));
}

void SdrSpotsController::resetSmartSDRSpots()
{
    const std::shared_ptr<SpotCommandRadio> radio = m_host.openRadio();
    if (!radio)
        return debugLog(QStringLiteral("resetSmartSDRSpots:no radio"));
    if (m_host.rigDebug())
        debugLog(QStringLiteral("resetSmartSDRSpots"));
    radio->spotCommand(QStringLiteral("clear"));
}

void SdrSpotsController::reloadSmartSDRSpots()
{
    // With no spots at all, nothing is sent, not even the clear.
    if (m_host.shuttingDown() || !flexOpenForSpots() || m_host.getFullSpotsArrayCount() == 0)
        return;
    // The clear goes out now, while the first spot waits for smartSdrReloadDelay after the list
    // has been prepared.
    resetSmartSDRSpots();
    if (m_host.rigDebug())
        debugLog(QStringLiteral("reloadSmartSDRSpots"));
    onLowPriority([](SdrSpotsController &self) {
        self.sendSpaced(self.m_queues.lowPriority, smartSdrReloadDelay, self.spotsForPanadapter(), 0,
                        [&self](const auto &spot) { self.smartSDRNewSpot(spot); });
    });
}

// ---- TCI ----

bool SdrSpotsController::sunSDROpenForSpots() const { return m_host.rigPortOpen(tciPortType); }

void SdrSpotsController::sendWebSocketMessage(const QString &message, const QStringList &args)
{
    TciSpotLink *link = m_host.tciLink();
    if (!link)
        return debugLog(QStringLiteral("sendWebSocketMessage:%1:no TCI server").arg(message));
    // A spot's call comes as received; no argument may end the command.
    QStringList encoded;
    for (const QString &arg : args)
        encoded.append(PanadapterSpotFormat::tciField(arg, maxTciArgumentLength));
    link->sendWebSocketMessage(message, encoded);
}

void SdrSpotsController::sunSDRNewSpot(const std::shared_ptr<DXSpotObject> &spot)
{
    // A missing or unconnected link is passed over silently here, while sendWebSocketMessage logs
    // a missing one.
    TciSpotLink *link = m_host.tciLink();
    if (!spot || !link || !link->webSocketConnected())
        return;
    link->sendWebSocketMessage(QStringLiteral("spot"), PanadapterSpotFormat::tciSpotArguments(*spot, Clock::nowUtc()));
}

void SdrSpotsController::resetSunSDRSpots()
{
    if (m_host.shuttingDown() || !sunSDROpenForSpots())
        return;
    TciSpotLink *link = m_host.tciLink();
    const bool canClear = link && link->sunCanClear();
    debugLog(QStringLiteral("resetSunSDRSpots:clear:[%1]").arg(canClear ? 1 : 0));
    // One command empties the panadapter, so no list has to be prepared.
    if (canClear)
        return sendWebSocketMessage(QStringLiteral("spot_clear"), {});
    // Older servers forget spots one call at a time.
    onLowPriority([](SdrSpotsController &self) {
        self.sendSpaced(self.m_queues.sunsdr, spotSpacing, self.spotsForPanadapter(), 0, [&self](const auto &spot) {
            self.sendWebSocketMessage(QStringLiteral("spot_delete"), {spot->combinedCallsign});
        });
    });
}

void SdrSpotsController::reloadSunSDRSpots()
{
    if (m_host.shuttingDown() || !sunSDROpenForSpots())
        return;
    onLowPriority([](SdrSpotsController &self) {
        self.sendSpaced(self.m_queues.sunsdr, spotSpacing, self.spotsForPanadapter(), 0,
                        [&self](const auto &spot) { self.sunSDRNewSpot(spot); });
    });
}

// ---- The maker's SDR application ----

void SdrSpotsController::sendNewSpotNotification(const std::shared_ptr<DXSpotObject> &spot)
{
    if (!spot)
        return debugLog(QStringLiteral("sendNewSpotNotification:null spot"));
    // A qsx of 0 means none was given, and the spot's own frequency takes its place: 14.025 with
    // qsx 0 sends 14.025 for both.
    const double qsx = spot->qsx_megahertz != 0.0 ? spot->qsx_megahertz : spot->megahertz;
    m_host.postNotification(QStringLiteral("com.quenbrysoftware.new_dx_spot"),
                            {{QStringLiteral("combinedCallsign"), spot->combinedCallsign},
                             {QStringLiteral("timestamp"), standardDateDescription(spot->timestamp)},
                             {QStringLiteral("megahertz"), spot->megahertz},
                             {QStringLiteral("mode"), spot->mode},
                             {QStringLiteral("workedThisBand"), BandsWorkedMaps::bandInWorkedMap(*spot)},
                             {QStringLiteral("callStatus"), int(spot->callStatus)},
                             {QStringLiteral("timeout_hours"), m_host.ageHours()},
                             {QStringLiteral("comments"), spot->comments},
                             {QStringLiteral("dxde"), spot->dxde},
                             {QStringLiteral("qsx_megahertz"), qsx}});
}

void SdrSpotsController::resetQbsdrSpotsNotification()
{
    if (m_host.quenbrySdrSpots())
        m_host.postNotification(QStringLiteral("com.quenbrysoftware.reset_dx_spots"), {});
}

void SdrSpotsController::reloadqbsdrSpots()
{
    if (m_host.shuttingDown())
        return;
    // Posted before the job is queued, so the reset precedes the first spot of the reload.
    resetQbsdrSpotsNotification();
    onLowPriority([](SdrSpotsController &self) {
        self.sendSpaced(self.m_queues.qbsdr, spotSpacing, self.spotsForPanadapter(), 0,
                        [&self](const auto &spot) { self.sendNewSpotNotification(spot); });
    });
}

void SdrSpotsController::bandPlanNotification()
{
    const QList<BandPlan> plan = m_host.bandPlanArray();
    if (plan.isEmpty())
        return;
    QVariantMap userInfo;
    for (const BandPlan &entry : plan) {
        if (!entry.isHamBand())
            continue;
        const QString &band = entry.bandStr;
        const SdrSpotsHost::SubBands edges = m_host.subBands(band);
        // The band's name replaces the placeholder to form the key: a band named "20m" gives "20m
        // Lower CW". Sub-band edges the host leaves unset go out as 0.
        const auto put = [&](const char *format, double value) {
            userInfo.insert(QString::fromLatin1(format).replace(QLatin1String("%@"), band), value);
        };
        put("%@ Lower Bandedge", entry.lowerLimit);
        put("%@ Upper Bandedge", entry.upperLimit);
        put("%@ Lower CW", edges.cwLower);
        put("%@ Upper CW", edges.cwUpper);
        put("%@ Lower RTTY", edges.rttyLower);
        put("%@ Upper RTTY", edges.rttyUpper);
        put("%@ Lower FM", edges.fmLower);
        put("%@ Upper FM", edges.fmUpper);
    }
    m_host.postNotification(QStringLiteral("com.quenbrysoftware.band_plan"), userInfo);
}
