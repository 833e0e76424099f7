/*
 * Decides whether a frequency may be tuned by looking up the radio type's lowest and highest
 * megahertz and testing the frequency against them. Most limits are fixed numbers here; one group
 * of types takes them from the caller in hertz. Nothing is stored between calls.
 */
#include "rig/core/RadioTuningRange.h"

#include "platform/DebugLog.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace {

struct Range
{
    double lowest;
    double highest;
};

bool isOneOf(int type, std::initializer_list<int> types)
{
    for (int t : types) {
        if (t == type)
            return true;
    }
    return false;
}

// Serves as an upper limit that no finite frequency can exceed.
constexpr double noLimit = std::numeric_limits<double>::infinity();
const double low = RadioTuningRange::lowestMegahertz;

Range rangeOf(int type, std::uint64_t vfoLow, std::uint64_t vfoHigh)
{
    if (type == 1)
        return {50, 54};
    if (isOneOf(type, {4, 5, 6, 7, 12, 15, 35, 40, 41, 42, 43, 51, 54, 55, 57, 59, 60, 61, 65, 75, 76, 77, 78, 84, 85,
                       88, 97, 101, 106, 121, 124}))
        return {low, 60};
    if (isOneOf(type, {9, 16, 25, 27, 28, 30, 31, 32, 49, 50, 62, 66, 67, 71, 79, 82, 87, 90, 91, 93, 94, 98, 135,
                       136, 137, 138, 139, 140, 141, 142, 143, 145, 146}))
        return {low, 512};
    if (type == 19)
        return {low, 2036};
    if (type == 20 || type == 23)
        return {low, 3000};
    if (type == 21)
        return {low, 32};
    if (type == 22)
        return {low, 4000};
    if (type == 26 || type == 63)
        return {144, 1300};
    if (type == 29)
        return {144, 10000};
    if (isOneOf(type, {37, 38, 53, 107, 109, 110}))
        return {low, 148};
    if (isOneOf(type, {52, 56, 58, 72, 73, 74, 96}))
        return {low, 71};
    if (type == 68 || type == 69)
        return {low, 1300};
    if (type == 95)
        return {0.15, 30};
    if (type == 99)
        return {low, 2600};
    if (type == 108)
        return {0.5, 32};
    if (type == 112)
        return {low, 174};
    // Limits of 1800000 and 54000000 Hz become 1.8 to 54 MHz, and a low limit of 0 is raised to
    // 0.003. With both left at 0 the highest lies below the lowest, so every frequency is refused.
    if (isOneOf(type, {148, 149, 150, 151, 152, 154}))
        return {std::max(low, double(vfoLow) / 1.0e6), double(vfoHigh) / 1.0e6};
    if (type == 156)
        return {low, noLimit};
    // A type named in no test above, such as 2, gets 0.003 to 30 MHz.
    return {low, 30};
}

} // namespace

bool RadioTuningRange::canTune(int radioType, double megahertz, std::uint64_t vfoLimitLowHz,
                               std::uint64_t vfoLimitHighHz, bool debug)
{
    const Range range = rangeOf(radioType, vfoLimitLowHz, vfoLimitHighHz);
    // The finite test matters for type 156, whose open upper limit would otherwise let infinity
    // through. Type 1 accepts exactly 50 and 54 but refuses 54.001.
    if (std::isfinite(megahertz) && megahertz >= range.lowest && megahertz <= range.highest)
        return true;
    if (debug)
        debugLog(QString::asprintf("canTune: %0.7f MHz. is out of range", megahertz));
    return false;
}
