/*
 * Takes a spot through a callbook lookup: local facts first, then stored replies, then the online
 * client of the chosen service. The host supplies settings, entity data and the display, while the
 * registered clients send requests and parse replies, cached ones included. Once a spot is
 * accepted, a path that ends here with no answer reports that to the host, so a waiting contact
 * update is released. A set of calls known to be missing holds back repeated requests, and a
 * failed primary service can send the spot round again with the secondary one.
 */
#include "lookup/LookupDispatcher.h"

#include "core/CallSign.h"
#include "core/LogFieldRules.h"
#include "core/SecretRedaction.h"
#include "core/StringToolkit.h"
#include "log/entry/LookupControllerResources.h"
#include "lookup/CallbookClient.h"
#include "lookup/ReplyCache.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "records/DXSpotObject.h"
#include "records/QSOObject.h"

namespace {

// Position sources of a spot whose position came from a summit or a park.
constexpr qint16 summitPosition = 14;
constexpr qint16 parkPosition = 15;

} // namespace

// Counts go to the counters passed in, or to a private set when there are none. The reference may
// bind to *m_ownCounters, so that member must be declared ahead of m_counters: members are
// initialised in declaration order.
LookupDispatcher::LookupDispatcher(LookupHost &host, const Resources &resources)
    : m_host(host)
    , m_resources(resources)
    , m_ownCounters(resources.counters ? nullptr : std::make_unique<LookupCounters>())
    , m_counters(resources.counters ? *resources.counters : *m_ownCounters)
{
}

LookupDispatcher::~LookupDispatcher() = default;

// Takes ownership and files the client under its own service index; a second client with the same
// index replaces the first, and null is ignored. std::move is only a cast, so the index can still
// be read in the same statement.
void LookupDispatcher::addClient(std::unique_ptr<CallbookClient> client)
{
    if (client)
        m_clients[client->serviceIndex()] = std::move(client);
}

// The pointer is borrowed: the map goes on owning the client. Null means that none is registered
// for the service.
CallbookClient *LookupDispatcher::client(qint64 service) const
{
    const auto found = m_clients.find(service);
    return found == m_clients.end() ? nullptr : found->second.get();
}

// Jobs capture this, so each carries a weak reference to m_alive. It does not keep the dispatcher
// alive, and a job that comes up after m_alive is gone is dropped without touching the dispatcher.
void LookupDispatcher::onMainQueue(std::function<void()> job) const
{
    DispatchQueue::main()->async([alive = std::weak_ptr<int>(m_alive), job = std::move(job)] {
        if (alive.lock())
            job();
    });
}

void LookupDispatcher::stopProgress() { m_host.stopProgressAnimation(); }

void LookupDispatcher::endFollowUpUnanswered(FollowUp followUp)
{
    // A follow-up holds its contact until it reports: one that nothing will
    // answer reports now, not when the holder's time limit runs out.
    if (isQsoUpdate(followUp))
        m_host.followUpEndedWithoutAnswer(followUp);
}

// ---- The dispatcher ----

