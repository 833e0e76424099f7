#pragma once

#include <QString>

// What the rotor controller needs of the program around it: the compass and
// maps told of a read-back, the two UDP rotor reports, and a notification.
// app/ implements it; tests record the calls.
class RotorHost
{
public:
    virtual ~RotorHost() = default;
    // Whole degrees; 2147483647 removes the rotor marker.
    virtual void displayRotor(double azimuth, double elevation) = 0;
    virtual void udpRotorStatusReport(const QString &status) = 0;
    virtual void udpRotorReport(double bearing, bool longPath, double distance) = 0;
    virtual void showNotification(const QString &title, const QString &informativeText) = 0;
};
