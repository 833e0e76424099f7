/*
 * Publishes one installed lookup through an atomic pointer, and picks a frequency's band from a
 * list of segments.
 */
#include "core/BandPlanLookup.h"

#include <atomic>

namespace {
std::atomic<const BandPlanLookup *> installedLookup{nullptr};
}

void BandPlanLookup::install(const BandPlanLookup *lookup)
{
    installedLookup.store(lookup, std::memory_order_release);
}

const BandPlanLookup *BandPlanLookup::installed()
{
    return installedLookup.load(std::memory_order_acquire);
}

QString bandOfFrequencyInSegments(const QList<BandPlanSegment> &segments, double megahertz)
{
    // Backwards, so later rows win: with 1 to 10 as A, then 5 to 6 as B, 5.5 gives B.
    for (auto it = segments.crbegin(); it != segments.crend(); ++it) {
        if (megahertz >= it->lowerLimit && megahertz <= it->upperLimit)
            return it->bandStr;
    }
    return QStringLiteral("???");
}
