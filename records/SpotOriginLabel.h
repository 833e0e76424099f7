#pragma once

#include <QString>

// The word a spot's origin is shown under where one line names the spot
// ("DXSpot:", "Lookup:", ...): the map's status line and the copied spot.
QString spotOriginLabel(int origin);
