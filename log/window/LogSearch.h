#pragma once

#include "log/window/LogSearchFilter.h"
#include "records/QSOList.h"

#include <QSet>
#include <QString>

class QSODataSource;

// The log search: tests every contact of a snapshot of the whole log against
// the criteria, sorts the matching ones by the log's order on a copy and
// hands them to the store as the shown list; with no filter set the whole
// log is shown again. It runs on the main thread and never waits for a
// list's lock: while another thread holds one the search says to try again.
// The store's busy mark is taken for the hand-over and only its own token is
// given back; a search while the log is closed, busy or empty does nothing.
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

    // "N of M QSOs (K call[s]) in <file>".
    static QString statusText(qsizetype count, qsizetype total, int calls, const QString &fileName);

private:
    static QSOList matchingContacts(const LogSearchFilter &filter, const QSOList &snapshot);

    QSODataSource &m_log;
    QSet<QString> m_filteredCalls;
};
