/*
 * Stands in for a radio controller with fixed answers, so a caller holding a RigControl can use it
 * without a special case. Commands are dropped and not queued for later, and queries describe a
 * closed port at zero frequency. The class keeps no state, so a setter never shows in a later
 * getter: after setPollingDisabled(true), pollingDisabled() still answers false.
 */
#pragma once

#include "rig/core/RigControl.h"

// The RigControl of an absent controller: does nothing and gives the answers the
// delegate relies on when the controller is not there: no radio, port closed.
class NullRigControl : public RigControl
{
public:
    void startRadioController() override {}
    void heartbeat() override {}
    void portsChanged(bool, const QStringList &) override {}
    void updateSymLinks() override {}
    void shutDown() override {}
    void receiveSleepNote(const QString &) override {}
    void receiveWakeNote(const QString &) override {}
    void darkWindowsChanged(bool) override {}
    QString radioNameToLog() const override { return QString(); }
    double stationPower() const override { return 0.0; }
    QString modeToString(int) const override { return QString(); }

    bool portIsOpen() const override { return false; }
    bool canTune(double) const override { return false; }
    double getRxFrequency() const override { return 0.0; }
    double getTxFrequency() const override { return 0.0; }
    double getSplitKhz() const override { return 0.0; }
    // Text for the same zero that getSplitKhz gives; unlike an empty string it still parses as a
    // number.
    QString currentSplitKhz() const override { return QStringLiteral("0.0"); }
    QString getRxBand() const override { return QString(); }
    QString currentRadioMode() const override { return QString(); }
    QString currentMappedMode() const override { return QString(); }
    QString currentPower() const override { return QString(); }
    // One is the neutral factor: a power of 100 stays 100, where 0.0 would wipe it out.
    double currentPowerMultiplier() const override { return 1.0; }
    QString currentDriverName() const override { return QString(); }
    // Absent, it has nothing left to start.
    bool pollThreadRunning() const override { return true; }
    int radioInTransmit() const override { return 0; }
    int radioInSplit() const override { return 0; }
    void setPTT(const QString &) override {}
    void setPTTQueued(const QString &) override {}
    void sendCWMacro(const QString &) override {}
    void setRadioVolume(double) override {}
    void setRadioSquelch(double) override {}
    void getRadioReport() override {}
    void displayFrequency(double) override {}
    void selectModeItem(const QString &) override {}
    void displayPower(const QString &) override {}
    QString radioDriverName() const override { return QString(); }
    // A default QDateTime is null and isValid() is false for it, which tells "never" from a real
    // time.
    QDateTime lastBandChange() const override { return QDateTime(); }
    QDateTime lastFrequencyChange() const override { return QDateTime(); }
    QDateTime radioLastTuned() const override { return QDateTime(); }
    bool pollingDisabled() const override { return false; }
    void setPollingDisabled(bool) override {}
    QStringList radioModes() const override { return {}; }
    QStringList native_modes() const override { return {}; }
    bool radioHasModeIndex(int) const override { return false; }
    bool debug() const override { return false; }
    void setDebugState(bool) override {}
    // The name comes back unmapped, so "CW" stays "CW"; a native index has no name to fall back on
    // and gives an empty string.
    QString mappedModeForString(const QString &mode) const override { return mode; }
    QString mappedModeForNativeIndex(int) const override { return QString(); }
    QString radioMappedUSBDMode() const override { return QString(); }
    QString radioMappedLSBDMode() const override { return QString(); }
    // The same number for any text, even an empty one. It does not mean that the mode is
    // available: radioHasModeIndex answers false for 12 as for every other index.
    int modeStringToNum(const QString &) const override { return 12; }
    void setModeNumeric(int) override {}
    void setModeNumericQueued(int) override {}
    void setHertz(quint64) override {}
    void setHertzQueued(quint64) override {}
    // The spot is not kept, so the call does not extend its lifetime.
    void queueTuneWithSpot(const std::shared_ptr<DXSpotObject> &) override {}
    void queueTuneWithFrequency(double) override {}
    void queueFrequencyAndModeString(double, const QString &) override {}
    void queueSplitkHz(double) override {}
    void setTxFrequencyMHzQueued(double) override {}
    void radioBump(qint64) override {}
    QList<SignalStrengthReading> visualScanArray() const override { return {}; }
    bool scaleVisualScan() const override { return false; }
    // Zero step, sweep and centre go with the empty array, the same answers MyRadioController
    // gives before its scan job exists. Code that divides by the step has to test for zero first.
    qint64 stepCycles() const override { return 0; }
    quint64 sweepCycles() const override { return 0; }
    qint64 vfoCenterScanCycles() const override { return 0; }
    void emptyVisualScanReadings() override {}
};
