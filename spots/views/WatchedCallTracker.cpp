/*
 * Keeps the watched calls and finds for each its logged contacts, its spots and which of those
 * spots are already worked. The centre is refreshWatchedCalls: it sorts the rows, lets
 * refreshContacts fill in the contacts and the worked band-and-mode keys, and then has
 * refreshSpots mark and list the spots by those keys, so this order matters. The alarm and the
 * double click read the marks it leaves. When the log or the spot store is busy, the rows keep
 * what they had. loadTrackList and saveTrackList carry just the call signs from and to the
 * settings.
 */
#include "spots/views/WatchedCallTracker.h"

#include "core/ModeAndBandTables.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "spots/intake/SpotSettings.h"
#include "spots/views/WatchedCallsHost.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <chrono>

namespace {

struct TimeInterval
{
    const char *title;
    double seconds;
};

// Months count 30 days and the year 360: 2592000 / 86400 = 30 and 31104000 / 86400 = 360. The 0 of
// "All" means no limit in withinTimeSpan. The title is also what the setting stores, so a renamed
// one would no longer be found there.
constexpr TimeInterval timeIntervals[] = {
    {"1 day", 86400.0},        {"1 week", 604800.0},   {"1 month", 2592000.0},
    {"6 months", 15552000.0}, {"1 year", 31104000.0}, {"All", 0.0},
};

// A band (upper-cased) and mode class, as a contact or a spot has them.
QString bandAndModeClass(const QString &band, const QString &mode)
{
    // Contacts and spots must both get their key here, as refreshSpots compares the keys as text.
    // Upper case makes "20m" and "20M" equal, and modes of one mapped type count as the same.
    return band.toUpper() + QLatin1Char('|') + QString::number(mappedModeType(mode));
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

bool WatchedCallTracker::isCallSign(const QString &call)
{
    if (call.isEmpty() || call.size() > maxCallLength)
        return false;
    return std::all_of(call.cbegin(), call.cend(), [](QChar c) { return c.isPrint() && !c.isSpace(); });
}

bool WatchedCallTracker::refuseNonCall(const QString &call)
{
    // True means refused, so callers stop on true. The log gets the length of the text, not the
    // text itself.
    if (isCallSign(call))
        return false;
    debugLog(QStringLiteral("DXpedition Tracker: not a call sign, not watched (%1 characters)").arg(call.size()));
    m_host.setMainStatusText(QStringLiteral("DXpedition Tracker: not a call sign"));
    m_host.beep();
    return true;
}

void WatchedCallTracker::addCallToWatch(const QString &text)
{
    const QString call = text.trimmed().toUpper();
    if (call.isEmpty() || refuseNonCall(call) || callWatched(call))
        return;
    m_watchedCalls.append(WatchedCall{call, {}, {}, {}});
    // Emitted here as well because refreshWatchedCalls returns without a signal while the log is
    // closed or busy.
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
    // A row named twice must be removed once, or the second removal would take its neighbour: 1,
    // 3, 3 is removed as 3, 1.
    for (int row : rows)
        if (row >= 0 && row < m_watchedCalls.size() && !doomed.contains(row))
            doomed.append(row);
    // From the last row up, so the earlier indexes stay valid.
    std::sort(doomed.begin(), doomed.end(), std::greater<int>());
    for (int row : std::as_const(doomed))
        m_watchedCalls.removeAt(row);
    // refreshWatchedCalls gives no signal for an empty list, so the removal of the last call would
    // otherwise go unseen.
    emit watchedCallsChanged();
    refreshWatchedCalls();
    saveTrackList();
}

void WatchedCallTracker::trackCallTimePopupChanged(const QString &title)
{
    m_settings.watchedTimeInterval.set(title);
    // Reads the title back from the setting, so it has to follow the line above.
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

// Every match is exact and every call added since is upper-cased, so a
// stored call is too; what is no call sign (a damaged list) is left out.
void WatchedCallTracker::loadTrackList()
{
    debugLog(QStringLiteral("loadTrackList"));
    if (m_settings.watchedCalls.isStored()) {
        for (const QString &stored : m_settings.watchedCalls.value()) {
            const QString call = stored.trimmed().toUpper();
            if (!isCallSign(call)) {
                debugLog(QStringLiteral("loadTrackList:not a call sign, left out (%1 characters)").arg(stored.size()));
                continue;
            }
            // Skips repeats in the stored list and calls already watched, so loading again adds no
            // second row. Entries left out stay in the settings until the next saveTrackList.
            if (!callWatched(call))
                m_watchedCalls.append(WatchedCall{call, {}, {}, {}});
        }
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
        const QString upper = call.trimmed().toUpper();
        if (upper.isEmpty() || refuseNonCall(upper) || callWatched(upper))
            return;
        // Unlike addCallToWatch, nothing is refreshed here: the new row stays without contacts and
        // spots until the next refreshWatchedCalls.
        m_watchedCalls.append(WatchedCall{upper, {}, {}, {}});
    }
    emit watchedCallsChanged();
    saveTrackList();
}

// The pointer goes into m_watchedCalls and must not be kept past a change or a sort of the list.
// The comparison is exact, so the call has to be upper-cased already.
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
    QSOList found;
    // A contact without a valid start is passed as nullopt, which counts only when the interval is
    // "All".
    for (const QSORecord &qso : qsos)
        if (qso && qso->call() == call
            && withinTimeSpan(qso->qso_start().isValid() ? std::optional<qint64>(qso->qso_start().toMSecsSinceEpoch())
                                                         : std::nullopt,
                              now))
            found.append(qso);
    return found;
}

bool WatchedCallTracker::withinTimeSpan(std::optional<qint64> startMSecs, qint64 now) const
{
    const qint64 span = qint64(m_timeIntervalSeconds * 1000.0);
    if (span == 0)
        return true;
    // The limit itself is outside: for one day, 86,400,000 ms, a start 86,399,999 ms ago counts
    // and one 86,400,000 ms ago does not.
    return startMSecs && now - *startMSecs < span;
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
    // Sorted before the steps below because refreshSpots addresses the rows by index. A row number
    // held from before may name another call afterwards.
    std::stable_sort(m_watchedCalls.begin(), m_watchedCalls.end(),
                     [](const WatchedCall &a, const WatchedCall &b) { return a.callSign < b.callSign; });
    refreshContacts();
    // Never waited for on the GUI thread: while another queue holds the
    // spots, the rows keep the spots they have, as after a time-out.
    if (const std::optional<SpotsArray> spots = m_host.spotStore().tryGetQualifiedSpotsArraySnapShot())
        refreshSpots(*spots);
    emit watchedCallsChanged();
}

// The refresh follows every stored spot and the log can be large: the
// contacts of the watched calls are gathered in one pass over one snapshot
// and kept until the log changes (its generation moves) or a call is new.
void WatchedCallTracker::refreshContacts()
{
    QStringList callsInLog;
    for (WatchedCall &watched : m_watchedCalls) {
        if (watched.callSign.isEmpty())
            continue;
        if (m_host.callInLog(watched.callSign)) {
            callsInLog.append(watched.callSign);
        } else {
            // A call no longer in the log loses its contacts and worked keys at once, without a
            // pass over the log.
            watched.qsos.clear();
            m_workedOfCall.remove(watched.callSign);
        }
    }
    if (callsInLog.isEmpty())
        return;
    // Read before the snapshot: a change made meanwhile moves it again.
    const quint64 generation = m_host.logGeneration();
    // Both tests are needed: the generation shows a changed log, the key check a call that the
    // last pass did not gather.
    const bool cached = m_contactsGeneration == generation
                        && std::all_of(callsInLog.cbegin(), callsInLog.cend(),
                                       [this](const QString &call) { return m_contactsOfCall.contains(call); });
    if (!cached && !gatherContacts(callsInLog, generation))
        return;
    // The cache holds contacts of any age. The interval is applied here at each refresh, so
    // contacts age out and a new interval takes effect without reading the log again.
    const qint64 now = Clock::nowMSecsSinceEpoch();
    m_workedOfCall.clear();
    for (WatchedCall &watched : m_watchedCalls) {
        const auto found = m_contactsOfCall.constFind(watched.callSign);
        // The cache may still hold a call that callInLog now denies; its contacts were cleared
        // above and must stay so.
        if (found == m_contactsOfCall.cend() || !callsInLog.contains(watched.callSign))
            continue;
        watched.qsos.clear();
        QSet<QString> &worked = m_workedOfCall[watched.callSign];
        for (const CachedContact &contact : *found) {
            if (!withinTimeSpan(contact.startMSecs, now))
                continue;
            watched.qsos.append(contact.qso);
            // A contact without a band is listed but marks nothing as worked.
            if (!contact.bandAndModeClass.isEmpty())
                worked.insert(contact.bandAndModeClass);
        }
        // A country once set is kept; if it is still empty, refreshSpots can fill it from a spot.
        if (watched.dxcc_name.isEmpty() && !watched.qsos.isEmpty())
            watched.dxcc_name = watched.qsos.first()->dxcc_country();
        std::stable_sort(watched.qsos.begin(), watched.qsos.end(), [](const QSORecord &a, const QSORecord &b) {
            return a->rx_frequency() < b->rx_frequency();
        });
    }
}

// False while another thread holds the log: the contacts stay as they
// were until the next refresh, as for a busy log.
bool WatchedCallTracker::gatherContacts(const QStringList &calls, quint64 generation)
{
    bool logLockHeld = false;
    const std::optional<QSOList> log = m_host.fullLogSnapShot(&logLockHeld);
    // Without this return, the missing snapshot of a locked log would be cached as a log without
    // contacts.
    if (logLockHeld)
        return false;
    QHash<QString, QList<CachedContact>> contactsOfCall;
    // The empty entry makes a call count as cached even if no contact matches it; otherwise each
    // refresh would pass over the whole log again.
    for (const QString &call : calls)
        contactsOfCall.insert(call, {});
    if (log) {
        for (const QSORecord &qso : *log) {
            if (!qso)
                continue;
            const auto found = contactsOfCall.find(qso->call());
            if (found == contactsOfCall.end())
                continue;
            const QDateTime start = qso->qso_start();
            const QString band = qso->band_rx();
            found->append(CachedContact{qso, start.isValid() ? std::optional<qint64>(start.toMSecsSinceEpoch()) : std::nullopt,
                                        band.isEmpty() ? QString() : bandAndModeClass(band, qso->mode())});
        }
    }
    m_contactsOfCall = std::move(contactsOfCall);
    m_contactsGeneration = generation;
    return true;
}

// The worked marks are written under the store's lock, taken without
// waiting; a miss leaves every row's spots as they were.
void WatchedCallTracker::refreshSpots(const SpotsArray &snapshot)
{
    QHash<QString, qsizetype> rowOfCall;
    for (qsizetype row = 0; row < m_watchedCalls.size(); ++row)
        if (!m_watchedCalls.at(row).callSign.isEmpty())
            rowOfCall.insert(m_watchedCalls.at(row).callSign, row);
    QList<QList<DXSpotPtr>> spotsOfRow(m_watchedCalls.size());
    const bool locked = m_host.spotStore().withSpotsArrayLock(std::chrono::milliseconds(0), [&] {
        for (const DXSpotPtr &spot : snapshot) {
            if (!spot)
                continue;
            const auto found = rowOfCall.constFind(spot->combinedCallsign);
            if (found == rowOfCall.cend())
                continue;
            WatchedCall &watched = m_watchedCalls[*found];
            // Done before the origin test, so a spot that is not listed can still supply the
            // country.
            if (watched.dxcc_name.isEmpty())
                watched.dxcc_name = spot->dxcc_country;
            if (!isClusterSpot(*spot))
                continue;
            // A spot without a band or mode can't be matched and stays unworked. Worked means
            // within the chosen interval: with "1 day", a band and mode last worked two days ago
            // is unworked again.
            spot->workedBandAndMode = false;
            if (!spot->band.isEmpty() && !spot->mode.isEmpty())
                spot->workedBandAndMode =
                    m_workedOfCall.value(watched.callSign).contains(bandAndModeClass(spot->band, spot->mode));
            spotsOfRow[*found].append(spot);
        }
    });
    if (!locked) {
        debugLog(QStringLiteral("refreshWatchedCalls:_dx_spots_array_lock busy, the spots stay until the next refresh"));
        return;
    }
    for (qsizetype row = 0; row < m_watchedCalls.size(); ++row) {
        QList<DXSpotPtr> &spots = spotsOfRow[row];
        // Newest first, which lets trackTableDoubleClickAction take the first unworked spot it
        // meets as the newest.
        std::stable_sort(spots.begin(), spots.end(),
                         [](const DXSpotPtr &a, const DXSpotPtr &b) { return a->timestamp > b->timestamp; });
        // Assigned even when empty, so spots gone from the snapshot leave the row.
        m_watchedCalls[row].spots = std::move(spots);
    }
}

void WatchedCallTracker::spotStored(const DXSpotPtr &spot)
{
    // Comes first because callAlarm reads the worked mark that the refresh sets on the spot. A
    // null spot still refreshes the rows but raises no alarm.
    refreshWatchedCalls();
    if (spot && m_settings.watchedAlarm.value() && isClusterSpot(*spot) && m_host.spotQualifiesForTable(*spot)
        && callAlarm(*spot))
        m_host.dxpeditionAlarm(spot);
}

void WatchedCallTracker::trackTableDoubleClickAction(int row)
{
    if (row < 0 || row >= m_watchedCalls.size())
        return;
    // The copy keeps the list and the iterator below valid even if the rows change during the host
    // calls.
    const QList<DXSpotPtr> spots = m_watchedCalls.at(row).spots;
    const auto unworked =
        std::find_if(spots.cbegin(), spots.cend(), [](const DXSpotPtr &spot) { return spot && !spot->workedBandAndMode; });
    if (unworked == spots.cend())
        return;
    const DXSpotPtr spot = *unworked;
    m_host.requestLookup(spot);
    if (spot->origin == DXSpotObject::OriginWSJTX) {
        // A reply goes out just when the comment starts with CQ, QRZ or DE in capitals; otherwise
        // the lookup is all that happens.
        const QString comment = spot->comments;
        if (comment.startsWith(QLatin1String("CQ")) || comment.startsWith(QLatin1String("QRZ"))
            || comment.startsWith(QLatin1String("DE")))
            m_host.wsjtxReply(spot);
    } else if (spot->megahertz != 0.0) {
        // A spot at 0.0 MHz gives no frequency to tune to and gets the lookup alone.
        m_host.queueTuneWithSpot(spot);
        m_host.setMainStatusText(QStringLiteral("DXpedition Tracker has tuned to %1").arg(spot->combinedCallsign));
    }
}
