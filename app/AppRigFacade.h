#pragma once

#include "awards/AwardsControl.h"
#include "core/SignalStrengthReading.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>

class AppController;
class DXSpotObject;
class QWidget;

// The delegate's facade to the rig, the rotor and its compass, the spot
// views and maps, the award data sources and the QSL designer. AppController
// inherits it, so these are the delegate's own names. The rig operations
// guard the radio (only with its port open, only to a frequency the model
// can tune) and fall back to the entry panel when no radio is connected.
// Frequencies are MHz unless the name says otherwise.
class AppRigFacade
{
public:
    explicit AppRigFacade(AppController &app);
    AppRigFacade(const AppRigFacade &) = delete;
    AppRigFacade &operator=(const AppRigFacade &) = delete;

    // Whole hertz of a frequency, rounded to the nearest (halves away from
    // zero); nothing for a value that is not finite, below 0 or too large
    // for a radio.
    static std::optional<quint64> wholeHertz(double megahertz);
    // The same for an offset, which may be negative.
    static std::optional<qint64> wholeHertzOffset(double megahertz);

    // ---- Rig ----
    void setFrequencyMHz(double megahertz);
    void setFrequencyMHzQueued(double megahertz);
    void setTxFrequencyMHzQueued(double megahertz);
    void queueFrequencyAndModeString(double megahertz, const QString &mode);
    // Announces the tune on both broadcasts (each behind its switch), then
    // the radio goes to the spot's frequency, its band plan's mode and its
    // QSX split through the radio queue; a spot without a frequency changes
    // nothing.
    void queueTuneWithSpot(const std::shared_ptr<DXSpotObject> &spot);
    // The frequency in its band plan's mode; nothing is announced.
    void queueTuneWithFrequency(double megahertz);
    void queueSplitkHz(double kilohertz);
    void setModeWithString(const QString &mode);
    void setModeWithStringQueued(const QString &mode);
    int modeStringToNum(const QString &mode) const;
    bool canTune(double megahertz) const;
    double getSplitKhz() const;
    double getRxFrequency() const;
    double getTxFrequency() const;
    // Texts for scripting and the peers: "%0.5f" MHz or "0.0"; the rig's
    // split text or "0.0"; the mapped mode or "".
    QString currentFrequency() const;
    QString currentSplitKhz() const;
    QString currentMappedMode() const;
    double currentRxMhz() const;
    double currentTxMhz() const;
    bool radioConnected() const;
    // The rig's, or the entry panel's without a radio.
    QString currentRadioMode() const;
    QString currentBand() const;
    bool radioTunedToFrequency(double megahertz) const;
    bool radioTunedToBand(const QString &band) const;
    QString currentPower() const;
    double currentPowerMultiplier() const;
    QString currentDriverName() const;
    QString radioDriverName() const;
    QString mappedModeForString(const QString &mode) const;
    QString mappedModeForNativeIndex(int index) const;
    QString radioMappedUSBDMode() const;
    QString radioMappedLSBDMode() const;
    QDateTime lastBandChange() const;
    QDateTime lastFrequencyChange() const;
    QDateTime radioLastTuned() const;
    bool pollingDisabled() const;
    // Sends the change only when the value differs.
    void setPollingDisabled(bool disabled);
    QStringList getRadioModesArray() const;
    bool radioHasModeIndex(int index) const;
    bool radioHasModeString(const QString &mode) const;
    bool radioDebug() const;
    void radioBump(double megahertzOffset);
    QList<SignalStrengthReading> visualScanArray() const;
    bool scaleVisualScan() const;
    qint64 getStepCycles() const;
    quint64 getSweepCycles() const;
    qint64 getVfoCenterScanCycles() const;
    void radioDebugStateChanged(bool on);

