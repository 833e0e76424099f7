#pragma once

#include <QList>
#include <QString>

// The operator's band plan lives with the entry panel; the shared band
// functions reach it through this interface, which the application installs at
// start. Until one is installed every frequency is outside all bands.
// Every query may be asked from any thread.
class BandPlanLookup
{
public:
    virtual ~BandPlanLookup() = default;
    // The band name of a frequency in MHz, "???" when no segment holds it.
    virtual QString frequencyToBand(double megahertz) const = 0;
    // The band number of the segment holding the frequency, 0 when none does.
    virtual int frequencyToBandNumeric(double) const { return 0; }
    // The mode of the segment holding the frequency, "???" when none does.
    virtual QString frequencyToMode(double) const { return QStringLiteral("???"); }
    // Both at once: "???" for each when no segment matched, and false.
    virtual bool frequencyToBandAndMode(double megahertz, QString *band, QString *mode) const
    {
        if (!band || !mode)
            return false;
        *band = frequencyToBand(megahertz);
        *mode = frequencyToMode(megahertz);
        return *band != QLatin1String("???");
    }
    // A band's limits in MHz, 0.0 when the plan does not give them.
    virtual double getBandLowerLimit(const QString &) const { return 0.0; }
    virtual double getBandUpperLimit(const QString &) const { return 0.0; }
    // Both limits; false when an out-argument is missing or the plan has no
    // band limits at all.
    virtual bool getBandLimits(const QString &, double *lower, double *upper) const
    {
        Q_UNUSED(lower);
        Q_UNUSED(upper);
        return false;
    }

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
