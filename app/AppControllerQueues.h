#pragma once

#include "platform/DispatchQueue.h"

// The delegate's serial queues, one per kind of job, each labelled
// "com.quenbrysoftware.vlmr_app_controller_<name>_queue".
struct AppControllerQueues
{
    DispatchQueuePtr update;
    DispatchQueuePtr dbChanged;
    DispatchQueuePtr speech;
    DispatchQueuePtr cache;
    DispatchQueuePtr spotIndex;
    DispatchQueuePtr spotStore;
    DispatchQueuePtr heartBeat;
    DispatchQueuePtr debug;
    DispatchQueuePtr shutdown;
    DispatchQueuePtr awards;
    DispatchQueuePtr background;
    DispatchQueuePtr reload;
    DispatchQueuePtr qbsdrSpots;
    DispatchQueuePtr sunsdrSpots;
    // The awards computed side by side.
    DispatchQueuePtr groupedAwards;
};
