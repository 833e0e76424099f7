/*
 * Turns decibel readings and seconds into what the recording meters show.
 */
#include "rig/voice/VoiceMeter.h"

#include <cmath>

namespace VoiceMeter {

double level(double averagePowerDb)
{
    if (averagePowerDb < -80.0)
        return 0.0;
    if (averagePowerDb >= 0.0)
        return 8.0;
    // The floor of -80 dB is amplitude 0.0001, so subtracting it starts the scale at 0; -20 dB
    // gives about 2.53.
    const double amplitude = std::pow(10.0, averagePowerDb / 20.0);
    return 8.0 * std::sqrt(std::max(0.0, (amplitude - 0.0001) * 1.0001));
}

QString elapsedText(double seconds)
{
    const long total = std::lround(std::max(0.0, seconds));
    return QStringLiteral("%1:%2").arg(total / 60, 2, 10, QLatin1Char('0')).arg(total % 60, 2, 10, QLatin1Char('0'));
}

} // namespace VoiceMeter
