#pragma once

#include <QString>

// The keyer window's numeric fields and their ranges. A value outside is
// brought to the nearest end and the operator hears a beep (bounded).
namespace KeyerLimits {

struct Bounded
{
    int value = 0;
    bool changed = false;
};

// Extra dits of silence after a space in DTR keying.
constexpr int wordGapLowest = 4, wordGapHighest = 10;
// The pause in typing that sends type-ahead text, in milliseconds.
constexpr int typeAheadDelayLowest = 0, typeAheadDelayHighest = 1000;
// Seconds between repeats.
constexpr int repeatIntervalLowest = 5, repeatIntervalHighest = 120;

// Text that is no number counts as the lowest value.
Bounded bounded(const QString &text, int lowest, int highest);
inline Bounded wordGap(const QString &text) { return bounded(text, wordGapLowest, wordGapHighest); }
inline Bounded typeAheadDelay(const QString &text)
{
    return bounded(text, typeAheadDelayLowest, typeAheadDelayHighest);
}
inline Bounded repeatInterval(const QString &text)
{
    return bounded(text, repeatIntervalLowest, repeatIntervalHighest);
}

} // namespace KeyerLimits
