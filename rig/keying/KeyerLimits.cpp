/*
 * Turns typed text into a whole number within a range: for 4 to 10, "7.9" gives 7 unchanged, "12"
 * gives 10, changed.
 */
#include "rig/keying/KeyerLimits.h"

#include <algorithm>
#include <cmath>

KeyerLimits::Bounded KeyerLimits::bounded(const QString &text, int lowest, int highest)
{
    bool isNumber = false;
    const double number = text.trimmed().toDouble(&isNumber);
    if (!isNumber || !std::isfinite(number))
        return {lowest, true};
    const double whole = std::trunc(number);
    const int value = int(std::clamp(whole, double(lowest), double(highest)));
    return {value, whole != value};
}
