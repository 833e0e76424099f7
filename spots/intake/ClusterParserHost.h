#pragma once

#include <QString>

// What the cluster line parser asks of the delegate: the operator's band plan
// and the radio's mode numbers. The application implements it
// (AppClusterParserHost); tests hand a fake. Asked from whichever thread
// parses, so every answer must be safe on any thread.
class ClusterParserHost
{
public:
    virtual ~ClusterParserHost() = default;

    // The band and mode of the band-plan segment holding the frequency (MHz);
    // "???" for both when no segment holds it.
    virtual void frequencyToBandAndMode(double megahertz, QString *band, QString *mode) const = 0;
    // The band's edges in MHz; both 0.0 when the plan has none for it.
    virtual void getBandLimits(const QString &band, double *lower, double *upper) const = 0;
    // The radio's native number of a mode name.
    virtual int modeStringToNum(const QString &mode) const = 0;
};
