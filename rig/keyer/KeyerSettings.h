#pragma once

#include "rig/keyer/KeyingMethods.h"

#include <QString>

// What the keyer reads of the settings, copied in whole by the controller
// whenever they change, so the keyer's queues never read a window or the
// preferences themselves.
struct KeyerSettings : KeyingMethods
{
    int wordsPerMinute = 24;
    // Extra dits of silence after a space in DTR keying, 4 to 10.
    int extraDitsPerSpace = 4;
    bool typeAhead = false;
    double typeAheadDelayMs = 100.0;
    int repeatIntervalSeconds = 5;
    // Characters the radio's CW command cannot carry (its command delimiter).
    QString radioTextDelimiters;

    // Delimiters apply only where the text becomes a radio command.
    QString textDelimiters() const { return cwMethod == Radio ? radioTextDelimiters : QString(); }
};
