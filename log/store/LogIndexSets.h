#pragma once

#include "records/QSOList.h"

#include <QHash>
#include <QSet>
#include <QString>

// The worked/confirmed index of a log: hash sets that answer in constant time
// whether a call, grid square, state, province or DXCC entity is in the log,
// and whether it is confirmed. A value type of Qt containers; a copy handed
// to another thread must be detached first, since Qt's sharing does not
// order one thread's reads before another's change in place.
class LogIndexSets
{
public:
    QSet<QString> callsInLogSet;
    QSet<QString> confirmedCallsInLogSet;
    QHash<QString, int> baseCallSignCount;
    QSet<QString> gridsInLogSet;
    QSet<QString> statesInLogSet;
    QSet<QString> statesConfirmedInLogSet;
    QSet<QString> provincesInLogSet;
    QSet<QString> provincesConfirmedInLogSet;
    QSet<int> dxccsInLogSet;
    QSet<int> dxccsConfirmedInLogSet;
    // Deep copies of the contacts made less than 24 hours before they were
    // indexed; not aged until the sets are emptied.
    QSOList workedTodayArray;

    // Entities whose "state" field names a US state, and the one whose names
    // a Canadian province.
    static bool isStateEntity(int dxccId) { return dxccId == 6 || dxccId == 110 || dxccId == 291; }
    static bool isProvinceEntity(int dxccId) { return dxccId == 1; }

    // Adds one contact to every index; nowMSecs is the moment the 24-hour
    // test is made against. False (logged) for a contact without a call.
    bool indexSetQSO(const QSOObject &qso, qint64 nowMSecs);
    void emptyIndexSets();
    // Room for a log of this many contacts, so a load or rebuild does not
    // rehash its way up.
    void reserve(qsizetype contacts);

    // Gives every set a buffer of its own, shared with no other copy.
    void detach();

    // The sets of a whole log in one pass, every contact indexed.
    static LogIndexSets build(const QSOList &log, qint64 nowMSecs);

    // "indexingSetsDone:unique calls: ..." with the sizes of the sets.
    QString summaryLine() const;
};
