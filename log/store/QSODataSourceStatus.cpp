/*
 * Answers whether and how contacts were made before, on a scale where 0 is not worked, 1 is worked
 * and 2 is confirmed. The exact-call, entity and multi-field queries walk a snapshot of the whole
 * log, and the latter two fold matching contacts into a status through raise. The duplicate search
 * walks the live contact array under its lock instead, after a quick look into the index sets. The
 * state query reads the index sets alone and never walks the log. The snapshot queries give up
 * early while the database is closed or busy.
 */
#include "log/store/QSODataSource.h"

#include "core/Bands.h"
#include "core/ModeAndBandTables.h"
#include "log/store/LogStatusRules.h"
#include "records/SpotWorkedStatus.h"
#include "platform/DebugLog.h"

#include <cmath>

using LogStatusRules::raise;
using LogStatusRules::sameText;

namespace {

// Band text that stands for no band; knownBand turns it into an empty string so callers need a
// single test.
const QString unknownBand = QStringLiteral("???");

QString knownBand(const QString &band)
{
    return band == unknownBand ? QString() : band;
}

// What the multi-field query compares, taken from the candidate once.
struct Candidate
{
    QString call;
    QString band;
    QString mode; // the user's mapping of the upper-cased mode
    int modeType = 0;
    // 0 means no entity and keeps the dxcc, mode and band places from matching anything.
    int entity = 0;
    QString zone;
    QString state;
    QString iota;
    QString sota;
    QString pota;
    QString wwff;
    QString itu;
    // Empty when the grid has fewer than four characters, which switches the grid comparison off.
    QString grid4;
};

// The fields compared exactly (case matters), each with its place.
struct ExactField
{
    QString (QSOObject::*get)() const;
    QString Candidate::*value;
    quint32 *QSODataSource::ConfirmationPlaces::*place;
};

// The three pointers of a row must name the same field, since nothing checks that they agree. A
// further field needs a row here and a Candidate member that getQSOConfirmations fills; a member
// left empty matches nothing.
const ExactField exactFields[] = {
    {&QSOObject::cq_zone, &Candidate::zone, &QSODataSource::ConfirmationPlaces::cqzone},
    {&QSOObject::iota, &Candidate::iota, &QSODataSource::ConfirmationPlaces::iota},
    {&QSOObject::sota, &Candidate::sota, &QSODataSource::ConfirmationPlaces::sota},
    {&QSOObject::pota, &Candidate::pota, &QSODataSource::ConfirmationPlaces::pota},
    {&QSOObject::wwff, &Candidate::wwff, &QSODataSource::ConfirmationPlaces::wwff},
    {&QSOObject::itu, &Candidate::itu, &QSODataSource::ConfirmationPlaces::itu},
};

// "jn58td" gives "JN58", while "JN5" gives an empty string, so a short grid counts as missing and
// not as a partial match.
QString firstFourUpper(const QString &grid)
{
    return grid.size() >= 4 ? grid.left(4).toUpper() : QString();
}

} // namespace

// Returns the first match in snapshot order, which need not be the newest contact, and an empty
// record when there is none.
QSORecord QSODataSource::qsoInLogByExactCall(const SpotWorkedStatus *spot) const
{
    if (!spot) {
        debugLog(QStringLiteral("qsoInLogByExactCall: spot is nil"));
        return {};
    }
    if (!dataBaseOpen()) {
        debugLog(QStringLiteral("qsoInLogByExactCall: Log is Closed"));
        return {};
    }
    // An empty call is refused here, otherwise it could match a logged contact that has no call.
    if (dataBaseBusy() || spot->combinedCallsign.isEmpty())
        return {};
    const QSOList log = getFullLogSnapShot().value_or(QSOList());
    for (const QSORecord &qso : log) {
        if (sameText(qso->call(), spot->combinedCallsign))
            return qso;
    }
    return {};
}

