/*
 * Turns a call or an existing spot into a spot the dispatcher can work on and starts the lookup;
 * the answer arrives in that spot, not as a return value. Calls from the panel go straight to the
 * dispatcher, while a spot handed in is copied and passes through the main queue to the lookup
 * queue. A spot's reporter is either located through LookupResults or looked up as a call of its
 * own. Delayed jobs hold a weak pointer to m_alive, and an atomic count of waiting lookups feeds
 * the panel's queue line.
 */
#include "lookup/LookupEntryPoints.h"

#include "core/CallSign.h"
#include "core/ModeAndBandTables.h"
#include "core/StringToolkit.h"
#include "lookup/LookupDispatcher.h"
#include "lookup/LookupResults.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "records/DXSpotObject.h"
#include "records/QSOObject.h"

#include <QRandomGenerator>

LookupEntryPoints::LookupEntryPoints(LookupHost &host, LookupDispatcher &dispatcher, LookupResults &results)
    : m_host(host)
    , m_dispatcher(dispatcher)
    , m_results(results)
    , m_random([] { return QRandomGenerator::global()->generate(); })
{
}

// Releasing m_alive expires the weak pointers in waiting jobs, so a delayed lookup whose turn
// comes later returns without touching this object.
LookupEntryPoints::~LookupEntryPoints() = default;

bool LookupEntryPoints::validBaseCall(const QString &baseCall)
{
    // K1ABC passes; K1ABC/P fails on the slash, 12345 on being all digits, and both QRZ and qrz on
    // the first letter.
    return !baseCall.isEmpty() && StringToolkit::isAllAlphaNumeric(baseCall) && !StringToolkit::isAllDigits(baseCall)
           && !baseCall.startsWith(QLatin1Char('Q'), Qt::CaseInsensitive);
}

void LookupEntryPoints::lookupThisCall(const QString &call)
{
    if (call.isEmpty())
        return;
    // The call must be in the panel first, because lookupCallSign takes no call and reads it back
    // through activeCallSign.
    m_dispatcher.onMainQueue([this, call] {
        m_host.setCallFields(call);
        lookupCallSign(true);
        m_host.showStatus(QStringLiteral("lookup %1").arg(call));
    });
}

LookupEntryPoints::SpotRecord LookupEntryPoints::panelSpot(const QString &call, qint16 origin) const
{
    auto spot = std::make_shared<DXSpotObject>();
    spot->spot_qso = std::make_shared<QSOObject>();
    spot->timestamp = Clock::nowUtc();
    // The assignments that follow come after loading, so they replace whatever loading put in
    // those fields. Band and mode are set before the numeric forms derived from them.
    spot->loadSpotWithCall(call);
    spot->origin = origin;
    spot->dxde = QStringLiteral("Lookup");
    spot->megahertz = m_host.panelMegahertz();
    spot->band = m_host.panelBand();
    spot->band_numeric = quint32(bandToInteger(spot->band));
    spot->mode = m_host.panelMode();
    spot->native_numeric_mode = quint32(m_host.modeStringToNum(spot->mode));
    spot->mode_type = quint32(mappedModeType(spot->mode));
    return spot;
}

void LookupEntryPoints::lookupCallSign(bool fromSender)
{
    const QString call = m_host.activeCallSign().toUpper();
    if (call.isEmpty()) {
        debugLog(QStringLiteral("lookupCallSign:null call sign"));
        return;
    }
    const SpotRecord spot =
        panelSpot(call, fromSender ? DXSpotObject::OriginLookup : DXSpotObject::OriginDXdeLookup);
    // baseCall is known only once panelSpot has loaded the call, so the check cannot come earlier.
    // A rejected call never reaches the dispatcher.
    if (!validBaseCall(spot->baseCall)) {
        debugLog(QStringLiteral("lookupCallSign:invalid base call sign:[%1]").arg(spot->baseCall));
        m_host.beep();
        // Clearing comes first; done later it would wipe the call and the note set below.
        m_host.clearLogFields();
        m_host.showLocalTime(QString());
        m_host.setCallFields(call);
        m_host.setNotesFields(QStringLiteral("Invalid Base Call sign"));
        return;
    }
    m_host.clearLogFields();
    m_dispatcher.doLookupToLogObjectFromSpot(spot, m_host.primaryServiceIndex(), !fromSender,
                                             FollowUp::interactive, QSORecord());
}

