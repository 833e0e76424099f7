#include "spots/views/BandMapLabelLayout.h"

#include "records/DXSpotObject.h"

#include <algorithm>
#include <deque>
#include <limits>

namespace {

// Which of two labels is newer: the later time stamp, on equal times the one
// later in the snapshot. A label with a newer one within the clearance hides.
struct LabelAge
{
    qint64 msecs;
    int index;
    bool operator<(const LabelAge &other) const
    {
        return msecs != other.msecs ? msecs < other.msecs : index < other.index;
    }
};

qint64 stampOf(const DXSpotObject &spot)
{
    return spot.timestamp.isValid() ? spot.timestamp.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

} // namespace

bool BandMapLabelLayout::isCandidate(const DXSpotObject &spot, bool showSkimmers)
{
    return spot.fromSpotSource() && (!spot.dxde_skimmer || showSkimmers);
}

QList<BandMapLabel> BandMapLabelLayout::layOut(const SpotsArray &snapshot, const BandMapColumns &columns,
                                               bool showSkimmers, double clearance)
{
    QList<BandMapLabel> labels;
    labels.reserve(snapshot.size());
    std::array<QList<int>, BandMapBands::count> candidatesOfBand;
    for (const std::shared_ptr<DXSpotObject> &spot : snapshot) {
        BandMapLabel label{spot, QPointF(-40, -40)};
        const int band = spot ? BandMapBands::indexOfNumber(int(spot->band_numeric)) : -1;
        if (band >= 0) {
            const BandMapColumn &column = columns[band];
            label.anchor = QPointF(column.frame.x() + 24, column.heightOf(spot->megahertz));
            if (isCandidate(*spot, showSkimmers))
                candidatesOfBand[band].append(int(labels.size()));
        }
        labels.append(label);
    }
    for (int band = 0; band < BandMapBands::count; ++band) {
        hideCrowdedLabels(labels, candidatesOfBand[band], clearance);
        for (const int index : std::as_const(candidatesOfBand[band]))
            labels[index].drawn = labels[index].visible && columns[band].shown;
    }
    return labels;
}

// Sorted by height, the labels within the clearance of one label form a
// window that only moves up; a queue of falling age gives its newest label.
void BandMapLabelLayout::hideCrowdedLabels(QList<BandMapLabel> &labels, const QList<int> &candidates,
                                           double clearance)
{
    if (!(clearance > 0.0))
        return;
    QList<int> byHeight = candidates;
    std::stable_sort(byHeight.begin(), byHeight.end(),
                     [&labels](int a, int b) { return labels[a].anchor.y() < labels[b].anchor.y(); });
    auto ageAt = [&](int position) {
        const int index = byHeight[position];
        return LabelAge{stampOf(*labels[index].spot), index};
    };
    std::deque<int> newestFirst; // positions in byHeight, ages falling
    qsizetype lower = 0;
    qsizetype upper = 0;
    for (qsizetype at = 0; at < byHeight.size(); ++at) {
        const double height = labels[byHeight[at]].anchor.y();
        while (upper < byHeight.size() && labels[byHeight[upper]].anchor.y() - height < clearance) {
            while (!newestFirst.empty() && ageAt(newestFirst.back()) < ageAt(int(upper)))
                newestFirst.pop_back();
            newestFirst.push_back(int(upper));
            ++upper;
        }
        while (height - labels[byHeight[lower]].anchor.y() >= clearance)
            ++lower;
        while (newestFirst.front() < lower)
            newestFirst.pop_front();
        if (newestFirst.front() != at)
            labels[byHeight[at]].visible = false;
    }
}
