#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

class BandPlanLookup;
class QSOObject;

// What the delegate asks of the entry panel.
// Whoever creates the controller hands it to the delegate; while it is absent the
// delegate skips its steps, and NullEntryPanelControl answers in its place.
class EntryPanelControl
{
public:
    virtual ~EntryPanelControl() = default;

    // Five-second duties.
    virtual void cacheStatisticsTimer() = 0;
    virtual void checkTimeOn() = 0;
    virtual void savePrefs() = 0;
    // The feature switch; main thread, before the start.
    virtual void setAllowLocalWeather(bool allowed) = 0;
    virtual void shutDown() = 0;

    // ---- The panel's answers and operations the delegate passes on ----
    // Logs the selected tab's contact; caller names who asked ("logQSO").
    virtual void logIt(const QString &caller) = 0;
    // The call of the selected tab, cleaned.
    virtual QString activeCallSign() const = 0;
    // When the panel last tried to log a contact.
    virtual QDateTime lastQSO() const = 0;
    // The panel's own currentBand and currentRadioMode (the selected tab's),
    // the delegate's answers when no radio is connected.
    virtual QString panelBand() const = 0;
    virtual QString panelRadioMode() const = 0;
    virtual void manualFrequencyChange(const QString &megahertz, const QString &mode) = 0;
    virtual void modeHasChanged(const QString &mode) = 0;
    // Shows a logged contact in the panel, now or through the panel's queue.
    virtual void displayQSO(const std::shared_ptr<QSOObject> &qso) = 0;
    virtual void displayQSOImmediate(const std::shared_ptr<QSOObject> &qso) = 0;
    // The latitude and longitude of the station being logged, in degrees.
    virtual double latitude_to_log() const = 0;
    virtual double longitude_to_log() const = 0;
    // Rate and duplicates.
    virtual double qsosPerMinute() const = 0;
    virtual bool modeDupes() const = 0;
    virtual bool bandDupes() const = 0;
    // Lookups also fetch the local time (non-zero) or not (0).
    virtual double autoLookupTime() const = 0;
    // Which online logbooks the panel uploads to.
    virtual bool hrdLogInUse() const = 0;
    virtual bool clubLogInUse() const = 0;
    virtual bool eqslInUse() const = 0;
    virtual bool lotwInUse() const = 0;
    virtual bool qrzLogInUse() const = 0;
    // The panel's band plan, asked from any thread; nullptr while absent.
    virtual const BandPlanLookup *bandPlanLookup() const = 0;
    // Downloads the service's confirmation report when its settings are complete.
    virtual void lotwConfirmations() = 0;
    virtual void eqslConfirmations() = 0;
};