void LookupDispatcher::doLookupToLogObjectFromSpot(const SpotRecord &spot, qint64 service, bool allowCache,
                                                   FollowUp followUp, const QSORecord &qsoToUpdate)
{
    if (!spot)
        return;
    // Everything from prepareSpot on dereferences spot_qso, so a spot that comes without a contact
    // record gets one here.
    if (!spot->spot_qso)
        spot->spot_qso = std::make_shared<QSOObject>();
    DXSpotObject &s = *spot;
    QSOObject &q = *s.spot_qso;
    prepareSpot(s);
    q.setCall(CallSign::cleanUpCall(s.combinedCallsign));
    showPanelCall(s);
    // With no usable call left after cleaning there is nothing to look up, so the lookup ends
    // before any entity or cache is consulted.
    if (q.call().isEmpty()) {
        stopProgress();
        endFollowUpUnanswered(followUp);
        return;
    }

    q.setQso_start(Clock::nowUtc());
    // Without an entity the lookup stops: no cache is read and no service is asked, whatever
    // allowCache says.
    const DxccPtr entity = m_host.splitCallAndGetDXCC(s, s.combinedCallsign);
    if (!entity) {
        showInvalidEntity(s.combinedCallsign);
        endFollowUpUnanswered(followUp);
        return;
    }
    if (!entity->dxccCode.isEmpty())
        q.setDxcc_id(entity->dxccCode.toInt());
    if (!entity->dxccEntity.isEmpty())
        q.setDxcc_country(entity->dxccEntity);
    suggestZones(s, *entity);

    // With caching allowed, stored replies come first. The spot is shown and stored either way, so
    // on a miss the operator sees the local facts while the online request is still to come.
    if (allowCache) {
        const bool hit = cacheOnlyLookupFromSpot(spot, s.baseCall, panelCacheDays, true, followUp, qsoToUpdate);
        if (hit)
            countCacheHit(followUp, qsoToUpdate, q);
        m_host.completeDisplayAndStoreSpot(spot);
        if (hit || service == LookupService::None) {
            stopProgress();
            if (!hit)
                endFollowUpUnanswered(followUp);
            return;
        }
    } else {
        // A forced lookup clears the not-found mark first; otherwise the test further down would
        // end it before the service was asked.
        m_resources.callsNotFound->remove(s.baseCall);
        if (service == LookupService::None) {
            // With no service chosen the caches are the only source. They are read only if the
            // host setting allows it, and with an age limit of their own.
            const bool hit = m_host.useCacheWithNoCallbook()
                             && cacheOnlyLookupFromSpot(spot, s.baseCall, noCallbookCacheDays, true, followUp,
                                                        qsoToUpdate);
            if (hit)
                countCacheHit(followUp, qsoToUpdate, q);
            m_host.completeDisplayAndStoreSpot(spot);
            stopProgress();
            if (!hit)
                endFollowUpUnanswered(followUp);
            return;
        }
    }

    if (m_resources.callsNotFound->contains(s.baseCall)) {
        // Known to be unknown: what the caches hold was shown above.
        endFollowUpUnanswered(followUp);
        stopProgress();
        return;
    }
    // Reached only with a service chosen, no cache hit, and a call that is not marked as missing.
    startClient(service, spot, followUp, qsoToUpdate);
}

// Fills in what needs no callbook. It runs before the entity lookup and the caches, so later steps
// find the membership data, comments and references in place.
void LookupDispatcher::prepareSpot(DXSpotObject &s) const
{
    QSOObject &q = *s.spot_qso;
    if (m_host.isFellowUser(s.baseCall))
        s.vlmr_customer = true;
    if (!s.dxde.isEmpty() && m_host.isFellowUser(s.dxde))
        s.dxde_vlmr_customer = true;
    // A number the spot already carries is kept; the host is asked only when there is none.
    if (s.skcc.isEmpty())
        s.skcc = m_host.skccNumber(s.combinedCallsign);
    if (!s.skcc.isEmpty())
        q.setSkcc(s.skcc);
    // Member 1234 adds "CWop:1234" to the spot's comments. This must precede the copy into the
    // contact below, or the contact would miss it.
    if (m_host.includeCwop()) {
        const quint64 member = m_host.getCWop(s.baseCall);
        if (member != LookupHost::cwopNotFound)
            s.comments = StringToolkit::insertWithCommaIfNotRedundant(s.comments,
                                                                      QStringLiteral("CWop:%1").arg(qint64(member)));
    }
    if (!s.comments.isEmpty())
        q.setComments(s.comments);
    if (s.fromSpotSource())
        copyActivityReferences(s);
}

void LookupDispatcher::copyActivityReferences(DXSpotObject &s) const
{
    QSOObject &q = *s.spot_qso;
    // The position is copied with a reference unless it belongs to the other kind. With both
    // references and locator 14, the summit branch copies and the park branch does not; with 15 it
    // is the reverse.
    const auto copyPosition = [&] {
        q.setGrid(s.grid);
        q.setLatitude(s.latitude);
        q.setLongitude(s.longitude);
    };
    if (!s.sota.isEmpty()) {
        q.setSota(s.sota);
        if (s.locator != parkPosition)
            copyPosition();
    }
    if (!s.pota.isEmpty()) {
        q.setPota(s.pota);
        if (s.locator != summitPosition)
            copyPosition();
    }
    if (!s.wwff.isEmpty())
        q.setWwff(s.wwff);
}

// The call is taken as a string before queuing, so the job does not read the spot later, when it
// may have changed.
void LookupDispatcher::showPanelCall(const DXSpotObject &s)
{
    // A reporter's call is never the operator's: it stays out of the panel.
    if (s.origin != DXSpotObject::OriginReporterLookup) {
        const QString call = s.spot_qso->call();
        onMainQueue([this, call] {
            m_host.stopProgressAnimation();
            if (!call.isEmpty())
                m_host.setCallFields(call);
        });
    }
    // Queued after the job above, whose stop would otherwise end the animation just started.
    // Reporter lookups show progress too.
    onMainQueue([this] { m_host.startProgressAnimation(); });
}

