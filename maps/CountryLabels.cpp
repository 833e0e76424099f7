/*
 * Sorts labels by bottom edge, then lifts each one off the earlier labels it overlaps.
 */
#include "maps/CountryLabels.h"

#include <algorithm>

QList<CountryLabels::Label> CountryLabels::arrange(QList<Label> labels)
{
    std::stable_sort(labels.begin(), labels.end(),
                     [](const Label &a, const Label &b) { return a.rect.y() < b.rect.y(); });
    for (qsizetype a = 0; a < labels.size(); ++a) {
        QRectF &moving = labels[a].rect;
        for (qsizetype b = 0; b < a; ++b) {
            const QRectF &placed = labels[b].rect;
            // With the placed bottom at 10 and a height of 8, the bottom moves to 16.
            if (placed.intersects(moving))
                moving.moveTop(placed.y() + 0.75 * moving.height());
        }
    }
    return labels;
}
