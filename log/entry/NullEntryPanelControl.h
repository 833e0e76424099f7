/*
 * Stands in wherever an EntryPanelControl is expected, so that callers need no null test on the
 * controller itself. Commands are dropped without a trace, and queries answer with empty text,
 * zero, false or null. It holds no state, so the order of calls does not matter.
 */
#pragma once

#include "log/entry/EntryPanelControl.h"

// The EntryPanelControl of an absent controller: does nothing and gives the answers the
// delegate relies on when the controller is not there.
class NullEntryPanelControl : public EntryPanelControl
{
public:
    void cacheStatisticsTimer() override {}
    void checkTimeOn() override {}
    void savePrefs() override {}
    void setAllowLocalWeather(bool) override {}
    void shutDown() override {}

    // The contact is not logged and the caller gets no sign of that.
    void logIt(const QString &) override {}
    QString activeCallSign() const override { return QString(); }
    // A default QDateTime is null and invalid, so a caller has to test it before calculating with
    // it.
    QDateTime lastQSO() const override { return QDateTime(); }
    QString panelBand() const override { return QString(); }
    QString panelRadioMode() const override { return QString(); }
    void manualFrequencyChange(const QString &, const QString &) override {}
    void modeHasChanged(const QString &) override {}
    void displayQSO(const std::shared_ptr<QSOObject> &) override {}
    void displayQSOImmediate(const std::shared_ptr<QSOObject> &) override {}
    // Zero here means no position, yet it cannot be told from a real point on the equator or the
    // prime meridian.
    double latitude_to_log() const override { return 0.0; }
    double longitude_to_log() const override { return 0.0; }
    double qsosPerMinute() const override { return 0.0; }
    bool modeDupes() const override { return false; }
    bool bandDupes() const override { return false; }
    double autoLookupTime() const override { return 0.0; }
    bool hrdLogInUse() const override { return false; }
    bool clubLogInUse() const override { return false; }
    bool eqslInUse() const override { return false; }
    bool lotwInUse() const override { return false; }
    bool qrzLogInUse() const override { return false; }
    // The one pointer among the answers: callers must test it for null before looking up a band.
    const BandPlanLookup *bandPlanLookup() const override { return nullptr; }
    void lotwConfirmations() override {}
    void eqslConfirmations() override {}
};
