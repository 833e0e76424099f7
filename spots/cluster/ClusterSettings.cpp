#include "spots/cluster/ClusterSettings.h"

#include <algorithm>

double ClusterSettings::pingMinutesValue() const
{
    bool ok = false;
    const double minutes = pingMinutes.value().trimmed().toDouble(&ok);
    if (!ok)
        return defaultPingMinutes;
    return std::clamp(minutes, shortestPingMinutes, longestPingMinutes);
}
