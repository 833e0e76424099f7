#pragma once

#include "spots/intake/SpotIndexSets.h"

class FilteredSpotList;

#include <QDateTime>
#include <QString>
#include <QSet>
#include <QStringList>
#include <chrono>
#include <memory>

class DXSpotObject;

// What the spot store asks of the delegate. The application implements it
// (AppSpotStore); tests hand a fake. "Any thread" methods are called from
// the spot-store or spot-index queue; "main" ones on the main thread only.
class SpotStoreHost
{
public:
    virtual ~SpotStoreHost() = default;

    // ---- Any thread ----
    virtual bool shuttingDown() const = 0;
    virtual double stationLatitude() const = 0;
    virtual double stationLongitude() const = 0;
    // The very spot record the spot table has selected (kept from ageing),
    // or null.
    virtual std::shared_ptr<DXSpotObject> selectedSpot() const = 0;
    // The spot history takes every stored spot (it keeps only cluster,
    // outside and decoded spots).
    virtual void addSpotToHistory(const std::shared_ptr<DXSpotObject> &spot) = 0;
    // An aged-out spot leaves the TCI radio's panadapter (when that feed is
    // on and the radio is open for spots).
    virtual void spotAgedOut(const std::shared_ptr<DXSpotObject> &spot) = 0;
    // The station pictures: whether a logged contact or a stored spot still
    // uses the base call's thumbnail (the caller holds the spot lock), and
    // dropping the thumbnails no one uses any more.
    virtual bool thumbnailInUse(const QString &baseCall) = 0;
    virtual void purgeCachedThumbnailsWithKeys(const QStringList &keys) = 0;
    // When the last ageing pass ended (the heart beat ages only after 120 s
    // without one).
    virtual void setTimeOfLastSpotAgeCheck(const QDateTime &when) = 0;
    // The flag that keeps the index rebuild and the worked-band-map job
    // from running on top of each other.
    virtual bool bandMapCalculationRunning() const = 0;
    virtual void setBandMapCalculationRunning(bool running) = 0;
    // Sets the flag when it is clear, as one compare-and-set where the flag
    // is shared between threads; false when it was already set.
    virtual bool tryStartBandMapCalculation()
    {
        if (bandMapCalculationRunning())
            return false;
        setBandMapCalculationRunning(true);
        return true;
    }
    // The new spot index, swapped in whole.
    virtual void setSpotIndex(const SpotIndexSets &sets) = 0;
    // The store finished saving the session's spots.
    virtual void setSessionSpotsSaved(bool saved) = 0;
    // The data folder (the session spots file, the data-file updates) and
    // the data_files folder shipped with the program.
    virtual QString dataPath() const = 0;
    virtual QString shippedDataFilesPath() const = 0;
    // The fellow users' base calls, swapped in whole.
    virtual void setRegisteredUsersSet(const QSet<QString> &users) = 0;
    // The spot table's filtered list, which the qualified forms answer while
    // the table shows it; null while there is no spot table.
    virtual FilteredSpotList *filteredSpotList() { return nullptr; }

    // ---- Main ----
    // The redisplay, in the order the store calls them: the 2D map, the
    // alarm count, the spot table, the history and band map when shown, and
    // the spot the maps show as the current one.
    virtual void mapSpotsChanged() = 0;
    virtual void countAlarms() = 0;
    virtual void reloadClusterSpotsData() = 0;
    virtual void reloadShownSpotViews() = 0;
    virtual void showSpotAllPanels(const std::shared_ptr<DXSpotObject> &spot) = 0;
    // The follow-up of one new spot: the spot table's and the panadapters'
    // filters, the panadapter feeds, then the watched calls (refreshed, and
    // their alarm raised for a new spot of a watched call).
    virtual bool spotQualifiesForTable(const std::shared_ptr<DXSpotObject> &spot) = 0;
    virtual bool spotQualifiesForPanadapter(const std::shared_ptr<DXSpotObject> &spot) = 0;
    virtual void sendSpotToPanadapters(const std::shared_ptr<DXSpotObject> &spot) = 0;
    virtual void spotStored(const std::shared_ptr<DXSpotObject> &spot) = 0;
    // The progress panel of a long session-spots load or save: shown with
    // its text and bar in front, then hidden with the main window brought
    // back to the front.
    virtual void showProgressPanel(const QString &text) = 0;
    virtual void hideProgressPanel() = 0;
    // The log's worked status of the stored spots is recomputed once the
    // delay has passed (restored spots were worked against another log).
    virtual void databaseChangedAfter(std::chrono::milliseconds delay, const QString &sender) = 0;
    // After a clear or hide command: every spot view reloads.
    virtual void reloadTables() = 0;
    // After a clear command the panadapter feeds catch up: the lookup spots
    // are gone (the feeds are resent), or every spot is (they are reset).
    virtual void spotsCleared(bool allSpots) = 0;
};