// The log fields are cleared before the call and the note are written, so that both remain on
// view.
void LookupDispatcher::showInvalidEntity(const QString &call)
{
    onMainQueue([this, call] {
        m_host.stopProgressAnimation();
        m_host.clearLogFields();
        m_host.showLocalTime(QString());
        m_host.setCallFields(call);
        m_host.setNotesFields(QStringLiteral("Invalid Prefix or DXCC"));
    });
}

// The entity's zone is a first guess and the grid's zone overrides it: entity zone 5 with a grid
// in zone 4 gives 4. An invalid entity zone is skipped, yet the grid can still supply one. Spot
// and contact receive the same value.
void LookupDispatcher::suggestZones(DXSpotObject &s, const dxcc &entity) const
{
    QSOObject &q = *s.spot_qso;
    if (s.cq_zone.isEmpty() && m_host.suggestCq()) {
        if (LogFieldRules::validCqZone(entity.cqZone)) {
            q.setCq_zone(entity.cqZone);
            s.cq_zone = entity.cqZone;
        }
        if (!s.grid.isEmpty()) {
            const QString zone = m_host.cqZoneForGrid(s.grid);
            if (!zone.isEmpty()) {
                q.setCq_zone(zone);
                s.cq_zone = zone;
            }
        }
    }
    // Here the contact's zone decides whether a suggestion is wanted, while the CQ part above
    // looks at the spot's.
    if (q.itu().isEmpty() && m_host.suggestItu()) {
        if (LogFieldRules::validItuZone(entity.ituZone)) {
            q.setItu(entity.ituZone);
            s.itu_zone = entity.ituZone;
        }
        if (!s.grid.isEmpty()) {
            const QString zone = m_host.ituZoneForGrid(s.grid);
            if (!zone.isEmpty()) {
                q.setItu(zone);
                s.itu_zone = zone;
            }
        }
    }
}

// Each hit is counted once. A lookup made to update a contact also passes the filled record to the
// host, which needs the contact itself, so a null one is not reported.
void LookupDispatcher::countCacheHit(FollowUp followUp, const QSORecord &qsoToUpdate, const QSOObject &record)
{
    ++m_counters.cachedLookups;
    if (isQsoUpdate(followUp) && qsoToUpdate)
        m_host.followUpAnswered(qsoToUpdate, record, followUp);
}

void LookupDispatcher::startClient(qint64 service, const SpotRecord &spot, FollowUp followUp,
                                   const QSORecord &qsoToUpdate)
{
    // This service is never asked online from here, so the lookup ends as unanswered before a
    // client is searched for.
    if (service == LookupService::QrzCd) {
        stopProgress();
        endFollowUpUnanswered(followUp);
        return;
    }
    if (!LookupService::isOnlineCallbook(service)) {
        endFollowUpUnanswered(followUp);
        return;
    }
    CallbookClient *callbook = client(service);
    if (!callbook) {
        // A service this program has no client for answers like one that
        // knows nothing: the station is shown with what is known locally.
        debugLog(QStringLiteral("doLookupToLogObjectFromSpot: no client for %1, call:[%2]")
                     .arg(callBookIndexToName(service), spot->baseCall));
        m_host.completeDisplayAndStoreSpot(spot);
        stopProgress();
        endFollowUpUnanswered(followUp);
        return;
    }
    // The credentials are read from the host at each lookup, so changed settings apply to the next
    // one. The follow-up and its contact travel with the request.
    callbook->lookupFromSpot(spot, spot->baseCall, m_host.username(service), m_host.password(service), followUp,
                             qsoToUpdate);
}

// ---- Reply caches ----

