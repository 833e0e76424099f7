/*
 * Moves each set of services into the data source that uses it.
 */
#include "rig/extras/RigExtrasController.h"

RigExtrasController::RigExtrasController(MemoriesDataSource::Services memories, ScanListDataSource::Services scanList)
    : m_memories(std::move(memories)), m_scanList(std::move(scanList))
{
}
