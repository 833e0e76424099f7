/*
 * Reduces the laid-out labels, or the current spot alone, to a bit map of lamps. For the labels a
 * first pass lights bands and a second puts out those with an unworked drawn label, so the passes
 * must run in this order.
 */
#include "spots/views/BandMapLamps.h"

#include "records/DXSpotObject.h"

quint32 BandMapLamps::byBandSpots(const QList<BandMapLabel> &labels)
{
    quint32 map = 0;
    for (const BandMapLabel &label : labels) {
        if (!label.spot || !label.visible || !label.spot->fromSpotSource())
            continue;
        const int band = BandMapBands::indexOfNameIgnoringCase(label.spot->band);
        if (band >= 0)
            map |= 1u << BandMapBands::all()[band].lampBit;
    }
    for (const BandMapLabel &label : labels) {
        if (!label.drawn)
            continue;
        // The layout marks a label drawn only after finding its band number, so no test for -1
        // stands here.
        const int band = BandMapBands::indexOfNumber(int(label.spot->band_numeric));
        const quint32 bit = 1u << BandMapBands::all()[band].lampBit;
        if (!(label.spot->bandWorkedMap & bit))
            map &= ~bit;
    }
    return map;
}

bool BandMapLamps::showsCall(const DXSpotObject *currentSpot)
{
    return currentSpot && currentSpot->origin >= DXSpotObject::OriginTelnet
           && currentSpot->origin <= DXSpotObject::OriginLookup;
}

quint32 BandMapLamps::byCall(const DXSpotObject *currentSpot)
{
    return showsCall(currentSpot) ? currentSpot->bandWorkedMap : 0;
}
