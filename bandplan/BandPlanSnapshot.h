#pragma once

#include "bandplan/BandPlan.h"

#include <QHash>
#include <QList>
#include <QString>

// One band plan as the queries see it: the segments in the table's order and
// the limits of each band and of its CW, RTTY and FM sub-bands. Built whole
// and never changed once published, so any thread may read it.
class BandPlanSnapshot
{
public:
    enum class Limit { bandLower, bandUpper, cwLower, cwUpper, rttyLower, rttyUpper, fmLower, fmUpper };
    static constexpr int limitCount = int(Limit::fmUpper) + 1;

    BandPlanSnapshot() = default;
    // Fills the limit tables from the segments in their order: a later
    // segment of a band overwrites an earlier one.
    explicit BandPlanSnapshot(QList<BandPlan> segments);
    // The same limits over other segments (edits do not move the limits until
    // the plan is saved and read back).
    BandPlanSnapshot withSegments(QList<BandPlan> segments) const;
    // The same with new edges of one amateur band (an edited "HAM BAND" row).
    BandPlanSnapshot withBandEdges(const QString &bandName, double lower, double upper) const;

    const QList<BandPlan> &segments() const { return m_segments; }
    // The last segment in order that holds the frequency, both edges included.
    const BandPlan *segmentFor(double megahertz) const;
    // 0.0 when the table is empty or the band has no entry.
    double limit(Limit which, const QString &bandName) const;
    bool hasBandLimits() const { return !m_limits[int(Limit::bandLower)].isEmpty(); }

private:
    QList<BandPlan> m_segments;
    QHash<QString, double> m_limits[limitCount];
};
