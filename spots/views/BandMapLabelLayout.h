#pragma once

#include "spots/views/BandMapBands.h"
#include "spots/views/BandMapColumn.h"
#include "spots/intake/SpotStoreControl.h"

#include <QPointF>
#include <array>
#include <memory>

// One spot's label on the band map. The band map keeps these in its own
// table rather than in the stored spots, whose fields belong to the store.
struct BandMapLabel
{
    std::shared_ptr<DXSpotObject> spot;
    QPointF anchor;        // lower left corner of the call text
    bool visible = true;   // not crowded out by a newer label of its band
    bool drawn = false;    // visible, shown by the filters and on a shown band
};

using BandMapColumns = std::array<BandMapColumn, BandMapBands::count>;

// Lays the labels of a snapshot out: each anchored beside its band's column
// at its frequency, and the older of two labels of one band that lie closer
// than the clearance hidden (on equal times the one earlier in the snapshot).
// A hidden label still hides others. Runs in n log n: per band the candidates
// are swept in order of height with the newest label of the window at hand.
class BandMapLabelLayout
{
public:
    // A spot that takes part in the clearance: cluster, outside or decoded,
    // and not a skimmer spot unless those are shown.
    static bool isCandidate(const DXSpotObject &spot, bool showSkimmers);

    static QList<BandMapLabel> layOut(const SpotsArray &snapshot, const BandMapColumns &columns, bool showSkimmers,
                                      double clearance);

private:
    static void hideCrowdedLabels(QList<BandMapLabel> &labels, const QList<int> &candidates, double clearance);
};