void LookupEntryPoints::lookupDXde()
{
    const QString title = m_host.dxdeButtonTitle().trimmed();
    // A button still showing a label such as "Lookup" or "Log" holds no call, and one character is
    // too short to be one.
    if (title.size() < 2 || title.contains(QStringLiteral("Lookup"), Qt::CaseInsensitive)
        || title.contains(QStringLiteral("Log"), Qt::CaseInsensitive)) {
        m_host.beep();
        return;
    }
    const SpotRecord spot = panelSpot(title, DXSpotObject::OriginDXdeLookup);
    m_host.clearLogFields();
    m_dispatcher.doLookupToLogObjectFromSpot(spot, m_host.primaryServiceIndex(), true, FollowUp::interactive,
                                             QSORecord());
}

void LookupEntryPoints::lookupSpot(const SpotRecord &spot, bool allowCache)
{
    if (!spot || spot->combinedCallsign.isEmpty())
        return;
    auto copy = std::make_shared<DXSpotObject>(spot->copy());
    if (!copy->spot_qso) {
        copy->spot_qso = std::make_shared<QSOObject>();
        copy->spot_qso->setCall(copy->combinedCallsign);
    }
    // Two hops: the panel may be cleared only on the main thread, and queuing the dispatch from
    // there makes sure the clearing comes before the lookup.
    m_dispatcher.onMainQueue([this, alive = std::weak_ptr<int>(m_alive), copy, allowCache] {
        m_host.clearLogFields();
        m_dispatcher.lookupQueue()->async([this, alive, copy, allowCache] {
            if (!alive.lock())
                return;
            m_dispatcher.doLookupToLogObjectFromSpot(copy, m_host.primaryServiceIndex(), allowCache,
                                                     FollowUp::interactive, QSORecord());
            // Lowers the count by one but never below zero, since a direct call of lookupSpot has
            // not raised it. A failed exchange reloads size and tries again. Afterwards size holds
            // the old value: 3 shows 2, and 0 shows 0.
            int size = m_lookupQueueSize;
            while (size > 0 && !m_lookupQueueSize.compare_exchange_weak(size, size - 1)) {
            }
            showQueueSize(std::max(size - 1, 0));
        });
    });
}

void LookupEntryPoints::showQueueSize(int size)
{
    m_dispatcher.onMainQueue([this, size] { m_host.showLookupQueue(QStringLiteral("Lookup Queue: %1").arg(size)); });
}

void LookupEntryPoints::delayedLookup(const SpotRecord &spot, bool allowCache)
{
    if (!spot)
        return;
    // Copied now: the stored spot may change while the lookup waits.
    auto copy = std::make_shared<DXSpotObject>(spot->copy());
    showQueueSize(++m_lookupQueueSize);
    // Dividing by 2³² gives a fraction from 0 to just under 1, so the delay stays below
    // longestDelay: 2147483648 gives 0.5, which is one second.
    const auto delay = std::chrono::nanoseconds(
        qint64(double(m_random()) / 4294967296.0 * double(std::chrono::nanoseconds(longestDelay).count())));
    m_dispatcher.lookupQueue()->after(delay, [this, alive = std::weak_ptr<int>(m_alive), copy, allowCache] {
        if (alive.lock())
            lookupSpot(copy, allowCache);
    });
}

void LookupEntryPoints::lookUpReporter(DXSpotObject &spot)
{
    if (!spot.fromSpotSource())
        return;
    if (!m_results.geolocateReporter(spot))
        debugLog(QStringLiteral("lookUpReporter:failed:call:[%1] reporter:[%2]").arg(spot.combinedCallsign, spot.dxde));
}

// Dispatches at once on the caller's thread, with the caches skipped. The given spot is only read;
// the answer goes into the new reporter spot, and FollowUp::reporter marks what the lookup is for.
void LookupEntryPoints::delayedLookupReporter(const DXSpotObject &spot)
{
    const QString reporterCall = CallSign::getBaseCall(CallSign::cleanUpSkimmer(spot.dxde));
    auto reporter = std::make_shared<DXSpotObject>();
    reporter->spot_qso = std::make_shared<QSOObject>();
    reporter->loadSpotWithCall(reporterCall);
    m_host.splitCallAndGetDXCC(*reporter, reporterCall);
    reporter->origin = DXSpotObject::OriginReporterLookup;
    m_dispatcher.doLookupToLogObjectFromSpot(reporter, m_host.primaryServiceIndex(), false, FollowUp::reporter,
                                             QSORecord());
}

void LookupEntryPoints::lookUpPrevious()
{
    lookupCallSign(true);
    // The wait is a fixed two seconds from the start of the lookup and does not depend on an
    // answer having come.
    DispatchQueue::main()->after(showPreviousDelay, [this, alive = std::weak_ptr<int>(m_alive)] {
        if (alive.lock())
            m_host.showPreviousContacts();
    });
}
