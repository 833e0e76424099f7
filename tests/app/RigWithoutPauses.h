#pragma once

#include "app/AppRig.h"
#include "rig/serial/SerialTiming.h"

#include <memory>

// The fakes answer at once: the fixed pauses that let a slow radio answer
// (and the controller's after opening the port, and the line's settling
// before a port is closed) are skipped, while a read still ends as soon as
// its bytes are in or at the radio's real time-out.
class NoPausesTiming : public SystemSerialTiming
{
public:
    void pause(double) override {}
};

// The program's rig made without the pauses, for as long as the object
// lives: make it before the AppController.
class RigWithoutPauses
{
public:
    RigWithoutPauses() { AppRig::setWaitsForTests({[](double) {}, std::make_shared<NoPausesTiming>()}); }
    ~RigWithoutPauses() { AppRig::setWaitsForTests({}); }
    RigWithoutPauses(const RigWithoutPauses &) = delete;
    RigWithoutPauses &operator=(const RigWithoutPauses &) = delete;
};
