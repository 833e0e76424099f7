#pragma once

#include <QString>

// The recording meters' arithmetic.
namespace VoiceMeter {

// A level indicator's value, 0 to 8, for an average power in dB.
double level(double averagePowerDb);
// "mm:ss" of the elapsed time, seconds rounded to the nearest second.
QString elapsedText(double seconds);

} // namespace VoiceMeter
