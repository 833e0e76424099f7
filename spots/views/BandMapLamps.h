#pragma once

#include "spots/views/BandMapLabelLayout.h"

#include <QtGlobal>

// Which band lamps are lit, as a worked band map (bit n for band row n).
class BandMapLamps
{
public:
    // Lit: a band that has cluster, outside or decoded spots with visible
    // labels, every drawn one of which was worked on that band.
    static quint32 byBandSpots(const QList<BandMapLabel> &labels);
    // The bands the current spot's call was worked on, for a spot of the
    // cluster, the outside feeds, the decoder, the log or a look-up; else none.
    static quint32 byCall(const DXSpotObject *currentSpot);
    static bool showsCall(const DXSpotObject *currentSpot);
};
