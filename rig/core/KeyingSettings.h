#pragma once

#include "rig/keyer/KeyingMethods.h"

#include <QString>

// The settings keying reads, taken from the stored preferences on the
// caller's thread, so the keyer's thread and the radio queue never read the
// window's controls.
struct KeyingSettings : KeyingMethods
{
    int portType = 0;
    int baud = 9600;
    int stopBitsIndex = 0;
    QString pttPortName;
    QString rigPortName;
    QString audioRouting;

    static KeyingSettings fromPreferences();
};
