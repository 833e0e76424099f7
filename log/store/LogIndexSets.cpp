#include "log/store/LogIndexSets.h"

#include "log/store/LogIndexSetsBuilder.h"

#include "core/CallSign.h"
#include "platform/DebugLog.h"

namespace {

constexpr qint64 kOneDayMSecs = 86400LL * 1000LL;

// Within the last day, never ahead of now: a contact dated in the future
// (a clock set wrong at the time, an imported schedule) was not worked today.
bool workedWithinADay(const QDateTime &done, qint64 nowMSecs)
{
    if (!done.isValid())
        return false;
    const qint64 age = nowMSecs - done.toMSecsSinceEpoch();
    return age >= 0 && age < kOneDayMSecs;
}

// The key the set holds equal to `key`, entered as a copy of its own when
// the set has none. A set compares every look-up with the text it keeps: a
// key shared with the contact it came from lies wherever that contact's
// texts were read, and on a big log each compare missed the cache.
const QString &keptKey(QSet<QString> &set, const QString &key)
{
    auto kept = set.constFind(key);
    if (kept == set.cend())
        kept = set.insert(QString(key.constData(), key.size()));
    return *kept;
}

void countBaseCall(QHash<QString, int> &counts, const QString &base)
{
    auto counted = counts.find(base);
    if (counted == counts.end())
        counts.insert(QString(base.constData(), base.size()), 1);
    else
        ++*counted;
}

} // namespace

bool LogIndexSets::indexSetQSO(const QSOObject &qso, qint64 nowMSecs)
{
    // Already upper-case texts (nearly every stored call, grid and state)
    // come back from toUpper() as shared copies, so most contacts add no
    // new string to the sets.
    const QString call = qso.call().toUpper();
    if (call.isEmpty()) {
        debugLog(QStringLiteral("indexSetQSO:error call:[%1]").arg(qso.call()));
        return false;
    }
    if (workedWithinADay(qso.qso_done(), nowMSecs))
        workedTodayArray.append(makeQSORecord(qso.copy()));

    const bool confirmed = qso.qslReceivedStatus();
    const QString &keptCall = keptKey(callsInLogSet, call);
    countBaseCall(baseCallSignCount, CallSign::getBaseCall(call));
    if (confirmed && !confirmedCallsInLogSet.contains(keptCall))
        confirmedCallsInLogSet.insert(keptCall);

    const QString grid = qso.grid();
    if (grid.size() >= 4 && grid.size() <= 6)
        gridsInLogSet.insert(grid.left(4).toUpper());

    const QString state = qso.state();
    const int dxccId = qso.dxcc_id();
    if (!state.isEmpty()) {
        if (isStateEntity(dxccId)) {
            const QString key = state.toUpper();
            statesInLogSet.insert(key);
            if (confirmed)
                statesConfirmedInLogSet.insert(key);
        } else if (isProvinceEntity(dxccId)) {
            const QString key = state.toUpper();
            provincesInLogSet.insert(key);
            if (confirmed)
                provincesConfirmedInLogSet.insert(key);
        }
    }
    if (dxccId != 0) {
        dxccsInLogSet.insert(dxccId);
        if (confirmed)
            dxccsConfirmedInLogSet.insert(dxccId);
    }
    return true;
}

void LogIndexSets::emptyIndexSets()
{
    callsInLogSet.clear();
    confirmedCallsInLogSet.clear();
    baseCallSignCount.clear();
    gridsInLogSet.clear();
    statesInLogSet.clear();
    statesConfirmedInLogSet.clear();
    provincesInLogSet.clear();
    provincesConfirmedInLogSet.clear();
    dxccsInLogSet.clear();
    dxccsConfirmedInLogSet.clear();
    workedTodayArray.clear();
}

void LogIndexSets::detach()
{
    callsInLogSet.detach();
    confirmedCallsInLogSet.detach();
    baseCallSignCount.detach();
    gridsInLogSet.detach();
    statesInLogSet.detach();
    statesConfirmedInLogSet.detach();
    provincesInLogSet.detach();
    provincesConfirmedInLogSet.detach();
    dxccsInLogSet.detach();
    dxccsConfirmedInLogSet.detach();
    workedTodayArray.detach();
}

void LogIndexSets::reserve(qsizetype contacts)
{
    // Distinct calls and base calls grow with the log; the other sets stay
    // small (a few hundred entities, states, grids) whatever its size.
    callsInLogSet.reserve(contacts);
    baseCallSignCount.reserve(contacts);
}

LogIndexSets LogIndexSets::build(const QSOList &log, qint64 nowMSecs)
{
    LogIndexSetsBuilder builder(log.size(), nowMSecs);
    for (const QSORecord &qso : log) {
        if (qso)
            builder.add(*qso);
        else
            debugLog(QStringLiteral("indexSetQSO:error call:[]"));
    }
    return builder.finish();
}

QString LogIndexSets::summaryLine() const
{
    return QStringLiteral("indexingSetsDone:unique calls: %1/%2, grids: %3, state names: %4, province names: %5, "
                          "dxccs: %6 qsos last 24 hours: %7")
        .arg(callsInLogSet.size())
        .arg(confirmedCallsInLogSet.size())
        .arg(gridsInLogSet.size())
        .arg(statesInLogSet.size())
        .arg(provincesInLogSet.size())
        .arg(dxccsInLogSet.size())
        .arg(workedTodayArray.size());
}
