/*
 * Works out how far a spot's station, entity, grid, and state or province are already worked and
 * confirmed in the log, and writes the answers into the spot. A pass takes a snapshot of the log,
 * asks the index sets which questions can have a match, and walks the records only if at least one
 * can. The matches then raise the spot's status values and band maps. One pass runs at a time,
 * guarded by an atomic mark in m_open.
 */
#include "core/GridSquare.h"
#include "log/store/QSODataSource.h"

#include "core/Bands.h"
#include "core/ModeAndBandTables.h"
#include "log/store/LogStatusRules.h"
#include "records/SpotWorkedStatus.h"
#include "platform/DebugLog.h"

using LogStatusRules::raise;

namespace {

constexpr double logReadySeconds = 5.0;
// Room reserved in each list to save regrowth, not a limit on the matches.
constexpr qsizetype matchListRoom = 1000;

// Clears the running mark on every way out of the pass that set it.
class PassMark
{
public:
    // Does not set the mark: it must already have been won by the exchange in the caller.
    explicit PassMark(std::atomic_bool &mark) : m_mark(mark) {}
    ~PassMark() { m_mark = false; }
    // A copy would clear the mark when destroyed, while the pass is still running.
    PassMark(const PassMark &) = delete;
    PassMark &operator=(const PassMark &) = delete;

private:
    std::atomic_bool &m_mark;
};

// Texts are put in upper case once here instead of for each logged record. An empty grid, state or
// province key, or entity 0, means that question is not asked.
struct SpotKeys
{
    int entity = 0;
    QString call;
    QString grid4;
    QString stateKey;
    QString provinceKey;
    QString modeUpper;
};

SpotKeys keysOf(const SpotWorkedStatus &spot)
{
    SpotKeys keys;
    keys.entity = spot.dxcc_id;
    keys.call = spot.combinedCallsign.toUpper();
    // A grid of JN58td gives the key JN58; one shorter than four characters gives none.
    if (spot.grid.size() >= 4)
        keys.grid4 = spot.grid.left(4).toUpper();
    if (!spot.state.isEmpty() && LogIndexSets::isStateEntity(keys.entity))
        keys.stateKey = spot.state.toUpper();
    if (!spot.state.isEmpty() && LogIndexSets::isProvinceEntity(keys.entity))
        keys.provinceKey = spot.state.toUpper();
    keys.modeUpper = spot.mode.toUpper();
    return keys;
}

// An empty qsl_via becomes "LoTW", and "Direct" becomes "LoTW, Direct". A second call changes
// nothing, as the text then contains LoTW.
void addLoTWHint(SpotWorkedStatus &spot)
{
    if (!spot.lotw)
        return;
    if (spot.qsl_via.isEmpty())
        spot.qsl_via = QStringLiteral("LoTW");
    else if (!spot.qsl_via.contains(QLatin1String("LoTW")))
        spot.qsl_via = QStringLiteral("LoTW, %1").arg(spot.qsl_via);
}

// Which questions the index sets allow a yes to.
struct InLog
{
    bool call = false;
    bool grid = false;
    bool state = false;
    bool province = false;
    bool entity = false;

    bool any() const { return call || grid || state || province || entity; }
};

// One logged record can land in several of these lists, each of which keeps the log's order.
struct Matches
{
    QSOList call;
    QSOList entity;
    QSOList grid;
    QSOList state;
    QSOList province;
};

// Answers all the questions in one walk of the log. Each flag is tested before its comparison, so
// a question the sets have ruled out costs no string work.
Matches collectMatches(const QSOList &log, const SpotKeys &keys, const InLog &inLog)
{
    Matches matches;
    for (QSOList *list : {&matches.call, &matches.entity, &matches.grid, &matches.state, &matches.province})
        list->reserve(matchListRoom);
    for (const QSORecord &logged : log) {
        if (inLog.call && keys.call.compare(logged->call(), Qt::CaseInsensitive) == 0)
            matches.call.append(logged);
        if (inLog.entity && logged->dxcc_id() == keys.entity)
            matches.entity.append(logged);
        if (inLog.grid) {
            const QString grid = logged->grid().toUpper();
            if (grid.size() >= 4 && GridSquare::sameGrid4Chars(grid, keys.grid4))
                matches.grid.append(logged);
        }
        if (inLog.state || inLog.province) {
            const QString state = logged->state().toUpper();
            if (!state.isEmpty()) {
                // The logged entity must be of the right kind too, so the same letters used as a
                // state elsewhere do not match.
                if (inLog.state && LogIndexSets::isStateEntity(logged->dxcc_id()) && state == keys.stateKey)
                    matches.state.append(logged);
                if (inLog.province && LogIndexSets::isProvinceEntity(logged->dxcc_id()) && state == keys.provinceKey)
                    matches.province.append(logged);
            }
        }
    }
    return matches;
}

// Raises the status with each contact in turn, up to the first confirmed one.
void raiseUntilConfirmed(quint32 &status, const QSOList &matches)
{
    // For contacts that are unconfirmed, confirmed and unconfirmed, raise is called twice and the
    // third is not looked at.
    for (const QSORecord &logged : matches) {
        const bool confirmed = logged->qslReceivedStatus();
        raise(status, confirmed);
        if (confirmed)
            return;
    }
}

} // namespace

