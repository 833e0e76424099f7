#pragma once

#include <QString>

// The tune settings the rig controller's radio queue reads, taken from the
// settings.
struct RigTuneSettings
{
    double splitDelayMs = 100.0;
    bool modeFirst = true;
    bool followQsx = true;
    bool adaptivePoll = false;
    bool reportPower = false;
    double powerMultiplier = 1.0;
    bool k3SecondReceiverFollowsSplit = false;
    QString timeSetting;
};
