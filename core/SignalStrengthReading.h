#pragma once

#include <QtGlobal>

// One reading of a radio's band sweep: a frequency and the signal level the
// radio reported there. The rig controller collects them and the band map
// draws them, so the type lives below both.
struct SignalStrengthReading
{
    quint64 cycles = 0;   // Hz
    quint64 strength = 0; // the radio's four-digit level, 0 to 9999
};
