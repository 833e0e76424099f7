#pragma once

#include <QString>
#include <QStringList>

// What the delegate asks of the rotor controller and its compass display.
// Whoever creates the controller hands it to the delegate; while it is absent the
// delegate skips its steps, and NullRotorControl answers in its place.
class RotorControl
{
public:
    virtual ~RotorControl() = default;

    virtual void startRotorController() = 0;
    // Shows the bearing panel (it was open at the last run).
    virtual void openBearingHUD() = 0;
    virtual void portsChanged(bool added, const QStringList &devices) = 0;
    virtual void shutDown() = 0;
    // The system is about to sleep / has woken: a rotor that was on is
    // closed and opened again.
    virtual void receiveSleepNote(const QString &note) = 0;
    virtual void receiveWakeNote(const QString &note) = 0;

    // Turns the beam toward the position when auto-rotate is on for the band.
    virtual void autoRotateToLatitude(double latitude, double longitude, const QString &band) = 0;
    // Turns the beam (the long path adds 180 degrees, the band's offset is
    // applied); distance -1 when not known.
    virtual void gotoBeamHeading(double bearing, bool longPath, double distance, const QString &band) = 0;
    // Degrees; noReadbackAzimuth while no rotor has reported one, so that
    // nobody draws or turns toward a bearing that was never read.
    virtual double rotorReadbackAzimuth() const = 0;
    static constexpr double noReadbackAzimuth = 2147483647.0;
    virtual void setDebugState(bool on) = 0;
    // The rotor's debug switch (verbose log lines, the UDP reports' log line).
    virtual bool debug() const = 0;
    // The compass heads-up display: the beam heading with its title, and the
    // rotor's read-back (stored, redrawn on the main queue).
    virtual void displayHUDCompass(double azimuth, double elevation, double distance, const QString &title) = 0;
    virtual void displayHUDRotor(double azimuth, double elevation) = 0;
};
