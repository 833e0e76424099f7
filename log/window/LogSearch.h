#pragma once

#include "log/window/LogFieldIndex.h"
#include "log/window/LogSearchFilter.h"
#include "records/QSOList.h"

#include <QSet>
#include <QString>

#include <future>
#include <optional>
#include <vector>

class QSODataSource;

// The log search: tests every contact of a snapshot of the whole log against
// the criteria, sorts the matching ones by the log's order on a copy and
// hands them to the store as the shown list; with no filter set the whole
// log is shown again. It runs on the main thread and never waits for a
// list's lock: while another thread holds one the search says to try again.
// The store's busy mark is taken for the hand-over and only its own token is
// given back; a search while the log is closed, busy or empty does nothing.
// The log window asks for the index of calls and bands whenever the log
// changed, so it is mostly ready before the first letter is typed. A call or
// band search on a log that changed since the index was built tests every
// contact and meanwhile has a helper thread index its snapshot; the searches
// after it use that snapshot and index until the log changes again (the
// store's log generation moves), so the next letters typed cost no copy of
// the log and test only distinct calls and bands.
class LogSearch
{
public:
    struct Outcome
    {
        enum Kind {
            NotRun,   // the log is closed, busy or empty
            TryAgain, // a list's lock is held by another thread now
            Refused,  // the criteria cannot match (statusText says why); nothing changed
            Shown,    // the result (or the whole log) is the shown list now
        };
        Kind kind = NotRun;
        qsizetype count = 0;
        qsizetype total = 0;
        int calls = 0;
        QString statusText;
    };

    explicit LogSearch(QSODataSource &log);

    Outcome findCallInLog(const LogSearchCriteria &criteria);
    // The upper-case calls of the last search result.
    const QSet<QString> &filteredCallsInLogSet() const { return m_filteredCalls; }
    // Drops the kept snapshot and its call index (the log is closing).
    void forgetKeptSnapshot();
    // Waits for the call index being built, if any (for measurements).
    void finishCallIndex();
    // Starts indexing the calls of the log as it stands now on a helper
    // thread, unless the kept index is current, one is being built or a job
    // holds the log: the first call search after a change then goes by the
    // index too instead of testing every contact. Costs the main thread no
    // copy of the log and no wait on its locks. The helper reads the log:
    // destroying the search waits for it, so the search goes first.
    void prepareCallIndex();

    // "N of M QSOs (K call[s]) in <file>".
    static QString statusText(qsizetype count, qsizetype total, int calls, const QString &fileName);

private:
    // The contacts that pass among all of the snapshot's, or among those at
    // the positions (ascending) when given; then passedPositions, when given,
    // receives the positions of those that pass.
    static QSOList matchingContacts(const LogSearchFilter &filter, const QSOList &snapshot,
                                    const std::vector<qint32> *positions = nullptr,
                                    std::vector<qint32> *passedPositions = nullptr);
    // The whole log as of now: the kept one while the log has not changed.
    // Nothing when the log is empty or (lockHeld set) its lock is held now.
    // keepForIndex: the snapshot is kept and indexed for the next searches.
    std::optional<QSOList> fullLogSnapshot(bool keepForIndex, bool *lockHeld);

    QSODataSource &m_log;
    QSet<QString> m_filteredCalls;
    // The snapshot of the last call search, its generation and call index.
    struct KeptSnapshot
    {
        quint64 generation = 0;
        QSOList log;
        LogFieldIndex calls;
        LogFieldIndex bands;
    };
    static KeptSnapshot keep(quint64 generation, QSOList log);
    // The positions in the kept snapshot of the contacts whose call and band
    // (those the filter tests by text) pass: every contact that can match.
    std::vector<qint32> indexedCandidates(const LogSearchFilter &filter) const;
    std::optional<KeptSnapshot> m_kept;
    std::future<KeptSnapshot> m_building;
    void takeBuiltIndex(bool wait);
};
