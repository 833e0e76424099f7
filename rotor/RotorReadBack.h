#pragma once

#include <optional>

class RotorLink;

// One position request of a driver and the reading of its reply: what the
// read-back timer does every two seconds, without the displays.
namespace RotorReadBack {

struct Outcome
{
    std::optional<double> azimuth;
    // A failure the driver's rule counts (short reply, no terminator, no number).
    bool failed = false;
    // The driver cannot report its position: polling should stop.
    bool noReadBack = false;
    int bytesRead = 0;
};

// Sends the request and reads the reply; the caller drains before and after.
Outcome rotorReadBack(RotorLink &link, int driver);

} // namespace RotorReadBack
