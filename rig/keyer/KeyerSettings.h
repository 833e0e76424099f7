#pragma once

#include <QString>

// What the keyer reads of the settings, copied in whole by the controller
// whenever they change, so the keyer's queues never read a window or the
// preferences themselves.
struct KeyerSettings
{
    // Methods: 0 none, 1 the radio's CW command, 2 DTR/RTS lines of the
    // PTT/keyer port, 3 the port router, 4 a WinKeyer on the PTT/keyer port.
    enum Method { None = 0, Radio = 1, DtrRts = 2, Router = 3, WinKeyer = 4 };
    int pttMethod = None;
    int cwMethod = None;
    int wordsPerMinute = 24;
    // Extra dits of silence after a space in DTR keying, 4 to 10.
    int extraDitsPerSpace = 4;
    bool typeAhead = false;
    double typeAheadDelayMs = 100.0;
    int repeatIntervalSeconds = 5;
    // Characters the radio's CW command cannot carry (its command delimiter).
    QString radioTextDelimiters;

    bool wkusbKeying() const { return pttMethod == WinKeyer && cwMethod == WinKeyer; }
    bool dtrRtsKeying() const { return pttMethod == DtrRts || cwMethod == DtrRts; }
    bool routerKeying() const { return pttMethod == Router && cwMethod == Router; }
    bool radioKeying() const { return pttMethod == Radio && cwMethod == Radio; }
    // Delimiters apply only where the text becomes a radio command.
    QString textDelimiters() const { return cwMethod == Radio ? radioTextDelimiters : QString(); }
};