    // ---- Control operations of scripts, links and other programs ----
    // The rig's own start has finished (true while no rig controller exists).
    bool pollThreadRunning() const;
    // -1 while the port is closed, else the rig's 1 or 0.
    int radioInTransmit() const;
    int radioInSplit() const;
    // These act only while the port is open.
    void setPTT(const QString &state);
    void setPTTQueued(const QString &state);
    void sendCWMacro(const QString &macro);
    void setRadioVolume(double volume);
    void setRadioSquelch(double squelch);
    // Sets the mode mapping, then asks an open radio for a fresh report.
    void setModeMappingCommand(const QString &radioMode, const QString &logMode);
    // With the port open the radio is tuned (when it can be) or set to the
    // mode; closed, the rig's display and the entry panel's fields show it.
    void setLogFrequency(const QString &megahertz);
    void setLogMode(const QString &mode);

    // ---- Rotor and compass ----
    void autoRotateToLatitude(double latitude, double longitude, const QString &band);
    double rotorReadbackAzimuth() const;
    void displayCompass(double azimuth, double elevation, double distance, const QString &callSign);
    void displayRotor(double azimuth, double elevation);
    // A click on the compass: short path, no distance known.
    void compassBeam(double heading);
    // Toward the station being logged, short or long path.
    void goToBeam();
    void goToReverse();

    // ---- Spot views and maps ----
    // Hands the spot to the spot store; nothing while the program shuts down.
    void addSpotToList(const std::shared_ptr<DXSpotObject> &spot, bool display);
    void reloadTables();
    void selectSpotByCall(const QString &call);
    // Other programs' spots and cluster lines, for the cluster controller.
    void processExternalClusterSpot(const QVariantMap &spot);
    void processExternalClusterLine(const QVariantMap &line);
    // quenbrySDR asked for its spot feed and band plan again.
    void qbsdrRequestedUpdate();
    void addCallToDxpedions(const QString &call);
    // The watched calls gather their contacts and spots again; main thread.
    void refreshWatchedCalls();
    // The spot store's hook, on the main thread after each stored spot: the
    // watched calls refresh and raise their alarm for a new band and mode.
    void watchedCallsSpotStored(const std::shared_ptr<DXSpotObject> &spot);
    // The spot table's filters: whether the spot would be shown, and whether
    // the band boxes follow the radio's band. Any thread.
    bool spotQualifiesForTable(const DXSpotObject &spot) const;
    bool clusterBandFiltersFollowRadio() const;
    // Stores the IOTA reference whose area holds the spot's position into the
    // spot; no (and nothing changed) for a spot without a usable position or
    // outside every IOTA area.
    bool geolocateSpotIota(DXSpotObject *spot);

    // ---- Award data sources ----
    quint32 fastDxccStatus(int dxcc) const;
    bool dxccValidForDate(int dxcc, const QDateTime &date) const;
    QString getDXCCName(int dxcc) const;
    // The state award list's US state names (the fifty states and DC).
    bool validUSStateName(const QString &text) const;
    bool validUSStateAbbreviation(const QString &text) const;
    QString stateNameToAbbreviation(const QString &name) const;
    // A log search when the band or the mode counts, else the last award table.
    quint32 getDxccStatus(int dxcc, bool checkBand, const QString &band, bool checkMode, const QString &mode,
                          bool bothAnd) const;
    std::optional<CqZoneAward> findCQZone(int zone) const;
    QList<VuccAward> vucc_award_array() const;
    QHash<QString, quint32> vucc_award_dictionary() const;
    bool vuccOnly() const;
    quint32 fastIotaStatus(const QString &reference) const;
    std::optional<IotaAward> getIota(const QString &reference) const;
    void loadIotaAwards();
    void fillInIotaStats();

    // ---- QSL designer ----
    void drawQSL();
    // Redraws the card and answers the view that shows it.
    QWidget *qsl_image();

private:
    void tuneHertz(double megahertz, bool queued, const char *caller);
    void setModeWithString(const QString &mode, bool queued);
    void turnBeamToLoggedStation(bool longPath);
    void redrawMapsOnMainQueue();

    AppController &m_app;
};
