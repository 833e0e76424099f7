#pragma once

#include <QString>

// One segment of a band plan: its edges in MHz (both included), its band
// number and name, the mode used there and a comment ("HAM BAND" marks the
// segment spanning a whole amateur band, "BROADCAST" a broadcast band).
struct BandPlan
{
    double lowerLimit = 0.0;
    double upperLimit = 0.0;
    int band = 0;
    QString modeStr;
    QString bandStr;
    QString comment;

    bool isHamBand() const { return comment == QLatin1String("HAM BAND"); }
    bool isBroadcast() const { return comment == QLatin1String("BROADCAST"); }
    bool operator==(const BandPlan &) const = default;
};
