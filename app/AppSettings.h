/*
 * Holds the program's settings as plain value members, so one object owns every area and each
 * lives exactly as long as AppSettings does. Because they are values and not pointers, each area's
 * header must be included in full here, and a new area needs both its include and its member.
 */
#pragma once

#include "clock/ClockSettings.h"
#include "app/GeneralSettings.h"
#include "log/window/LogSettings.h"
#include "log/window/LogWindowSettings.h"
#include "station/StationSettings.h"
#include "app/UpdateSettings.h"
#include "app/ViewSettings.h"
#include "log/exchange/AdifSettings.h"
#include "reference/ReferenceSettings.h"
#include "spots/cluster/ClusterSettings.h"
#include "spots/intake/SpotSettings.h"
#include "spots/views/SpotFilterSettings.h"
#include "spots/views/SpotTableSettings.h"
#include "integration/wsjtx/WsjtSettings.h"
#include "integration/listeners/DXLabSettings.h"

// The delegate's settings, one object per area. Logic reads and writes these;
// the preferences window binds its controls to them.
struct AppSettings
{
    AdifSettings adif;
    GeneralSettings general;
    LogSettings log;
    ReferenceSettings reference;
    StationSettings station;
    // AppSpotStore passes this to its SpotStore and reads the radio feed switches from it at each
    // use.
    SpotSettings spots;
    SpotFilterSettings spotFilters;
    SpotTableSettings spotTable;
    ClusterSettings cluster;
    ViewSettings views;
    ClockSettings clock;
    UpdateSettings updates;
    LogWindowSettings logWindow;
    WsjtSettings wsjt;
    DXLabSettings dxlab;
};
