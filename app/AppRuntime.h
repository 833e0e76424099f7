#pragma once

#include "app/AppControllerQueues.h"
#include "app/AppControllerTimings.h"
#include "app/AppRunFlags.h"
#include "app/ControllerSet.h"

#include <memory>

// What the delegate's parts share for the whole run: the waits, the queues,
// the run flags and the controllers they call.
struct AppRuntime
{
    AppControllerTimings timings;
    AppControllerQueues queues;
    std::shared_ptr<AppRunFlags> flags = std::make_shared<AppRunFlags>();
    ControllerSet controllers;
};
