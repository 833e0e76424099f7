#pragma once

#include "core/SignalStrengthReading.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class DXSpotObject;

// What the delegate asks of the rig controller: its start, its one-second work,
// serial hot-plug, its stop, what it answers for a new contact, and the radio's
// state and tuning the delegate passes on to the rest of the program.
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
    // The computer is about to sleep or has woken; the note names the event.
    virtual void receiveSleepNote(const QString &note) = 0;
    virtual void receiveWakeNote(const QString &note) = 0;
    // The dark-window preference changed.
    virtual void darkWindowsChanged(bool dark) = 0;
    // The radio's name for a new contact.
    virtual QString radioNameToLog() const = 0;
    // The operator has switched rig control on: only then does the chosen
    // model name the radio a contact was made with.
    virtual bool rigControlEnabled() const { return false; }
    // The transmit power for a new contact, in watts.
    virtual double stationPower() const = 0;
    // The rig's mode number as its name.
    virtual QString modeToString(int mode) const = 0;

    // ---- The radio's state (frequencies in MHz, from the last poll) ----
    // The rig port of the current port type is open.
    virtual bool portIsOpen() const = 0;
    // The frequency lies in the selected model's tuning range.
    virtual bool canTune(double megahertz) const = 0;
    virtual double getRxFrequency() const = 0;
    // The split VFO when in split.
    virtual double getTxFrequency() const = 0;
    // 0 when the port is closed.
    virtual double getSplitKhz() const = 0;
    // "0.0" when not in split, else the split in "%g" form.
    virtual QString currentSplitKhz() const = 0;
    virtual QString getRxBand() const = 0;
    virtual QString currentRadioMode() const = 0;
    virtual QString currentMappedMode() const = 0;
    virtual QString currentPower() const = 0;
    virtual double currentPowerMultiplier() const = 0;
    virtual QString currentDriverName() const = 0;
    virtual QString radioDriverName() const = 0;
    virtual QDateTime lastBandChange() const = 0;
    virtual QDateTime lastFrequencyChange() const = 0;
    virtual QDateTime radioLastTuned() const = 0;
    virtual bool pollingDisabled() const = 0;
    virtual void setPollingDisabled(bool disabled) = 0;
    virtual QStringList radioModes() const = 0;
    virtual QStringList native_modes() const = 0;
    virtual bool radioHasModeIndex(int index) const = 0;
    virtual bool debug() const = 0;
    virtual void setDebugState(bool on) = 0;
    virtual QString mappedModeForString(const QString &mode) const = 0;
    virtual QString mappedModeForNativeIndex(int index) const = 0;
    virtual QString radioMappedUSBDMode() const = 0;
    virtual QString radioMappedLSBDMode() const = 0;
    // The native mode number (1-based); 12 (USB) for an empty or unknown name.
    virtual int modeStringToNum(const QString &mode) const = 0;

    // ---- Tuning: now on the caller's thread, or through the radio queue ----
    virtual void setModeNumeric(int mode) = 0;
    virtual void setModeNumericQueued(int mode) = 0;
    virtual void setHertz(quint64 hertz) = 0;
    virtual void setHertzQueued(quint64 hertz) = 0;
    // The spot's frequency in the band plan's mode, with its QSX as split.
    virtual void queueTuneWithSpot(const std::shared_ptr<DXSpotObject> &spot) = 0;
    // The frequency in the band plan's mode.
    virtual void queueTuneWithFrequency(double megahertz) = 0;
    virtual void queueFrequencyAndModeString(double megahertz, const QString &mode) = 0;
    virtual void queueSplitkHz(double kilohertz) = 0;
    virtual void setTxFrequencyMHzQueued(double megahertz) = 0;
    // Retunes to the receive frequency plus the offset.
    virtual void radioBump(qint64 hertz) = 0;

    // ---- Control from scripts, links and other programs ----
    // True once its own start (startRadioController) has finished, with or
    // without a radio.
    virtual bool pollThreadRunning() const = 0;
    // 1 when the radio reports transmit (split), else 0.
    virtual int radioInTransmit() const = 0;
    virtual int radioInSplit() const = 0;
    // "ON" or "OFF" keys or unkeys the transmitter; any other text does nothing.
    virtual void setPTT(const QString &state) = 0;
    virtual void setPTTQueued(const QString &state) = 0;
    virtual void sendCWMacro(const QString &macro) = 0;
    virtual void setRadioVolume(double volume) = 0;
    virtual void setRadioSquelch(double squelch) = 0;
    // Asks the radio for a fresh radio report.
    virtual void getRadioReport() = 0;
    // The rig window's frequency display, mode pop-up and power field.
    virtual void displayFrequency(double megahertz) = 0;
    virtual void selectModeItem(const QString &mode) = 0;
    virtual void displayPower(const QString &power) = 0;

    // ---- The visual band scan ----
    // A copy of the sweep's readings, safe to keep while the sweep goes on.
    virtual QList<SignalStrengthReading> visualScanArray() const = 0;
    virtual bool scaleVisualScan() const = 0;
    virtual qint64 stepCycles() const = 0;
    virtual quint64 sweepCycles() const = 0;
    virtual qint64 vfoCenterScanCycles() const = 0;
    // Drops the readings (the band map tuned to another band).
    virtual void emptyVisualScanReadings() = 0;
};
