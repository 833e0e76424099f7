#include "spots/views/WatchedCallTracker.h"

#include "core/ModeAndBandTables.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "spots/intake/SpotSettings.h"
#include "spots/views/WatchedCallsHost.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr std::chrono::seconds spotsLockDeadline(10);

struct TimeInterval
{
    const char *title;
    double seconds;
};

constexpr TimeInterval timeIntervals[] = {
    {"1 day", 86400.0},        {"1 week", 604800.0},   {"1 month", 2592000.0},
    {"6 months", 15552000.0}, {"1 year", 31104000.0}, {"All", 0.0},
};

bool sameBandAndModeClass(const QSOObject &qso, const DXSpotObject &spot)
{
    const QString band = qso.band_rx().toUpper();
    return !band.isEmpty() && band == spot.band.toUpper() && mappedModeType(qso.mode()) == mappedModeType(spot.mode);
}

} // namespace

const QStringList &WatchedCallTracker::timeIntervalTitles()
{
    static const QStringList titles = [] {
        QStringList list;
        for (const TimeInterval &interval : timeIntervals)
            list.append(QString::fromLatin1(interval.title));
        return list;
    }();
    return titles;
}

std::optional<double> WatchedCallTracker::secondsForTitle(const QString &title)
{
    for (const TimeInterval &interval : timeIntervals)
        if (title == QLatin1String(interval.title))
            return interval.seconds;
    return std::nullopt;
}

