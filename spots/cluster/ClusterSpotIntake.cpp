/*
 * Carries a parsed spot from validation to the spot list in three stages. The calling thread
 * validates, counts and colours it; queueSpot then enriches it on the worked-spot queue; the last
 * step runs on the main thread, where alarms, storing, lookup and auto-tune happen. The stages
 * share one spot object and hand it on, each finishing its changes before the next begins. Atomic
 * counters link the threads: m_spotsQueued feeds the flood check and m_spotsReceived the spot
 * rate.
 */
#include "spots/cluster/ClusterSpotIntake.h"

#include "core/CallSign.h"
#include "core/StringToolkit.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "records/QSOObject.h"
#include "spots/cluster/ClusterControl.h"
#include "spots/cluster/ClusterIntakeHost.h"
#include "spots/cluster/ClusterSettings.h"

namespace {

constexpr quint32 notWorked = 0;
constexpr quint32 confirmed = 2;

QString prepended(const QString &comments, const QString &item)
{
    return StringToolkit::insertWithCommaIfNotRedundant(comments, item);
}

} // namespace

ClusterSpotIntake::ClusterSpotIntake(ClusterIntakeHost &host, const ClusterSettings &settings,
                                     ClusterControl &session, std::shared_ptr<DispatchQueue> workedSpotQueue)
    : m_host(host)
    , m_settings(settings)
    , m_session(session)
    , m_workedSpotQueue(std::move(workedSpotQueue))
    , m_alive(std::make_shared<ClusterSpotIntake *>(this))
{
}

ClusterSpotIntake::~ClusterSpotIntake()
{
    // Enrichments still queued reach into this object; their main-queue
    // steps find it gone and drop the spot.
    m_workedSpotQueue->drain();
    // Blocks already posted to the main queue hold only a weak pointer to m_alive, so after this
    // reset their lock fails. The shared pointer keeps the pointer alive, not the intake, so the
    // check relies on the intake being destroyed on the main thread.
    m_alive.reset();
}

void ClusterSpotIntake::start()
{
    // Starts the first rate interval now; otherwise the first sample would measure from whatever
    // time was held before.
    m_lastSpotSampleMs = Clock::nowMSecsSinceEpoch();
    m_started = true;
}

// ---- Validation ----

bool ClusterSpotIntake::validateAndFillInSpot(DXSpotObject &spot)
{
    // A missing call is the only reason for refusal. An entity not found for the spotter leaves
    // the reporter's fields as they were.
    if (spot.combinedCallsign.isEmpty()) {
        debugLog(QStringLiteral("validateAndFillInSpot:no combinedCallsign"));
        return false;
    }
    // The spotter's data is fetched while the spotted call is resolved.
    m_host.prefetchCall(spot.combinedCallsign);
    m_host.prefetchCall(spot.dxde);
    m_host.splitCallAndGetDXCC(spot, spot.combinedCallsign);
    // Only the spotter's entity is kept, and it follows from the call alone.
    if (const DxccPtr entity = m_host.entityOfCall(spot.dxde)) {
        spot.reporting_dxcc_id = entity->dxcc_numeric;
        spot.reportingCountry = entity->dxccEntity;
    }
    return true;
}

void ClusterSpotIntake::countValidatedSpot(DXSpotObject &spot)
{
    ++m_spotsReceived;
    // Both lookups need the entity that validateAndFillInSpot resolved, so this must run after it.
    spot.dxccStatus = m_host.fastDxccStatus(spot.dxcc_id);
    spot.continentStatus = m_host.fastContinentStatus(spot);
}

bool ClusterSpotIntake::floodDrops(const DXSpotObject &spot) const
{
    // The count is read once, so the test and the log line speak of the same number.
    const int queued = m_spotsQueued.load();
    // Spots from human spotters pass however long the backlog is; skimmer spots are refused from
    // floodLimit upwards.
    if (queued < floodLimit || !spot.dxde_skimmer)
        return false;
    debugLog(QStringLiteral("cluster flood: %1 spots_queued, dropped spot: [%2] DX de [%3]")
                 .arg(queued, 2, 10, QLatin1Char('0'))
                 .arg(spot.combinedCallsign, spot.dxde));
    return true;
}

QString ClusterSpotIntake::lineColour(const DXSpotObject &spot) const
{
    // Entity 0 means none was resolved, so the status says nothing and the line turns grey.
    // Otherwise status 0 gives the unconfirmed colour, 2 the confirmed one, and the rest the
    // worked one.
    if (spot.dxcc_id == 0)
        return QColor(Qt::darkGray).name();
    if (spot.dxccStatus == notWorked)
        return m_host.unConfirmedColor().name();
    if (spot.dxccStatus == confirmed)
        return m_host.confirmedColor().name();
    return m_host.workedColor().name();
}

// ---- Enrichment, on the worked-spot queue ----

