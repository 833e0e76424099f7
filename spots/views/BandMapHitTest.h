#pragma once

#include "spots/views/BandMapLabelLayout.h"

#include <QPointF>
#include <QString>

// Which label the pointer is at, and what the band map says of its spot.
class BandMapHitTest
{
public:
    // The drawn label whose anchor lies nearest the point and strictly less
    // than 40 points from it; on equal distances the earlier one. -1 for none.
    static int findHitSpot(const QList<BandMapLabel> &labels, QPointF point);
    // "Call: " and the call, the entity, the spotter, band, frequency and time.
    static QString displaySpotText(const DXSpotObject &spot);
};
