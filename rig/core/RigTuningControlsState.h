#pragma once

#include "rig/core/FrequencySliderGesture.h"

#include <QtGlobal>
#include <functional>

// What the rig controller keeps for the rig window's tuning controls; main
// thread.
struct RigTuningControlsState
{
    FrequencySliderGesture sliderGesture;
    // Each MOX start voids the time-outs of the earlier ones.
    quint64 moxTicket = 0;
    // Runs the gesture ends and the MOX time-outs; empty: main-queue timers.
    std::function<void(double seconds, std::function<void()> job)> tuningTimer;
};
