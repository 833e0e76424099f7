/*
 * Converts the ping field's text to minutes, clamped to the allowed range: pingMinutesValue does
 * so silently for use, checkedPingMinutes also reports whether the text was changed.
 */
#include "spots/cluster/ClusterSettings.h"

#include "platform/DebugLog.h"

#include <algorithm>
#include <cmath>

double ClusterSettings::pingMinutesValue() const
{
    bool ok = false;
    const double minutes = pingMinutes.value().trimmed().toDouble(&ok);
    if (!ok)
        return defaultPingMinutes;
    return std::clamp(minutes, shortestPingMinutes, longestPingMinutes);
}

ClusterSettings::PingMinutes ClusterSettings::checkedPingMinutes(const QString &text)
{
    bool ok = false;
    const double minutes = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(minutes)) {
        debugLog(QStringLiteral("DXClusterController:ping minutes [%1] is no number, %2 used")
                     .arg(text.left(40))
                     .arg(defaultPingMinutes));
        return {defaultPingMinutes, true};
    }
    const double clamped = std::clamp(minutes, shortestPingMinutes, longestPingMinutes);
    // "90" gives 60 with beep set; "60" comes back unchanged without it.
    return {clamped, clamped != minutes};
}