bool LookupDispatcher::cacheOnlyLookupFromSpot(const SpotRecord &spot, const QString &baseCallSign, double age,
                                               bool display, FollowUp, const QSORecord &)
{
    // These tests come before any cache is touched: the parser needs a spot with a contact record,
    // and a call that identifies no station cannot pick a reply.
    if (!spot || !spot->spot_qso || baseCallSign.isEmpty() || CallSign::nonIdentifyingPrefix(baseCallSign)) {
        debugLog(QStringLiteral("cacheOnlyLookupFromSpot:ERROR bad spot, qso or baseCallSignString:[%1]")
                     .arg(baseCallSign));
        return false;
    }
    if (!ReplyCache::usableCall(baseCallSign)) {
        // A call of outside input that cannot name a cache file is never looked for.
        QString shown = baseCallSign.left(ReplyCache::longestCall);
        // The logged text is cut to the longest usable call and its null characters become "?", so
        // odd input stays short and readable; the full length is logged beside it.
        shown.replace(QChar(0), QLatin1Char('?'));
        debugLog(QStringLiteral("cacheOnlyLookupFromSpot: not a cache file name, call:[%1] length:[%2]")
                     .arg(shown)
                     .arg(baseCallSign.size()));
        return false;
    }
    const qint64 primary = m_host.primaryServiceIndex();
    const qint64 secondary = m_host.secondaryServiceIndex();
    bool hit = false;
    QList<qint64> asked;
    // The operator's own services come first, in their order. If both settings name the same
    // service it is asked once, because asked remembers it.
    for (qint64 service : {primary, secondary}) {
        if (hit || !LookupService::isOnlineCallbook(service) || asked.contains(service))
            continue;
        asked.append(service);
        hit = cacheOnlyServiceFromSpot(service, spot, baseCallSign, display, age);
    }
    // The other caches follow until one hits. A service already tried is skipped; a replaced or
    // unset choice does not matter, as every listed cache gets its turn.
    for (qint64 service : LookupService::cacheSearchOrder) {
        if (hit || asked.contains(service))
            continue;
        hit = cacheOnlyServiceFromSpot(service, spot, baseCallSign, display, age);
    }
    // Done after the search, hit or not, since a parsed reply may just have given the spot its
    // grid.
    zonesFromGrid(*spot);
    if (display && hit)
        stopProgress();
    return hit;
}

// Fills only zones the spot still lacks, and leaves the contact record alone, unlike suggestZones.
void LookupDispatcher::zonesFromGrid(DXSpotObject &s) const
{
    if (s.grid.isEmpty())
        return;
    if (s.cq_zone.isEmpty() && m_host.suggestCq()) {
        const QString zone = m_host.cqZoneForGrid(s.grid);
        if (!zone.isEmpty())
            s.cq_zone = zone;
    }
    if (s.itu_zone.isEmpty() && m_host.suggestItu()) {
        const QString zone = m_host.ituZoneForGrid(s.grid);
        if (!zone.isEmpty())
            s.itu_zone = zone;
    }
}

bool LookupDispatcher::cacheOnlyServiceFromSpot(qint64 service, const SpotRecord &spot, const QString &baseCallSign,
                                                bool display, double age)
{
    CallbookClient *callbook = client(service);
    // A cache folder with fewer than two files counts as empty and is not searched.
    if (!callbook || m_host.replyCacheFileCount(service) < 2)
        return false;
    const QString path = ReplyCache::filePath(m_host.replyCacheFolder(service), baseCallSign, service);
    if (path.isEmpty())
        return false;
    // A hit takes both a reply within the age limit and a parser that finds a station in it. A
    // stored reply without one is a miss, and the caller goes on to the next cache.
    const std::optional<QByteArray> reply = ReplyCache::readFresh(path, age);
    return reply && callbook->parseReply(spot, *reply, baseCallSign, display);
}

// This and the four entries after it search one fixed service's cache, without the fallback order
// or the zone filling of cacheOnlyLookupFromSpot.
bool LookupDispatcher::cacheOnlyQRZFromSpot(const SpotRecord &spot, const QString &baseCallSign, double age,
                                            bool display)
{
    return cacheOnlyServiceFromSpot(LookupService::QrzXml, spot, baseCallSign, display, age);
}

bool LookupDispatcher::cacheOnlyHamCallFromSpot(const SpotRecord &spot, const QString &baseCallSign, double age,
                                                bool display)
{
    return cacheOnlyServiceFromSpot(LookupService::HamCall, spot, baseCallSign, display, age);
}

bool LookupDispatcher::cacheOnlyHamQTHFromSpot(const SpotRecord &spot, const QString &baseCallSign, double age,
                                               bool display)
{
    return cacheOnlyServiceFromSpot(LookupService::HamQTH, spot, baseCallSign, display, age);
}

bool LookupDispatcher::cacheOnlyQRZCQFromSpot(const SpotRecord &spot, const QString &baseCallSign, double age,
                                              bool display)
{
    return cacheOnlyServiceFromSpot(LookupService::QRZCQ, spot, baseCallSign, display, age);
}

bool LookupDispatcher::cacheOnlyTarnlicFromSpot(const SpotRecord &spot, const QString &baseCallSign, double age,
                                                bool display)
{
    return cacheOnlyServiceFromSpot(LookupService::Tarnlic, spot, baseCallSign, display, age);
}

// ---- The fallback ----

