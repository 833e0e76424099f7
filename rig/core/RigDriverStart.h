#pragma once

#include "rig/core/RadioLink.h"

#include <QString>

// What a driver start needs of the controls, taken on the main thread when
// rig control is switched on; the open/close queue reads its copy.
struct RigDriverStart
{
    RadioLink::PortSettings settings;
    QString modelName;
    QString radioName;
    QString echoFormat;
    QString echoPortName;
    int echoBaud = 9600;
    bool standbyOnQuit = false;
    bool standbySupported = false;
    double pauseAfterOpen = 0.1;
};