// Finds the best status of one entity, narrowed by band, by mode or by both. With both checks on,
// bothAnd decides whether a single contact must meet them together or different contacts may meet
// one each. Entity 0, a closed or busy database and a missing snapshot all answer 0.
quint32 QSODataSource::getDxccStatus(int dxcc, bool checkBand, const QString &band, bool checkMode,
                                     const QString &mode, bool bothAnd) const
{
    if (dxcc == 0)
        return 0;
    if (!dataBaseOpen() || dataBaseBusy()) {
        debugLog(QStringLiteral("dxccStatus: Log is Busy or Closed"));
        return 0;
    }
    const std::optional<QSOList> log = getFullLogSnapShot();
    if (!log) {
        debugLog(QStringLiteral("dxccStatus: Log is Empty"));
        return 0;
    }
    const int modeType = mappedModeType(mode);
    quint32 result = 0;
    quint32 bandStatus = 0;
    quint32 modeStatus = 0;
    for (const QSORecord &qso : *log) {
        if (qso->dxcc_id() != dxcc)
            continue;
        const bool confirmed = qso->qslReceivedStatus();
        const bool bandMatches = checkBand && sameText(band, qso->band_rx());
        // Modes are compared by mapped type, so two different modes of the same type match.
        const bool modeMatches = checkMode && mappedModeType(qso->mode()) == modeType;
        if (!checkBand && !checkMode) {
            raise(result, confirmed);
        } else if (!checkBand) {
            if (modeMatches)
                raise(result, confirmed);
        } else if (!checkMode) {
            if (bandMatches)
                raise(result, confirmed);
        } else if (bothAnd) {
            if (bandMatches && modeMatches)
                raise(result, confirmed);
        } else {
            // Band and mode may be met by different contacts.
            if (bandMatches)
                raise(bandStatus, confirmed);
            if (modeMatches)
                raise(modeStatus, confirmed);
            // bandStatus and modeStatus carry over from contact to contact, and the result is the
            // weaker of the two. With the band confirmed (2) and the mode just worked (1) the
            // result is 1; a later confirmed contact in that mode makes both 2 and lifts the
            // result to 2. While either is still 0 the result stays 0.
            if (bandStatus == 2 && modeStatus == 2)
                result = 2;
            else if (bandStatus > 0 && modeStatus > 0 && result == 0)
                result = 1;
        }
        // Nothing ranks above confirmed, so the rest of the log cannot change the answer.
        if (result == 2)
            break;
    }
    return result;
}