void LookupDispatcher::secondaryLookUp(const SpotRecord &spot, qint64 caller)
{
    // Only a failure of the primary service leads on. When the secondary fails in turn, caller no
    // longer equals primary and the chain ends, so the two cannot call each other for ever.
    const qint64 primary = m_host.primaryServiceIndex();
    const qint64 secondary = m_host.secondaryServiceIndex();
    if (!spot || secondary == LookupService::None || caller != primary || secondary == caller
        || secondary == primary)
        return;
    // The primary may have marked the call as missing; the mark must go before the secondary is
    // asked.
    m_resources.callsNotFound->remove(spot->baseCall);
    // The contact's comments from the first attempt are dropped, and prepareSpot puts the spot's
    // own back. Caching is off, so the secondary is really asked.
    onMainQueue([this, spot, secondary] {
        if (spot->spot_qso)
            spot->spot_qso->setComments(QString());
        doLookupToLogObjectFromSpot(spot, secondary, false, FollowUp::secondary, QSORecord());
    });
}

QString LookupDispatcher::primaryLookupServiceName() const
{
    return callBookIndexToName(m_host.primaryServiceIndex());
}

QString LookupDispatcher::secondaryLookupServiceName() const
{
    return callBookIndexToName(m_host.secondaryServiceIndex());
}

// ---- Round trip, notes and errors ----

qint64 LookupDispatcher::startRoundTripTimer()
{
    // The start time is returned and not stored, so lookups that overlap are timed apart. The
    // caller hands it to endRoundTripTimer: start 1000 and end 1250 give 250 ms.
    onMainQueue([this] { m_host.showRoundTrip(QStringLiteral("RTT:")); });
    return Clock::nowMSecsSinceEpoch();
}

void LookupDispatcher::endRoundTripTimer(qint64 start)
{
    const double elapsed = double(Clock::nowMSecsSinceEpoch() - start);
    const QString text = QStringLiteral("RTT: %1 ms.").arg(LookupControllerResources::formatRoundTripTime(elapsed));
    onMainQueue([this, text] { m_host.showRoundTrip(text); });
}

void LookupDispatcher::serviceNote(DXSpotObject &spot, const QString &message, const QString &service)
{
    if (spot.baseCall.isEmpty() || message.isEmpty() || service.isEmpty())
        return;
    // The call is added only if the message lacks it, ignoring case. For K1ABC, "Not found" from
    // HamQTH becomes "K1ABC Not found on HamQTH", while "k1abc unknown" becomes "k1abc unknown on
    // HamQTH".
    const QString note = message.contains(spot.baseCall, Qt::CaseInsensitive)
                             ? QStringLiteral("%1 on %2").arg(message, service)
                             : QStringLiteral("%1 %2 on %3").arg(spot.baseCall, message, service);
    spot.addSpotQSOComment(note);
}

void LookupDispatcher::lookupErrorForUrl(const QString &url, const QString &errorDescription)
{
    // The number is taken once, so the log and the notification agree even if another error is
    // counted before the queued job runs.
    const qint32 number = ++m_counters.connectionErrors;
    // A login address carries the user name and password, so both texts are stripped before they
    // reach the log or the screen.
    const QString address = SecretRedaction::withoutSecrets(url);
    const QString error = SecretRedaction::withoutSecrets(errorDescription);
    // Address and error are put in by one arg call. With two chained calls, a "%2F" inside the
    // address could be taken for a place marker and replaced by the error.
    debugLog(QStringLiteral("LookupController:lookupError number: %1 while contacting:[%2] error:[%3]")
                 .arg(number)
                 .arg(address, error));
    onMainQueue([this, number, address, error] {
        m_host.stopProgressAnimation();
        m_host.stopPictureProgress();
        m_host.showNotification(QStringLiteral("Vellumar Lookup Error"),
                                QStringLiteral("Error number: %1 while contacting:[%2] error:[%3]")
                                    .arg(number)
                                    .arg(address, error));
    });
}

// Only tells the operator; the choice of service is not changed here.
void LookupDispatcher::lookupSetToNoneNotification(const QString &service)
{
    onMainQueue([this, service] {
        m_host.showNotification(QStringLiteral("Vellumar Lookup Error"),
                                QStringLiteral("Lookup:Unable to reach %1, Lookup set to NONE").arg(service));
    });
}

quint32 LookupDispatcher::internetLookups() const { return m_counters.internetLookups; }
quint32 LookupDispatcher::cachedLookups() const { return m_counters.cachedLookups; }
qint32 LookupDispatcher::connectionErrors() const { return m_counters.connectionErrors; }
void LookupDispatcher::countInternetLookup() { ++m_counters.internetLookups; }
void LookupDispatcher::resetLookupCounters() { m_counters.resetCallbookCounts(); }
// Kept apart from resetLookupCounters. The next error after this is number 1, as the count is
// raised before it is read.
void LookupDispatcher::resetConnectionErrors() { m_counters.connectionErrors = 0; }
