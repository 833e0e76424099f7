#pragma once

#include <atomic>

// How the globe moves: the spin and the swing toward a destination. The GUI
// thread changes it; the animation supervisor reads it from its own queue,
// so every field is atomic.
class GlobeMotion
{
public:
    // The spin: on after a drag or an arrow key, its velocity the delta.
    std::atomic<bool> runAnimation{false};
    std::atomic<double> mouseDeltaX{0.0};
    std::atomic<double> mouseDeltaY{0.0};

    // Where the view centre is heading (radians; (0, 0) is none) and the
    // steps it moves by each tick.
    std::atomic<double> destinationLatiRads{0.0};
    std::atomic<double> destinationLongiRads{0.0};
    std::atomic<double> incLatitude{0.0};
    std::atomic<double> incLongitude{0.0};

    bool rotatingToDestination() const
    {
        const bool hasDestination = destinationLatiRads.load() != 0.0 || destinationLongiRads.load() != 0.0;
        return hasDestination && (incLatitude.load() != 0.0 || incLongitude.load() != 0.0);
    }
    // Something moves: frames are wanted at the fast rate.
    bool moving() const { return runAnimation.load() || rotatingToDestination(); }
};
