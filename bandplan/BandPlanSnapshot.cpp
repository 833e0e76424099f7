/*
 * Holds a plan's segments beside hash tables of limits keyed by band name. The constructor derives
 * the limits from the segments; the two with... methods copy the snapshot and replace only one
 * side, so segments and limits can differ until a new snapshot is built from segments.
 */
#include "bandplan/BandPlanSnapshot.h"

BandPlanSnapshot::BandPlanSnapshot(QList<BandPlan> segments)
    : m_segments(std::move(segments))
{
    auto put = [this](Limit lower, Limit upper, const BandPlan &segment) {
        m_limits[int(lower)].insert(segment.bandStr, segment.lowerLimit);
        m_limits[int(upper)].insert(segment.bandStr, segment.upperLimit);
    };
    for (const BandPlan &segment : std::as_const(m_segments)) {
        if (segment.modeStr == QLatin1String("CW"))
            put(Limit::cwLower, Limit::cwUpper, segment);
        else if (segment.modeStr == QLatin1String("RTTY"))
            put(Limit::rttyLower, Limit::rttyUpper, segment);
        else if (segment.modeStr == QLatin1String("FM"))
            put(Limit::fmLower, Limit::fmUpper, segment);
        // Tested apart from the mode chain, so one segment can set both mode limits and band
        // limits.
        if (segment.isHamBand())
            put(Limit::bandLower, Limit::bandUpper, segment);
    }
}

BandPlanSnapshot BandPlanSnapshot::withSegments(QList<BandPlan> segments) const
{
    BandPlanSnapshot copy = *this;
    copy.m_segments = std::move(segments);
    return copy;
}

BandPlanSnapshot BandPlanSnapshot::withBandEdges(const QString &bandName, double lower, double upper) const
{
    BandPlanSnapshot copy = *this;
    copy.m_limits[int(Limit::bandLower)].insert(bandName, lower);
    copy.m_limits[int(Limit::bandUpper)].insert(bandName, upper);
    return copy;
}

// With 14.0 to 14.35 listed before 14.0 to 14.07, 14.05 finds the second. Null when nothing
// matches; the pointer lives only as long as this snapshot.
const BandPlan *BandPlanSnapshot::segmentFor(double megahertz) const
{
    const BandPlan *match = nullptr;
    for (const BandPlan &segment : m_segments) {
        if (segment.lowerLimit <= megahertz && megahertz <= segment.upperLimit)
            match = &segment;
    }
    return match;
}

double BandPlanSnapshot::limit(Limit which, const QString &bandName) const
{
    return m_limits[int(which)].value(bandName, 0.0);
}
