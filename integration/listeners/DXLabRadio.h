#pragma once

#include <QString>

// What the command server asks of the radio the program controls. The
// delegate answers through its rig facade, which guards the radio (only with
// its port open, only to a frequency the model can tune). Called on the
// server's socket queue: the reads give the last polled state and the set
// operations queue their work on the radio's own queue. Frequencies in MHz.
class DXLabRadio
{
public:
    virtual ~DXLabRadio() = default;

    virtual bool radioConnected() const = 0;
    virtual bool radioDebug() const = 0;
    // The radio's modes that the log's USB and LSB data modes map to.
    virtual QString radioMappedUSBDMode() const = 0;
    virtual QString radioMappedLSBDMode() const = 0;
    virtual double currentRxMhz() const = 0;
    virtual double currentTxMhz() const = 0;
    virtual QString currentRadioMode() const = 0;
    // 1 when the radio reports split (transmit), 0 when not.
    virtual int radioInSplit() const = 0;
    virtual int radioInTransmit() const = 0;

    virtual void setFrequencyMHzQueued(double megahertz) = 0;
    virtual void setTxFrequencyMHzQueued(double megahertz) = 0;
    virtual void setModeWithStringQueued(const QString &mode) = 0;
    virtual void queueFrequencyAndModeString(double megahertz, const QString &mode) = 0;
    // "ON" or "OFF".
    virtual void setPTTQueued(const QString &state) = 0;
};
