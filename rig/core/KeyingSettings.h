#pragma once

#include <QString>

// The settings keying reads, taken from the stored preferences on the
// caller's thread, so the keyer's thread and the radio queue never read the
// window's controls.
struct KeyingSettings
{
    int pttMethod = 0;
    int cwMethod = 0;
    int portType = 0;
    int baud = 9600;
    int stopBitsIndex = 0;
    QString pttPortName;
    QString rigPortName;
    QString audioRouting;

    static KeyingSettings fromPreferences();
    // Which keying the two methods make: 0 none, 1 radio command, 2 DTR/RTS
    // lines, 3 port router, 4 WinKeyer.
    bool wkusbKeying() const { return pttMethod == 4 && cwMethod == 4; }
    bool dtrRtsKeying() const { return pttMethod == 2 || cwMethod == 2; }
    bool routerKeying() const { return pttMethod == 3 && cwMethod == 3; }
    bool radioKeying() const { return pttMethod == 1 && cwMethod == 1; }
};
