#pragma once

#include "log/store/SpotWorkedStatus.h"

// One DX spot as the cluster delivers it and the spot table, band map and
// alarms show it. The fields the log compares and fills in (call, entity,
// grid, state, mode and band keys; the worked/confirmed statuses and band
// maps) are those of SpotWorkedStatus, so the log store's status pass
// (QSODataSource::processSpotBandMapsAndStatusBlock) takes a spot as it is
// without the log store depending on this folder.
class DXSpotObject : public SpotWorkedStatus
{
public:
    DXSpotObject();
};
