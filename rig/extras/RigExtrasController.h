#pragma once

#include "rig/extras/MemoriesDataSource.h"
#include "rig/extras/RigExtrasControl.h"
#include "rig/extras/ScanListDataSource.h"

// The radio's memories and scan list, started by the delegate's start-up
// rows: the memory channel list first, then the scan list.
class RigExtrasController : public RigExtrasControl
{
public:
    RigExtrasController(MemoriesDataSource::Services memories, ScanListDataSource::Services scanList);

    void startMemoriesController() override { m_memories.startMemoriesController(); }
    void startScanListController() override { m_scanList.startScanListController(); }

    MemoriesDataSource &memories() { return m_memories; }
    ScanListDataSource &scanList() { return m_scanList; }

private:
    MemoriesDataSource m_memories;
    ScanListDataSource m_scanList;
};
