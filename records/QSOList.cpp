/*
 * Moves a contact into a shared record allocated from the caller's arena.
 */
#include "records/QSOList.h"

#include "platform/RecordArena.h"

QSORecord makeQSORecord(QSOObject &&qso, RecordArena &arena)
{
    return std::allocate_shared<QSOObject>(RecordArena::Allocator<QSOObject>(arena), std::move(qso));
}
