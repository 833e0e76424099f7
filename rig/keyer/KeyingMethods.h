#pragma once

// The PTT and CW methods of the radio set and the four kinds of keying they
// make together; the keyer and the controller's PTT port ask the same rules.
struct KeyingMethods
{
    // 0 none, 1 the radio's own command, 2 DTR/RTS lines of the PTT/keyer
    // port, 3 the port router, 4 a WinKeyer on the PTT/keyer port.
    enum Method { None = 0, Radio = 1, DtrRts = 2, Router = 3, WinKeyer = 4 };
    int pttMethod = None;
    int cwMethod = None;

    bool wkusbKeying() const { return pttMethod == WinKeyer && cwMethod == WinKeyer; }
    bool dtrRtsKeying() const { return pttMethod == DtrRts || cwMethod == DtrRts; }
    bool routerKeying() const { return pttMethod == Router && cwMethod == Router; }
    bool radioKeying() const { return pttMethod == Radio && cwMethod == Radio; }
};
