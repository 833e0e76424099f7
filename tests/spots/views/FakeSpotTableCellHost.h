/*
 * Lets a test decide what the table's cells are told about colours, notes, zones, squares, tuning
 * and spot rates by setting fields and hashes before the cells are asked. Requests that would act
 * on the radio, the rotator or the cluster are noted as calls or counts. Two counters, zoneLookups
 * and placemarkReads, show how often the costlier questions were put, hits and misses alike.
 */
#pragma once

#include "records/DXSpotObject.h"
#include "spots/views/SpotTableCellHost.h"

#include <QHash>
#include <QSet>

// Answers the cells' questions from plain fields and records the Return
// key's actions.
class FakeSpotTableCellHost : public SpotTableCellHost
{
public:
    SpotTableColours colours() const override { return palette; }
    bool noteFileExists(const QString &call) const override { return notes.contains(call); }
    bool hasDXCCException(const QString &call) const override { return exceptions.contains(call); }
    // A mode that is not in the hash comes back as itself, so a test lists just the modes it wants
    // renamed.
    QString mappedModeForString(const QString &mode) const override { return mapped.value(mode, mode); }
    QString mappedModeForNativeIndex(int) const override { return QString(); }
    // The comparison is exact, with no tolerance, so a test must use the same double for the spot
    // and for tunedMhz. The initial -1 means tuned to nothing.
    bool radioTunedToFrequency(double megahertz) const override { return megahertz == tunedMhz; }
    bool radioTunedToBand(const QString &band) const override { return band == tunedBand; }
    QString distanceString(double kilometres) const override { return QString::number(kilometres) + " km"; }
    bool suggestCqZone() const override { return suggest; }
    QString suggestCqZoneForCall(const QString &) override { return suggestion; }
    QString stationCall() const override { return ownCall; }
    std::optional<SpotTableCqZone> findCQZone(int zone) const override
    {
        // Counted before the search, so a repeated question shows up even when the zone is
        // unknown. The counter is mutable because the method is const.
        ++zoneLookups;
        return zones.contains(zone) ? std::optional(zones.value(zone)) : std::nullopt;
    }
    bool tryVuccSquare(const QString &grid, std::optional<SpotTableVuccSquare> &square) const override
    {
        // False means the squares could not be read just now, and square keeps whatever the caller
        // had in it. True with an empty optional means the grid was looked up and not found. A
        // caller has to treat the two differently.
        if (vuccBusy)
            return false;
        square = squares.contains(grid) ? std::optional(squares.value(grid)) : std::nullopt;
        return true;
    }
    // A state that is not in the hash gives 0, the default value of an int.
    int fastWorkedStatusForState(const DXSpotObject &spot) const override { return stateStatuses.value(spot.state); }
    void reverseGeolocateStateSynchronous(DXSpotObject &spot) override
    {
        ++placemarkReads;
        // A hit writes the same text into both state fields of the caller's spot; a miss leaves
        // both as they were, though the read has already been counted.
        if (placemarkStates.contains(spot.combinedCallsign))
            spot.state = spot.postal_state = placemarkStates.value(spot.combinedCallsign);
    }
    // Only the call text is kept, so recording a request does not prolong the life of the spot.
    void requestLookup(const std::shared_ptr<DXSpotObject> &spot) override { lookups.append(spot->combinedCallsign); }
    void queueTuneWithSpot(const std::shared_ptr<DXSpotObject> &spot) override { tunes.append(spot->combinedCallsign); }
    void clusterSpot(const QString &call) override { helperCalls.append(call); }
    void autoRotateToLatitude(double, double, const QString &) override { ++rotations; }
    void setMainStatusText(const QString &text) override { status = text; }
    double spotsPerSecond() const override { return rate; }
    int spotsQueued() const override { return queued; }
    int spotsPerMinute() const override { return perMinute; }
    bool darkWindows() const override { return dark; }
    QString lampFolder() const override { return lamps; }

    SpotTableColours palette;
    QSet<QString> notes;
    QSet<QString> exceptions;
    QHash<QString, QString> mapped;
    double tunedMhz = -1;
    QString tunedBand;
    bool suggest = false;
    QString suggestion;
    QString ownCall;
    QHash<int, SpotTableCqZone> zones;
    mutable int zoneLookups = 0;
    bool vuccBusy = false;
    QHash<QString, SpotTableVuccSquare> squares;
    QHash<QString, int> stateStatuses;
    QHash<QString, QString> placemarkStates;
    int placemarkReads = 0;
    QStringList lookups;
    QStringList tunes;
    QStringList helperCalls;
    int rotations = 0;
    QString status;
    double rate = 0;
    int queued = 0;
    int perMinute = 0;
    bool dark = false;
    QString lamps;
};
