#pragma once

#include "platform/DispatchQueue.h"

// The rig controller's serial queues, one per job.
struct RigControllerQueues
{
    DispatchQueuePtr fetchCW, sendCW, sendSpeech, playSound, tuneRadio, openCloseRadio, discoverRadio, wkusbInit,
        visualScanRadio;
};