// Answers many questions in one walk over the log. A null pointer in places switches its question
// off. The status places are not zeroed here, so the caller has to set them beforehand; what it
// put there stays when nothing matches.
void QSODataSource::getQSOConfirmations(const QSOObject *qso, bool checkBands, bool checkModes,
                                        const ConfirmationPlaces &places) const
{
    if (!qso) {
        debugLog(QStringLiteral("getQSOConfirmations:nil QSO"));
        return;
    }
    if (!dataBaseOpen()) {
        debugLog(QStringLiteral("getQSOConfirmations:Log is Closed"));
        return;
    }
    if (dataBaseBusy()) {
        debugLog(QStringLiteral("getQSOConfirmations:Log is Busy"));
        return;
    }
    // Done after the early returns, so a closed or busy log leaves the caller's earlier records
    // untouched.
    if (places.duplicateQSO)
        places.duplicateQSO->reset();
    if (places.workedQSO)
        places.workedQSO->reset();

    const LogStatusHost &host = LogStatusRules::orDefault(m_open.statusHost);
    Candidate q;
    q.call = qso->call();
    q.band = qso->band_rx();
    q.mode = host.mappedModeForString(qso->mode().toUpper());
    q.modeType = mappedModeType(q.mode);
    q.entity = qso->dxcc_id();
    q.zone = qso->cq_zone();
    q.state = qso->state();
    q.iota = qso->iota();
    q.sota = qso->sota();
    q.pota = qso->pota();
    q.wwff = qso->wwff();
    q.itu = qso->itu();
    q.grid4 = firstFourUpper(qso->grid());
    const bool fuzzy = useFuzzyModes();

    QSORecord duplicate;
    QSORecord workedConfirmed;
    const QSOList log = getFullLogSnapShot().value_or(QSOList());
    for (const QSORecord &logged : log) {
        const bool confirmed = logged->qslReceivedStatus();
        const QString loggedMode = logged->mode();
        const QString loggedModeUpper = loggedMode.toUpper();
        const int loggedModeType = mappedModeType(loggedModeUpper);
        // A check that is switched off lets every contact pass, so the conditions below need not
        // look at the flags again.
        const bool bandOk = !checkBands || sameText(q.band, logged->band_rx());
        const bool modeTypeOk = !checkModes || q.modeType == loggedModeType;
        const bool sameEntity = q.entity != 0 && q.entity == logged->dxcc_id();

        if (places.call && !q.call.isEmpty() && sameText(q.call, logged->call()) && bandOk) {
            // Fuzzy matching accepts any mode of the same type. Otherwise the mapped mode must
            // equal the upper-cased logged mode, and a candidate without a mode matches nothing
            // while modes are checked.
            const bool modeOk = fuzzy ? modeTypeOk
                                      : (!checkModes || (!q.mode.isEmpty() && q.mode == loggedModeUpper));
            if (modeOk) {
                raise(*places.call, confirmed);
                // The newest match wins, whatever the order of the log. The workedQSO record is
                // chosen in the same way, but from confirmed contacts alone.
                if (places.duplicateQSO && (!duplicate || logged->isNewerThan(*duplicate)))
                    duplicate = logged;
                if (confirmed && places.workedQSO && (!workedConfirmed || logged->isNewerThan(*workedConfirmed)))
                    workedConfirmed = logged;
            }
        }
        if (places.dxcc && sameEntity && bandOk && modeTypeOk)
            raise(*places.dxcc, confirmed);
        // Asks about the entity in this mode on any band, so neither check flag plays a part.
        if (places.mode && sameEntity) {
            const bool modeOk = fuzzy ? q.modeType == loggedModeType
                                      : (!q.mode.isEmpty() && !loggedMode.isEmpty() && q.mode == loggedMode);
            if (modeOk)
                raise(*places.mode, confirmed);
        }
        // The counterpart for the band: any mode counts, and both flags are again left out.
        if (places.band && sameEntity && sameText(q.band, logged->band_rx()))
            raise(*places.band, confirmed);
        if (bandOk && modeTypeOk) {
            for (const ExactField &field : exactFields) {
                // Yields the caller's own pointer for this field, which is null when the field was
                // not asked for.
                quint32 *place = places.*field.place;
                const QString &value = q.*field.value;
                // An empty value must not count as equal, or a candidate without a reference would
                // match all contacts that lack one too.
                if (place && !value.isEmpty() && value == ((*logged).*field.get)())
                    raise(*place, confirmed);
            }
            // The same state code can occur in more than one entity, so the entity has to agree as
            // well.
            if (places.state && !q.state.isEmpty() && q.entity == logged->dxcc_id()
                && q.state.compare(logged->state(), Qt::CaseInsensitive) == 0)
                raise(*places.state, confirmed);
            if (places.grid && !q.grid4.isEmpty() && firstFourUpper(logged->grid()) == q.grid4)
                raise(*places.grid, confirmed);
        }
        // Tested after each contact so that a shutdown need not wait for a long log. The statuses
        // and records then cover the part walked so far.
        if (host.shuttingDown())
            break;
    }
    if (places.duplicateQSO && duplicate)
        *places.duplicateQSO = duplicate;
    if (places.workedQSO && workedConfirmed)
        *places.workedQSO = workedConfirmed;
}

// Takes the first usable source in the order transmit band, transmit frequency, receive band,
// receive frequency. A contact made on split bands is therefore filed under the band it was sent
// on.
QString QSODataSource::getQSOBand(const QSOObject &qso)
{
    if (QString band = knownBand(qso.band_tx()); !band.isEmpty())
        return band;
    if (QString band = knownBand(frequencyToBand(qso.tx_frequency())); !band.isEmpty())
        return band;
    if (QString band = knownBand(qso.band_rx()); !band.isEmpty())
        return band;
    // The last resort is handed on as it comes, without the filter used for the other three.
    return frequencyToBand(qso.rx_frequency());
}

