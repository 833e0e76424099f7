/*
 * Makes one label for each entry of a snapshot, in the snapshot's order, and settles which are
 * drawn. A first pass anchors the labels and notes the candidates' indexes by band; a second
 * sweeps each band's candidates, hides the crowded ones and marks the rest drawn if the band is
 * shown. Both passes refer to a label by its index, so the list must keep its order in between.
 */
#include "spots/views/BandMapLabelLayout.h"

#include "records/DXSpotObject.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <vector>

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
    // A spot without a valid time counts as older than any dated one, so a dated label within
    // reach hides it.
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
        // A null spot or an unknown band keeps this place outside the view. Its label is still
        // appended, so that a label's index equals its place in the snapshot, which breaks ties of
        // age.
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
    // The sweep needs a clearance above zero: at zero a label would not enter its own window and
    // the queue could be empty at front().
    if (!(clearance > 0.0) || candidates.isEmpty())
        return;
    struct Entry
    {
        double height;
        LabelAge age;
    };
    std::vector<Entry> byHeight;
    byHeight.reserve(size_t(candidates.size()));
    for (const int index : candidates)
        byHeight.push_back({labels.at(index).anchor.y(), {stampOf(*labels.at(index).spot), index}});
    std::stable_sort(byHeight.begin(), byHeight.end(),
                     [](const Entry &a, const Entry &b) { return a.height < b.height; });
    std::deque<size_t> newestFirst; // positions in byHeight, ages falling
    size_t lower = 0;
    size_t upper = 0;
    for (size_t at = 0; at < byHeight.size(); ++at) {
        const double height = byHeight[at].height;
        while (upper < byHeight.size() && byHeight[upper].height - height < clearance) {
            // An older entry lower down leaves the window before this newer one, so it can no
            // longer be the newest of a later window.
            while (!newestFirst.empty() && byHeight[newestFirst.back()].age < byHeight[upper].age)
                newestFirst.pop_back();
            newestFirst.push_back(upper);
            ++upper;
        }
        while (height - byHeight[lower].height >= clearance)
            ++lower;
        while (newestFirst.front() < lower)
            newestFirst.pop_front();
        // With clearance 10 and heights 100, 106 and 112 stamped in rising order, 106 hides 100
        // and 112 hides 106; 112 stays.
        if (newestFirst.front() != at)
            labels[byHeight[at].age.index].visible = false;
    }
}
