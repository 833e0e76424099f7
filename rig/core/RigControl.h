#pragma once

#include <QString>
#include <QStringList>

// What the delegate asks of the rig controller: its start, its one-second work,
// serial hot-plug, its stop, and what it answers for a new contact.
// Whoever creates the controller hands it to the delegate; while it is absent the
// delegate skips its steps, and NullRigControl answers in its place.
class RigControl
{
public:
    virtual ~RigControl() = default;

    // Start-up, in its place in the start order.
    virtual void startRadioController() = 0;
    // The rig's own one-second work, run on the heart-beat queue.
    virtual void heartbeat() = 0;
    // Serial devices that appeared (added) or went away, by device node.
    virtual void portsChanged(bool added, const QStringList &devices) = 0;
    // Refreshes the friendly links to the serial ports.
    virtual void updateSymLinks() = 0;
    virtual void shutDown() = 0;
    // The radio's name for a new contact.
    virtual QString radioNameToLog() const = 0;
    // The transmit power for a new contact, in watts.
    virtual double stationPower() const = 0;
    // The rig's mode number as its name.
    virtual QString modeToString(int mode) const = 0;
};
