/*
 * Turns raw device readings into values: a power-meter reading into watts through a step table,
 * and a rotor's reply text into angles by trying a list of patterns in turn.
 */
#include "rig/serial/DeviceReplyParsers.h"

#include "platform/DebugLog.h"

#include <QString>
#include <cstdio>
#include <iterator>

namespace DeviceReplyParsers {

// The first band whose limit lies above the reading wins, so the limits must stay in ascending
// order. A reading of 100 passes 95 and stops at 101, giving 50 W; 101 itself already gives 55 W.
// Readings of 253 and up give 200 W.
double lookupPowerFTdx5000(double reading)
{
    struct Band
    {
        double below;
        double watts;
    };
    static constexpr Band bands[] = {
        {35, 0},    {39, 12},   {45, 14},   {52, 16},   {56, 18},   {65, 20},   {72, 25},   {82, 30},
        {86, 35},   {90, 40},   {95, 45},   {101, 50},  {104, 55},  {109, 60},  {113, 65},  {119, 70},
        {123, 75},  {127, 80},  {130, 85},  {140, 90},  {144, 95},  {147, 100}, {150, 110}, {162, 120},
        {171, 130}, {174, 140}, {192, 150}, {197, 160}, {211, 170}, {217, 180}, {253, 190},
    };
    for (const Band &band : bands) {
        if (reading < band.below)
            return band.watts;
    }
    return 200;
}

std::optional<RotorPosition> parseGS232AzEl(const char *reply, bool verbose)
{
    if (!reply)
        return std::nullopt;
    // The signs are fixed text of each pattern, so both numbers are kept as
    // read, without sign, as the rotor controllers expect.
    static constexpr const char *pairs[] = {"+0%d+0%d", "-0%d-0%d", "+0%d-0%d", "-0%d+0%d",
                                            "AZ=%dEL=%d", "AZ=%d EL=%d", "AZ=%d  EL=%d"};
    int azimuth = 0;
    int elevation = 0;
    // Only a pattern that yields both numbers is accepted; "+0180+0045" gives 180 and 45. "AZ=090"
    // fills one number at most here, which is why the azimuth-only pattern must come after this
    // loop.
    for (const char *pattern : pairs) {
        if (std::sscanf(reply, pattern, &azimuth, &elevation) == 2)
            return RotorPosition{azimuth, elevation};
    }
    if (std::sscanf(reply, "AZ=%d", &azimuth) == 1)
        return RotorPosition{azimuth, std::nullopt};
    if (verbose)
        debugLog(QStringLiteral("parseGS232AzEl:error:[%1]").arg(QString::fromLatin1(reply)));
    return std::nullopt;
}

} // namespace DeviceReplyParsers
