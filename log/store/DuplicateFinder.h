#pragma once

#include <QList>
#include <QtGlobal>
#include <functional>

class QSOObject;

// Finds the later copies of contacts in a list sorted by start time. A record
// is compared with the records after it while they have the same time, but
// never more than scanWindow rows on; the first of each group of equal
// records is kept, every later one is reported.
class DuplicateFinder
{
public:
    static constexpr qsizetype scanWindow = 50;

    using RecordAt = std::function<const QSOObject &(qsizetype row)>;
    // Asked once per record before it is compared; true ends the walk after
    // that record.
    using StopRequested = std::function<bool()>;

    // The rows of the duplicates, in ascending order.
    static QList<qsizetype> duplicateRows(qsizetype count, const RecordAt &recordAt,
                                          const StopRequested &stopRequested = {});
};