WatchedCallTracker::WatchedCallTracker(SpotSettings &settings, WatchedCallsHost &host, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_host(host)
{
}

bool WatchedCallTracker::watchesUpperCased(const QString &call) const
{
    return callWatched(call.toUpper()) != nullptr;
}

void WatchedCallTracker::addCallToWatch(const QString &text)
{
    if (text.isEmpty() || watchesUpperCased(text))
        return;
    m_watchedCalls.append(WatchedCall{text.toUpper(), {}, {}, {}});
    emit watchedCallsChanged();
    refreshWatchedCalls();
    saveTrackList();
}

void WatchedCallTracker::removeSelectedCalls(const QList<int> &rows)
{
    if (rows.isEmpty()) {
        m_host.beep();
        return;
    }
    QList<int> doomed;
    for (int row : rows)
        if (row >= 0 && row < m_watchedCalls.size() && !doomed.contains(row))
            doomed.append(row);
    // From the last row up, so the earlier indexes stay valid.
    std::sort(doomed.begin(), doomed.end(), std::greater<int>());
    for (int row : std::as_const(doomed))
        m_watchedCalls.removeAt(row);
    emit watchedCallsChanged();
    refreshWatchedCalls();
    saveTrackList();
}

void WatchedCallTracker::trackCallTimePopupChanged(const QString &title)
{
    m_settings.watchedTimeInterval.set(title);
    setDXpeditionTimeInterval();
    refreshWatchedCalls();
}

void WatchedCallTracker::trackCallAlarmCheckBoxChanged(bool on) { m_settings.watchedAlarm.set(on); }

void WatchedCallTracker::trackFloatingButtonChanged(bool on)
{
    m_settings.watchedFloating.set(on);
    emit floatingChanged(on);
}

void WatchedCallTracker::setDXpeditionTimeInterval()
{
    if (const std::optional<double> seconds = secondsForTitle(m_settings.watchedTimeInterval.value()))
        m_timeIntervalSeconds = *seconds;
}

void WatchedCallTracker::loadTrackList()
{
    debugLog(QStringLiteral("loadTrackList"));
    if (m_settings.watchedCalls.isStored()) {
        for (const QString &call : m_settings.watchedCalls.value())
            if (!watchesUpperCased(call))
                m_watchedCalls.append(WatchedCall{call, {}, {}, {}});
    }
    emit watchedCallsChanged();
}

void WatchedCallTracker::saveTrackList()
{
    QStringList calls;
    calls.reserve(m_watchedCalls.size());
    for (const WatchedCall &watched : std::as_const(m_watchedCalls))
        calls.append(watched.callSign);
    m_settings.watchedCalls.set(calls);
}

void WatchedCallTracker::addCallToDxpedions(const QString &call)
{
    if (call.compare(QLatin1String("clear"), Qt::CaseInsensitive) == 0) {
        m_watchedCalls.clear();
    } else {
        const QString upper = call.toUpper();
        if (upper.isEmpty() || callWatched(upper))
            return;
        m_watchedCalls.append(WatchedCall{upper, {}, {}, {}});
    }
    emit watchedCallsChanged();
    saveTrackList();
}

const WatchedCall *WatchedCallTracker::callWatched(const QString &call) const
{
    if (call.isEmpty())
        return nullptr;
    for (const WatchedCall &watched : m_watchedCalls)
        if (watched.callSign == call)
            return &watched;
    return nullptr;
}

bool WatchedCallTracker::callAlarm(const DXSpotObject &spot) const
{
    return !spot.combinedCallsign.isEmpty() && callWatched(spot.combinedCallsign) && !spot.workedBandAndMode;
}

QSOList WatchedCallTracker::qsosWithCall(const QString &call, const QSOList &qsos) const
{
    const qint64 now = Clock::nowMSecsSinceEpoch();
    const qint64 span = qint64(m_timeIntervalSeconds * 1000.0);
    QSOList found;
    for (const QSORecord &qso : qsos) {
        if (!qso || qso->call() != call)
            continue;
        if (span != 0) {
            const QDateTime start = qso->qso_start();
            if (!start.isValid() || now - start.toMSecsSinceEpoch() >= span)
                continue;
        }
        found.append(qso);
    }
    return found;
}

bool WatchedCallTracker::isClusterSpot(const DXSpotObject &spot)
{
    return spot.origin == DXSpotObject::OriginTelnet || spot.origin == DXSpotObject::OriginExternal
           || spot.origin == DXSpotObject::OriginWSJTX;
}

void WatchedCallTracker::refreshWatchedCalls()
{
    if (!m_host.logOpenAndNotBusy() || !m_host.controllersStarted() || m_watchedCalls.isEmpty())
        return;
    std::stable_sort(m_watchedCalls.begin(), m_watchedCalls.end(),
                     [](const WatchedCall &a, const WatchedCall &b) { return a.callSign < b.callSign; });
    // One snapshot of each for the whole pass, taken only when needed.
    std::optional<QSOList> log;
    bool logTaken = false;
    bool logLockHeld = false;
    const std::optional<SpotsArray> spots = m_host.spotStore().getQualifiedSpotsArraySnapShot();
    for (WatchedCall &watched : m_watchedCalls) {
        if (watched.callSign.isEmpty())
            continue;
        refreshContacts(watched, log, logTaken, logLockHeld);
        // No qualified spot (or the store's lock not had): the spots stay.
        if (spots)
            refreshSpots(watched, *spots);
    }
    emit watchedCallsChanged();
}

void WatchedCallTracker::refreshContacts(WatchedCall &watched, std::optional<QSOList> &log, bool &logTaken,
                                         bool &logLockHeld)
{
    if (!m_host.callInLog(watched.callSign)) {
        watched.qsos.clear();
        return;
    }
    if (!logTaken) {
        log = m_host.fullLogSnapShot(&logLockHeld);
        logTaken = true;
    }
    // The log is busy with another thread this moment: the contacts stay
    // as they were until the next refresh, as for a busy log.
    if (logLockHeld)
        return;
    watched.qsos = log ? qsosWithCall(watched.callSign, *log) : QSOList();
    if (watched.dxcc_name.isEmpty() && !watched.qsos.isEmpty())
        watched.dxcc_name = watched.qsos.first()->dxcc_country();
    std::stable_sort(watched.qsos.begin(), watched.qsos.end(), [](const QSORecord &a, const QSORecord &b) {
        return a->rx_frequency() < b->rx_frequency();
    });
}

void WatchedCallTracker::refreshSpots(WatchedCall &watched, const SpotsArray &snapshot)
{
    watched.spots.clear();
    const bool locked = m_host.spotStore().withSpotsArrayLock(spotsLockDeadline, [&] {
        for (const DXSpotPtr &spot : snapshot) {
            if (!spot || spot->combinedCallsign != watched.callSign)
                continue;
            if (watched.dxcc_name.isEmpty())
                watched.dxcc_name = spot->dxcc_country;
            if (!isClusterSpot(*spot))
                continue;
            spot->workedBandAndMode = false;
            if (!spot->band.isEmpty() && !spot->mode.isEmpty())
                spot->workedBandAndMode = std::any_of(watched.qsos.cbegin(), watched.qsos.cend(),
                                                      [&](const QSORecord &qso) {
                                                          return qso && sameBandAndModeClass(*qso, *spot);
                                                      });
            watched.spots.append(spot);
        }
        std::stable_sort(watched.spots.begin(), watched.spots.end(),
                         [](const DXSpotPtr &a, const DXSpotPtr &b) { return a->timestamp > b->timestamp; });
    });
    if (!locked)
        debugLog(QStringLiteral("refreshWatchedCalls:Timed out locking _dx_spots_array_lock for %1").arg(watched.callSign));
}

void WatchedCallTracker::spotStored(const DXSpotPtr &spot)
{
    refreshWatchedCalls();
    if (spot && m_settings.watchedAlarm.value() && isClusterSpot(*spot) && m_host.spotQualifiesForTable(*spot)
        && callAlarm(*spot))
        m_host.dxpeditionAlarm(spot);
}

void WatchedCallTracker::trackTableDoubleClickAction(int row)
{
    if (row < 0 || row >= m_watchedCalls.size())
        return;
    const QList<DXSpotPtr> spots = m_watchedCalls.at(row).spots;
    const auto unworked =
        std::find_if(spots.cbegin(), spots.cend(), [](const DXSpotPtr &spot) { return spot && !spot->workedBandAndMode; });
    if (unworked == spots.cend())
        return;
    const DXSpotPtr spot = *unworked;
    m_host.requestLookup(spot);
    if (spot->origin == DXSpotObject::OriginWSJTX) {
        const QString comment = spot->comments;
        if (comment.startsWith(QLatin1String("CQ")) || comment.startsWith(QLatin1String("QRZ"))
            || comment.startsWith(QLatin1String("DE")))
            m_host.wsjtxReply(spot);
    } else if (spot->megahertz != 0.0) {
        m_host.queueTuneWithSpot(spot);
        m_host.setMainStatusText(QStringLiteral("DXpedition Tracker has tuned to %1").arg(spot->combinedCallsign));
    }
}
