#pragma once

#include "spots/intake/ClusterParserHost.h"

// A band plan of one band, 20M from 14.000 to 14.350 MHz: CW below 14.070,
// digital modes to 14.150, USB above. CW is mode number 3, the rest 12.
class FakeClusterParserHost : public ClusterParserHost
{
public:
    void frequencyToBandAndMode(double megahertz, QString *band, QString *mode) const override
    {
        if (megahertz < 14.000 || megahertz > 14.350) {
            *band = *mode = QStringLiteral("???");
            return;
        }
        *band = QStringLiteral("20M");
        *mode = megahertz < 14.070 ? QStringLiteral("CW")
              : megahertz < 14.150 ? QStringLiteral("RTTY")
                                   : QStringLiteral("USB");
    }
    void getBandLimits(const QString &band, double *lower, double *upper) const override
    {
        const bool known = band == QLatin1String("20M");
        *lower = known ? 14.000 : 0.0;
        *upper = known ? 14.350 : 0.0;
    }
    int modeStringToNum(const QString &mode) const override { return mode == QLatin1String("CW") ? 3 : 12; }
};
