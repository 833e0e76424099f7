#pragma once

#include <QList>
#include <QString>

// The operator's band plan lives with the entry panel; the shared band
// functions reach it through this interface, which the application installs at
// start. Until one is installed every frequency is outside all bands.
class BandPlanLookup
{
public:
    virtual ~BandPlanLookup() = default;
    // The band name of a frequency in MHz, "???" when no segment holds it.
    virtual QString frequencyToBand(double megahertz) const = 0;

    // The installed lookup must outlive every caller; nullptr uninstalls.
    static void install(const BandPlanLookup *lookup);
    static const BandPlanLookup *installed();
};

// One row of a band plan: both limits in MHz, both inclusive.
struct BandPlanSegment
{
    double lowerLimit = 0.0;
    double upperLimit = 0.0;
    QString bandStr;
};

// The band of the last segment whose limits hold the frequency, "???" when
// none does: later rows of a plan refine earlier ones.
QString bandOfFrequencyInSegments(const QList<BandPlanSegment> &segments, double megahertz);