// Looks for a logged contact with the same call, band and mode type that started within
// matchRangeMinutes. The cheap refusals come first, then the index sets, then the array walk. The
// first match in array order is returned, not the one closest in time. A lock that cannot be had
// in time gives an empty record, just like no match.
QSORecord QSODataSource::findExactQSOInLog(const QSOObject *qso, bool verbose, double matchRangeMinutes) const
{
    if (!qso)
        return {};
    const QString call = qso->call().toUpper();
    if (call.isEmpty()) {
        debugLog(QStringLiteral("findExactQSOInLog:searchCall_UC missing"));
        return {};
    }
    const int modeType = mappedModeType(qso->mode());
    if (modeType == 0) {
        if (verbose)
            debugLog(QStringLiteral("findExactQSOInLog:[%1] mappedModeType is kModeTypeNone").arg(call));
        return {};
    }
    const QString band = getQSOBand(*qso);
    if (band.isEmpty()) {
        if (verbose)
            debugLog(QStringLiteral("findExactQSOInLog:[%1] band missing").arg(call));
        return {};
    }
    {
        // Held to the end of this block and released before the array lock is requested, so this
        // method never holds the two together.
        NamedLockGuard setsLock(m_logSetsLock, "findExactQSOInLog", lockDeadline());
        if (!setsLock) {
            debugLog(QStringLiteral("findExactQSOInLog:timed out waiting for log_sets_lock"));
            return {};
        }
        bool callUnknown = false;
        qsizetype callCount = 0;
        readIndexSets([&](const LogIndexSets &sets) {
            callCount = sets.callsInLogSet.size();
            // An empty set proves nothing about the log, so the search goes on in that case. The
            // lookup uses the upper-cased call and relies on the set holding calls in that form.
            callUnknown = callCount > 0 && !sets.callsInLogSet.contains(call);
        });
        if (callUnknown) {
            if (verbose)
                debugLog(QStringLiteral("findExactQSOInLog:[%1] call not in log set %2 count").arg(call).arg(callCount));
            return {};
        }
    }
    NamedLockGuard arrayLock(m_qsoArrayLock, "findExactQSOInLog", lockDeadline());
    if (!arrayLock) {
        debugLog(QStringLiteral("findExactQSOInLog:timed out waiting for _qso_array_lock"));
        return {};
    }
    const QDateTime start = qso->qso_start();
    // A range of 2 minutes becomes 120000 milliseconds, the unit of the difference taken below.
    const double windowMSecs = matchRangeMinutes * 60.0 * 1000.0;
    for (const QSORecord &logged : std::as_const(m_qsoArray)) {
        if (!sameText(logged->call(), call))
            continue;
        const QDateTime loggedStart = logged->qso_start();
        // A logged contact without a valid start time can never match.
        if (!loggedStart.isValid())
            continue;
        // A candidate without a start time differs by nothing.
        const double apartMSecs =
            start.isValid() ? std::fabs(double(start.toMSecsSinceEpoch() - loggedStart.toMSecsSinceEpoch())) : 0.0;
        // The limit itself is outside: with a range of 2 minutes, 119999 ms matches and 120000 ms
        // does not. A range of 0 therefore matches nothing, even when the candidate has no start
        // time. The negated form also turns away a range that is not a number.
        if (!(apartMSecs < windowMSecs))
            continue;
        if (!sameText(getQSOBand(*logged), band))
            continue;
        if (mappedModeType(LogStatusRules::normalisedMode(logged->mode())) != modeType)
            continue;
        return logged;
    }
    return {};
}

QString QSODataSource::callStatusToString(quint32 status)
{
    switch (status) {
    case 0:
        return QStringLiteral("Not Worked");
    case 1:
        return QStringLiteral("Worked");
    case 2:
        return QStringLiteral("Confirmed");
    default:
        return QStringLiteral("Unknown Status");
    }
}

// Picks the state or the province sets by the spot's entity; an entity with neither answers 0. The
// key is upper-cased, so the sets must hold upper-case codes.
quint32 QSODataSource::fastWorkedStatusForState(const SpotWorkedStatus *spot) const
{
    if (!spot || spot->state.isEmpty())
        return 0;
    const bool state = LogIndexSets::isStateEntity(spot->dxcc_id);
    if (!state && !LogIndexSets::isProvinceEntity(spot->dxcc_id))
        return 0;
    const QString key = spot->state.toUpper();
    quint32 status = 0;
    readIndexSets([&](const LogIndexSets &sets) {
        const QSet<QString> &worked = state ? sets.statesInLogSet : sets.provincesInLogSet;
        const QSet<QString> &confirmed = state ? sets.statesConfirmedInLogSet : sets.provincesConfirmedInLogSet;
        // Confirmed is asked first because it outranks worked: a code found in both sets gives 2.
        status = confirmed.contains(key) ? 2 : worked.contains(key) ? 1 : 0;
    });
    return status;
}
