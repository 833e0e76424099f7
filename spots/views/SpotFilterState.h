#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <array>

class SpotFilterSettings;

// One unchanging picture of the spot table's filters. The main thread makes
// a new one after every change and publishes it whole, so the qualification
// tests read it from any thread without a lock and never see half a change.
struct SpotFilterState
{
    static constexpr int bandCount = 14;
    static constexpr double kilometresPerMile = 1.609344;
    static constexpr double milesPerKilometre = 0.6213711;
    // Indexes of the band flags, in box order.
    enum Band { band160M, band80M, band60M, band40M, band30M, band20M, band17M, band15M, band12M, band10M,
                band6M, band4M, band2M, band70cm };

    std::array<bool, bandCount> bands{true, true, true, true, true, true, true,
                                      true, true, true, true, true, true, true};
    bool phone = true;
    bool cw = true;
    bool data = true;
    bool local = false;
    bool worked = true;
    bool confirmed = true;
    bool ignoreBand = false;
    bool onlyCq = false;
    bool rejectCalls = false;
    QString rejectedCallsString;
    bool rejectCallsOnBandToday = false;
    bool workedTodayFilterMode = false;
    bool workedTodayFilterPota = false;
    bool kilometerValues = false;
    double localDistanceKm = 1000.0 * kilometresPerMile;
    QString callSearchString;
    int searchCallCategory = 1;
    bool clusterBandFiltersFollowRadio = false;

    // The rejected-calls text read: upper-case calls, base calls, spotters
    // or entity names; and frequencies (MHz), each rejecting 5 kHz above it.
    QSet<QString> rejectedCalls;
    QList<double> rejectedFreqs;

    // Short cuts: a test whose filter lets everything pass.
    bool allBandsQualify = true;
    bool allModesQualify = true;
    bool allDistancesQualify = true;
    bool allWorkedQualify = true;
    bool allCallsQualify = true;
    bool allSpotsQualify = true;

    // The saved filters (the search text is never saved).
    static SpotFilterState fromSettings(SpotFilterSettings &settings);
    // Writes every saved filter back, and the two "saved" marks.
    void save(SpotFilterSettings &settings) const;

    // Rebuilds the rejected lists from the text (empty unless rejectCalls).
    void reloadRejectedCalls();
    // Recomputes the short cuts from the filters.
    void computeShortcuts();
    bool includeAllBands() const;
    bool includeAllModes() const;
    bool includeAllSpotterDistances() const { return !local; }
    bool includeAllWorked() const { return worked && confirmed; }
    bool includeAllCalls() const;
    // The ignore-band box means something only while a worked box is off.
    bool ignoreBandEnabled() const { return !worked || !confirmed; }
};
