#pragma once

#include "records/QSOList.h"

#include <memory>
#include <mutex>

// Makes the frozen copies of the shown list that the store publishes.
//
// A job that adds many contacts publishes the list again every few hundred
// milliseconds. A whole fresh copy each time maps new memory and counts a
// reference up on every contact of a big log, and letting the copy it
// replaces go counts them all down again. So the copy a job's publish
// replaced is kept as a spare, and the next publish refills it in place once
// no reader holds it any more: it assigns only the contacts that differ
// (none, for a list that only grew) and appends the tail.
//
// A spare that a reader still holds, whose list a reader shares, or that is
// far longer than the list is never refilled: a fresh copy is made instead.
// Every copy uses the spare up, so only a job's additions leave one behind
// (for the next job of a long import too); any other publish, such as the
// one after a delete or a close, overwrites or lets go of the contacts it
// held, and none stays pinned by it.
class ShownSnapshotCopier
{
public:
    using Copy = std::shared_ptr<QSOList>;

    // A copy of the list that no one else holds: the spare refilled when it
    // may be, else a fresh one. The spare is used up either way. Call it
    // under the list's lock.
    Copy copyOf(const QSOList &list);
    // Keeps a copy the publish just replaced (readers may still hold it) for
    // the next copy, in place of the spare kept so far.
    void keepAsSpare(Copy replaced);

private:
    // Whether the spare may be refilled with a list of `size` contacts.
    static bool mayRefill(const Copy &spare, qsizetype size);
    static Copy freshCopy(const QSOList &list);
    static void refill(QSOList &copy, const QSOList &list);
    Copy takeSpare();

    std::mutex m_mutex; // only to take or put the spare
    Copy m_spare;
};