// A call that comes while another pass runs returns at once and leaves its spot untouched. Every
// early return leaves processedSync as it was.
void QSODataSource::processSpotBandMapsAndStatusBlock(SpotWorkedStatus *spot)
{
    // One atomic exchange both tests and takes the mark: of two passes that
    // start together exactly one runs.
    if (!spot || m_open.processingSpotBandMapsAndStatus.exchange(true))
        return;
    // Built only after the exchange is won; any earlier, a pass that lost would clear the winner's
    // mark on its way out.
    const PassMark mark(m_open.processingSpotBandMapsAndStatus);

    if (!waitForLogReadyTimeout(logReadySeconds) || getFullLogArrayCount() == 0)
        return;
    const std::optional<QSOList> log = getFullLogSnapShot();
    if (!log || log->isEmpty())
        return;

    addLoTWHint(*spot);
    const SpotKeys keys = keysOf(*spot);

    InLog inLog;
    {
        // Held only for the lookups in the sets; the long walk below works on the snapshot without
        // this lock.
        NamedLockGuard setsLock(m_logSetsLock, "processSpotBandMapsAndStatusBlock", lockDeadline());
        if (!setsLock) {
            debugLog(QStringLiteral("processSpotBandMapsAndStatusBlock:timed out waiting for log_sets_lock"));
            return;
        }
        readIndexSets([&](const LogIndexSets &sets) {
            inLog.call = sets.callsInLogSet.contains(keys.call);
            inLog.grid = !keys.grid4.isEmpty() && sets.gridsInLogSet.contains(keys.grid4);
            inLog.state = !keys.stateKey.isEmpty() && sets.statesInLogSet.contains(keys.stateKey);
            inLog.province = !keys.provinceKey.isEmpty() && sets.provincesInLogSet.contains(keys.provinceKey);
            inLog.entity = keys.entity != 0 && sets.dxccsInLogSet.contains(keys.entity);
        });
    }

    // Cleared only once the lookups have succeeded, so a lock time-out leaves the earlier status
    // standing.
    spot->clearWorkedStatus();
    LogStatusHost &host = LogStatusRules::orDefault(m_open.statusHost);
    if (inLog.any()) {
        const Matches matches = collectMatches(*log, keys, inLog);
        for (const QSORecord &logged : matches.call) {
            const QString firstName = logged->first_name();
            if (!firstName.isEmpty() && !host.alternateKeyHeld()) {
                spot->log_first_name_override = true;
                // Each match with a name overwrites the one before, so the last in log order wins,
                // whereas worked below keeps the first valid start.
                spot->first_name = firstName;
            }
            if (!spot->worked.isValid())
                spot->worked = logged->qso_start();
            const bool confirmed = logged->qslReceivedStatus();
            const quint32 bit = Bands::bitForBandName(logged->band_rx());
            // Contacts on 20m unconfirmed and 40m confirmed put both bands in the worked map but
            // only 40m in the confirmed one. This needs the full list, so the loop does not stop
            // at a confirmed contact.
            spot->bandWorkedMap |= bit;
            if (confirmed)
                spot->bandConfirmedMap |= bit;
            raise(spot->callStatus, confirmed);
        }
        const bool fuzzy = useFuzzyModes();
        for (const QSORecord &logged : matches.entity) {
            const bool confirmed = logged->qslReceivedStatus();
            const quint32 bit = Bands::bitForBandName(logged->band_rx());
            spot->dxccWorkedMap |= bit;
            if (confirmed)
                spot->dxccConfirmedMap |= bit;
            raise(spot->dxccStatus, confirmed);
            const QString loggedMode = logged->mode().toUpper();
            // Fuzzy matching compares mode types; otherwise the names must be equal apart from
            // case, and a spot without a mode matches none.
            const bool sameMode = fuzzy ? spot->mode_type == quint32(mappedModeType(loggedMode))
                                        : !keys.modeUpper.isEmpty() && keys.modeUpper == loggedMode;
            if (sameMode)
                raise(spot->dxccModeStatus, confirmed);
            // A band number of 0 on the spot never counts as the same band.
            if (spot->band_numeric != 0 && spot->band_numeric == quint32(bandToInteger(logged->band_rx())))
                raise(spot->dxccBandStatus, confirmed);
        }
        raiseUntilConfirmed(spot->gridStatus, matches.grid);
        raiseUntilConfirmed(spot->stateStatus, matches.state);
        // Provinces share the status field of the states.
        raiseUntilConfirmed(spot->stateStatus, matches.province);
    }
    // Asked even when the log has no match at all.
    spot->continentStatus = host.fastContinentStatus(*spot);
    spot->processedSync = true;
}

// Waits for the pass to end, so the spot needs to live only as long as this call.
void QSODataSource::processSpotBandMapsAndStatusOnQueue(SpotWorkedStatus *spot)
{
    m_queues.processSpot->sync([this, spot] { processSpotBandMapsAndStatusBlock(spot); });
}