void ClusterSpotIntake::queueSpot(const SpotPtr &spot, std::function<void()> afterEnrichment)
{
    // Capturing this is covered by the destructor, which drains the queue first. The shared
    // pointer keeps the spot alive through the job.
    m_workedSpotQueue->async([this, spot, after = std::move(afterEnrichment)] {
        // afterEnrichment runs on the worked-spot queue once the main-thread step has been posted,
        // which does not mean that step has run. At shutdown it is not called.
        if (processSpotInBackground(spot) && after)
            after();
    });
}

bool ClusterSpotIntake::processSpotInBackground(const SpotPtr &spot)
{
    if (m_host.shuttingDown()) {
        debugLog(QStringLiteral("DXCluster:processSpotInBackground:applicationTerminating"));
        return false;
    }
    const qint64 now = Clock::nowMSecsSinceEpoch();
    // Limits the activity bulb to one flash per flashIntervalMs, however fast spots arrive.
    if (now - m_lastFlashMs > flashIntervalMs) {
        m_session.flashClusterActivityBulb();
        m_lastFlashMs = now;
    }
    // Counts the spot from here until processSpotOnMainThread ends, so the number grows when the
    // main thread falls behind. A return added between the two would leave the count too high and
    // in time make floodDrops refuse skimmer spots for good.
    ++m_spotsQueued;
    const bool qualifies = m_host.spotQualifiesForTable(spot);
    // A spot that may get a full lookup in storeOrLookUp skips the cache-only fill; the others
    // have only the cache to draw on.
    if (!(m_settings.autoLookup.value() && qualifies && !m_host.autoLookUpAndAutoTuneDisabled()))
        fillFromCacheOnly(spot);
    DXSpotObject &s = *spot;
    // A locator already present is kept; only a spot without one is located here.
    if (s.locator == 0)
        m_host.fastGeoLocateSpot(spot);
    enrichReferences(s);
    if (!(m_settings.autoLookup.value() && m_host.autoLookupTime())) {
        const qint16 minutes = m_host.cacheOnlyTimeLookup(s);
        // The sentinel means the cache knows no offset, and the spot's present value stays.
        if (minutes != DXSpotObject::unknownTimeOffset)
            s.minutesFromGMT = minutes;
    }
    m_host.processSpotBandMapsAndStatusOnQueue(s);
    enrichMemberships(s);
    enrichQslRoutes(s);
    m_host.lookUpReporter(spot);
    // A zone already known is never replaced by a suggestion. A new one goes to both the spot and
    // its QSO so that the two agree.
    if (s.cq_zone.isEmpty() && m_host.suggestCqZone()) {
        const QString zone = m_host.suggestCqZoneForCall(s.combinedCallsign);
        if (!zone.isEmpty()) {
            s.cq_zone = zone;
            s.spotQSO().setCq_zone(zone);
        }
    }
    // The filter's answer goes along, so the GUI thread does not ask again.
    DispatchQueue::main()->async([alive = std::weak_ptr<ClusterSpotIntake *>(m_alive), spot, qualifies] {
        // lock gives null once the intake has been destroyed; the spot is then dropped.
        if (const auto self = alive.lock())
            (*self)->processSpotOnMainThread(spot, qualifies);
    });
    return true;
}

void ClusterSpotIntake::fillFromCacheOnly(const SpotPtr &spot)
{
    QSOObject &qso = spot->spotQSO();
    qso.setCall(spot->combinedCallsign);
    // Comments and QSL route are emptied before the lookup, so the QSO does not carry old text
    // into it.
    qso.setComments(QString());
    qso.setQsl_via(QString());
    m_host.cacheOnlyLookupFromSpot(spot, CallSign::getBaseCall(spot->combinedCallsign), cacheOnlyAgeDays);
}

void ClusterSpotIntake::enrichReferences(DXSpotObject &s)
{
    QSOObject &qso = s.spotQSO();
    // The IOTA reference is worked out from the location only when the spot brought none, so a
    // reference given in the spot stands.
    if (s.iota.isEmpty() && m_host.suggestIota() && m_host.geolocateSpotIota(s)) {
        qso.setIota(s.iota);
        if (!s.iota.isEmpty() && m_host.includeSigNames())
            if (const std::optional<QString> name = m_host.iotaName(s.iota))
                s.comments = prepended(s.comments, *name);
    }
    // SOTA and POTA references also pass the spot's grid and coordinates to the QSO; WWFF passes
    // its reference alone.
    const auto copyPosition = [&s, &qso] {
        qso.setGrid(s.grid);
        qso.setLatitude(s.latitude);
        qso.setLongitude(s.longitude);
    };
    if (!s.sota.isEmpty()) {
        qso.setSota(s.sota);
        copyPosition();
    }
    if (!s.pota.isEmpty()) {
        qso.setPota(s.pota);
        copyPosition();
    }
    if (!s.wwff.isEmpty())
        qso.setWwff(s.wwff);
}

