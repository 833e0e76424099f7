#pragma once

#include "records/QSOObject.h"

#include <QList>
#include <memory>

// A contact as the in-memory log holds it. The log, the search result, the
// table and every snapshot share the one object: a field changed through any
// of them is changed in all, and a snapshot copies only the pointers.
using QSORecord = std::shared_ptr<QSOObject>;

// An ordered list of shared contacts. Copies are cheap (implicitly shared),
// so a snapshot is one copy made under the list's lock.
using QSOList = QList<QSORecord>;

inline QSORecord makeQSORecord(QSOObject &&qso)
{
    return std::make_shared<QSOObject>(std::move(qso));
}

class RecordArena;

// The same with the record and its counts a piece of the arena: for the
// many records of one long read.
QSORecord makeQSORecord(QSOObject &&qso, RecordArena &arena);
