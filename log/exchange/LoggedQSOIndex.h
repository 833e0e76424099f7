#pragma once

#include "log/exchange/CallNumberTable.h"
#include "records/QSOList.h"

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

// The logged contacts of a log snapshot filed by call, for jobs that look up
// many records against the whole log (duplicate review, confirmation files):
// each lookup reads only the entries of its own call, never the whole log.
//
// Answers what QSODataSource::findExactQSOInLog answers on the same log.
// Built once per job, or kept from one import to the next and added to
// (LoggedQSOIndexKeeper); while nobody adds, any thread may read it.
class LoggedQSOIndex
{
public:
    // Keeps the list (Qt's sharing: no contact is copied or counted): the
    // caller must not change it in place while the index lives.
    explicit LoggedQSOIndex(QSOList log);

    // Files one more contact, for a job that checks a file's records against
    // the log and against the records of the file it has taken already.
    // Not thread-safe: only the job that owns the index may add.
    void add(const QSORecord &qso);
    // Files many at once (in their order), as one add each would; they may
    // come in any order of time at no more cost. Keeps the list as the
    // constructor does.
    void add(QSOList contacts);

    // True when no contact is filed (none with a call and a start).
    bool isEmpty() const { return m_callNumbers.isEmpty(); }
    bool containsCall(const QString &call) const;
    // The first contact filed (in the order of the log it was built from,
    // then of the additions; a log re-sorted since keeps that order) with the record's call (any
    // case), a band equal to the record's (any case), the same mode class,
    // and a start less than matchRangeMinutes away. None when the record has
    // no call, no band or a mode of no class.
    QSORecord findExactQSO(const QSOObject &qso, double matchRangeMinutes) const;

private:
    // Kept small: a big log files a million of them, and a look-up reads a
    // few of its call's. The contact itself is read only for the answer.
    struct Entry
    {
        qint64 startMSecs = 0;
        qint32 filed = 0; // through m_filed's lists: the first filed twin is the answer
        qint32 kind = 0; // in m_kinds: its band and mode class
    };
    // A call's entries, in order of start (then of filing), so a look-up
    // reads only the entries near the record's start, not all of the call's.
    using CallEntries = std::vector<Entry>;

    const QString *file(const QSORecord &qso, qint32 filed, Entry &entry);
    CallEntries &entriesOf(const QString &call);
    void putInOrderOfStart();
    int kindOf(const QString &band, int modeType);
    static qint64 kindKey(int band, int modeType) { return (qint64(band) << 32) | quint32(modeType); }
    static const Entry *firstFiledMatch(CallEntries::const_iterator from, CallEntries::const_iterator to,
                                        std::optional<qint64> start, double windowMSecs, int kind);
    QSORecord contactOf(const Entry *entry) const;

    CallNumberTable m_callNumbers; // a call's number: its entries in m_byCall
    std::vector<CallEntries> m_byCall;
    // The contacts in the order filed, as the lists they came in (and one
    // list of the single additions after the last of them): a big log's
    // index then holds no count of each contact of its own.
    std::vector<QSOList> m_filed;
    std::vector<qint32> m_filedStarts; // the number of each list's first contact
    qint32 m_filedCount = 0;
    bool m_lastListOwn = false; // the last list is the index's own, for single additions
    QHash<QString, int> m_modeTypes; // the class of each mode text filed
    QHash<QString, int> m_bands; // each band filed (upper case), numbered
    QHash<qint64, int> m_kinds; // each band and mode class filed together, numbered
};