void ClusterSpotIntake::enrichMemberships(DXSpotObject &s)
{
    if (const std::optional<QString> number = m_host.skccNumber(s.combinedCallsign)) {
        s.skcc = *number;
        s.spotQSO().setSkcc(*number);
    }
    if (m_host.includeCwop()) {
        const quint64 member = m_host.getCWop(s.baseCall);
        // The sentinel, not zero, marks a call without a member number.
        if (member != ClusterIntakeHost::cwopNotFound)
            s.comments = prepended(s.comments, QStringLiteral("CWop:%1").arg(member));
    }
    // With no user set available, both flags keep their values. The spotted station is looked up
    // by its base call, the spotter by the call as given.
    if (const auto users = m_host.registeredUsersSet()) {
        if (users->contains(s.baseCall))
            s.vlmr_customer = true;
        if (users->contains(s.dxde))
            s.dxde_vlmr_customer = true;
    }
}

void ClusterSpotIntake::enrichQslRoutes(DXSpotObject &s)
{
    const auto addRoute = [&s](const QString &route) {
        s.qsl_via = StringToolkit::addWithOptionalCommaIfNotRedundant(s.qsl_via, route);
    };
    if (m_host.doesLotw(s.combinedCallsign)) {
        s.lotw = true;
        addRoute(QStringLiteral("LoTW"));
    }
    // Flag 1 stands for LoTW, 2 for eQSL and 3 for both. The flags add the route even when the
    // host's own lists do not know the call.
    if (s.dxcluster_flags == 1 || s.dxcluster_flags == 3)
        addRoute(QStringLiteral("LoTW"));
    if (m_host.isEqslAg(s.combinedCallsign)) {
        s.eqsl_ag = true;
        addRoute(QStringLiteral("eQSL_AG"));
    }
    else if (s.dxcluster_flags == 2 || s.dxcluster_flags == 3)
        addRoute(QStringLiteral("eQSL"));
}

// ---- The main-thread step ----

void ClusterSpotIntake::processSpotOnMainThread(const SpotPtr &spot, bool qualifies)
{
    // Alarms, band openings and the UDP report are for spots that pass the table filter; the
    // others go straight to storing.
    if (qualifies) {
        m_host.checkSpotAlarms(spot);
        if (m_settings.bandOpenings.value())
            m_host.calculateBandOpeningAlarms(spot);
        // A spot on 14.200 with a QSX of 14.205 is reported as transmitting on 14.205; a QSX of 0
        // means none is given, and 14.200 serves for both.
        const double transmit = spot->qsx_megahertz != 0.0 ? spot->qsx_megahertz : spot->megahertz;
        m_host.udpSpotReport(spot->megahertz, transmit, *spot);
    }
    storeOrLookUp(spot, qualifies);
    --m_spotsQueued;
}

void ClusterSpotIntake::storeOrLookUp(const SpotPtr &spot, bool qualifies)
{
    if (m_settings.autoLookup.value() && !m_host.updatingFiles() && !m_host.autoLookUpAndAutoTuneDisabled()) {
        // With auto lookup on, a qualifying spot is handed to the lookup, unless it comes from a
        // skimmer and skimmer spots are switched off; it is then merely listed.
        if (qualifies && skimmerAllowed(*spot))
            m_host.requestLookup(spot, true, true);
        else
            m_host.addSpotToList(spot, false);
    }
    else {
        const bool followed = m_host.followSpots();
        m_host.addSpotToList(spot, qualifies && followed);
        if (!qualifies)
            return;
        // Without auto lookup, a qualifying spot is either followed in the list or shown as a band
        // spot, not both.
        if (!followed)
            m_host.showBandSpot(spot);
    }
    if (qualifies)
        autoTune(spot);
}

void ClusterSpotIntake::autoTune(const SpotPtr &spot)
{
    // A spot without a frequency gives nothing to tune to, and spots from WSJT-X never move the
    // radio. The skimmer switch holds here as it does for lookups.
    if (!m_settings.autoTune.value() || spot->megahertz == 0.0 || !skimmerAllowed(*spot)
        || spot->origin == DXSpotObject::OriginWSJTX || m_host.autoLookUpAndAutoTuneDisabled())
        return;
    m_host.queueTuneWithSpot(spot);
    m_host.showMainStatus(QStringLiteral("DXCluster has auto-tuned to %1").arg(spot->combinedCallsign));
}

bool ClusterSpotIntake::skimmerAllowed(const DXSpotObject &spot) const
{
    return !spot.dxde_skimmer || m_settings.autoLookupSkimmerSpots.value();
}

// ---- The spot rate ----

void ClusterSpotIntake::sampleSpotProcessingBlock()
{
    const qint64 now = Clock::nowMSecsSinceEpoch();
    // exchange reads the old value and sets the new one in a single step, so a spot counted on
    // another thread meanwhile falls into the next interval and is not lost.
    const qint64 elapsedMs = now - m_lastSpotSampleMs.exchange(now);
    const qint64 received = m_spotsReceived.exchange(0);
    // 30 spots in 2000 ms give 15.0 per second. If no time has passed or the clock was set back,
    // the previous rate stays, which also avoids a division by zero.
    if (elapsedMs > 0)
        m_spotsPerSecond = double(received) * 1000.0 / double(elapsedMs);
}
