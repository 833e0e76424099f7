#pragma once

#include "maps/globe/GlobeMotion.h"

#include <Qt>

// The globe's swing toward a spot: the view centre moves toward its
// destination by a sixteenth of the way a tick, easing off after the 12th
// move and landing exactly after at most 32. Longitude goes the direct way
// (no wrap across 180°), as operators know it from the globe. The
// destination and steps live in GlobeMotion, which the supervisor reads to
// pick its frame rate. GUI thread; no screen needed.
class GlobeRotation
{
public:
    static constexpr int maximumSteps = 32;
    static constexpr int easingFromStep = 13;
    static constexpr double easingDivisor = 1.33;

    explicit GlobeRotation(GlobeMotion &motion) : m_motion(motion) {}

    // The view centre the camera looks at, radians.
    double centreLatiRads() const { return m_centreLatiRads; }
    double centreLongiRads() const { return m_centreLongiRads; }
    void setCentre(double latiRads, double longiRads);

    // Heads for a place (degrees). (0, 0) is "no destination", so a spot
    // there cannot be rotated to; a place already in range sets no rotation.
    void rotateToSpot(double latitude, double longitude);
    // The centre lies within one step of the destination in both coordinates.
    bool destinationInRange() const;
    // One render tick; answers whether the centre moved (a redraw is due).
    bool tick();

    bool rotatingToSpot() const { return m_rotatingToSpot; }
    int destinationStepsCompleted() const { return m_stepsCompleted; }

    // The spin velocity an arrow key gives: Shift 10, else Ctrl 30, else 2.
    static double arrowKeyStep(Qt::KeyboardModifiers modifiers);

private:
    GlobeMotion &m_motion;
    double m_centreLatiRads = 0.0;
    double m_centreLongiRads = 0.0;
    int m_stepsCompleted = 0;
    bool m_rotatingToSpot = false;
};
