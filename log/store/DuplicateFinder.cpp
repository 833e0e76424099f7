/*
 * Compares each record of a time-sorted list with those following it until the time differs, the
 * window is used up or the list ends. Rows of later copies gather in a set and are sorted for the
 * answer.
 */
#include "log/store/DuplicateFinder.h"

#include "records/QSOObject.h"

#include <QSet>
#include <algorithm>

QList<qsizetype> DuplicateFinder::duplicateRows(qsizetype count, const RecordAt &recordAt,
                                                const StopRequested &stopRequested)
{
    // With rows 4, 5 and 6 equal, row 4 reports 5 and 6, and row 5 reports 6 again; the set keeps
    // 6 once.
    QSet<qsizetype> rows;
    for (qsizetype row = 0; row < count; ++row) {
        const bool stopAfterThis = stopRequested && stopRequested();
        // This reference stays in use while recordAt is called for later rows, so those calls must
        // not invalidate it.
        const QSOObject &record = recordAt(row);
        for (qsizetype offset = 1; offset <= scanWindow && row + offset < count; ++offset) {
            const QSOObject &later = recordAt(row + offset);
            if (!record.sameTime(later))
                break;
            if (record.isEqualToQSO(later))
                rows.insert(row + offset);
        }
        if (stopAfterThis)
            break;
    }
    QList<qsizetype> sorted(rows.cbegin(), rows.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}
