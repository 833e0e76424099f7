/*
 * Swings the view centre to a place in shrinking steps, one per tick. rotateToSpot fixes the step
 * sizes and the destination in the shared GlobeMotion, and tick then moves the centre until it is
 * in range or out of moves, lands it exactly and clears the destination. Angles are radians
 * inside; only rotateToSpot takes degrees.
 */
#include "maps/globe/GlobeRotation.h"

#include <cmath>

namespace {
constexpr double rotationRadiansPerDegree = 0.017453292519943295;

// The bounds are inclusive, so a coordinate with step 0 counts as in range when it equals its
// destination; otherwise a swing in latitude alone would run to the move limit.
bool rotationWithinStep(double centre, double destination, double step)
{
    return destination - step <= centre && centre <= destination + step;
}

double rotationStepToward(double centre, double destination, double step)
{
    return destination < centre ? centre - step : centre + step;
}
} // namespace

void GlobeRotation::setCentre(double latiRads, double longiRads)
{
    m_centreLatiRads = latiRads;
    m_centreLongiRads = longiRads;
}

void GlobeRotation::rotateToSpot(double latitude, double longitude)
{
    const double destinationLati = latitude * rotationRadiansPerDegree;
    const double destinationLongi = longitude * rotationRadiansPerDegree;
    // Steps are sizes without sign; rotationStepToward picks the direction. From 0 to 0.8 rad the
    // step is 0.05.
    m_motion.incLatitude = std::abs(m_centreLatiRads - destinationLati) / 16.0;
    m_motion.incLongitude = std::abs(m_centreLongiRads - destinationLongi) / 16.0;
    m_motion.destinationLatiRads = destinationLati;
    m_motion.destinationLongiRads = destinationLongi;
    m_stepsCompleted = 0;
    // (0, 0) is no destination: the tick would never end the swing, and
    // frames would stay without contacts and labels.
    m_rotatingToSpot = (destinationLati != 0.0 || destinationLongi != 0.0) && !destinationInRange();
}

bool GlobeRotation::destinationInRange() const
{
    return rotationWithinStep(m_centreLatiRads, m_motion.destinationLatiRads, m_motion.incLatitude)
           && rotationWithinStep(m_centreLongiRads, m_motion.destinationLongiRads, m_motion.incLongitude);
}

bool GlobeRotation::tick()
{
    if (!m_motion.rotatingToDestination())
        return false;
    const double destinationLati = m_motion.destinationLatiRads;
    const double destinationLongi = m_motion.destinationLongiRads;
    if (!destinationInRange() && m_stepsCompleted < maximumSteps) {
        m_centreLatiRads = rotationStepToward(m_centreLatiRads, destinationLati, m_motion.incLatitude);
        m_centreLongiRads = rotationStepToward(m_centreLongiRads, destinationLongi, m_motion.incLongitude);
        ++m_stepsCompleted;
        // The 13th move is still a full one and leaves 3/16 of the way, three steps. The shrinking
        // moves after it add up to at most 1 / 0.33 = 3.03 steps, just enough to arrive.
        if (m_stepsCompleted >= easingFromStep) {
            m_motion.incLatitude = m_motion.incLatitude / easingDivisor;
            m_motion.incLongitude = m_motion.incLongitude / easingDivisor;
        }
        return true;
    }
    // Takes up the remainder, then zeroes the destination so that later ticks do nothing.
    m_centreLatiRads = destinationLati;
    m_centreLongiRads = destinationLongi;
    m_motion.destinationLatiRads = 0.0;
    m_motion.destinationLongiRads = 0.0;
    m_rotatingToSpot = false;
    return true;
}

double GlobeRotation::arrowKeyStep(Qt::KeyboardModifiers modifiers)
{
    if (modifiers.testFlag(Qt::ShiftModifier))
        return 10.0;
    if (modifiers.testFlag(Qt::ControlModifier))
        return 30.0;
    return 2.0;
}
