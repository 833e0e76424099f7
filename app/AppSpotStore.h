/*
 * Declares the object that holds the spot store and implements SpotStoreHost, the interface
 * through which intake code reaches the program. Control passes both ways: program code gets at
 * the store through store(), while the overrides take the questions and notices that come back.
 * AppController and SpotStore are only declared by name here, so code that calls into either one
 * has to include its header itself.
 */
#pragma once

#include "spots/intake/SpotStoreHost.h"

#include <memory>

class AppController;
class SpotStore;

// The delegate's side of the spot store: owns the program's one SpotStore,
// made once the delegate has its queues and locks, and answers the store's
// questions from the controllers, the settings, the heart beat and the
// pictures.
class AppSpotStore : public SpotStoreHost
{
public:
    explicit AppSpotStore(AppController &app);
    // Defined out of line because SpotStore is an incomplete type here, and unique_ptr needs the
    // full class to delete it.
    ~AppSpotStore() override;

    // Dereferences m_store without a test, so the store must exist before the first call. The
    // reference is valid only while this object keeps the store.
    SpotStore &store() const { return *m_store; }

    bool shuttingDown() const override;
    double stationLatitude() const override;
    double stationLongitude() const override;
    std::shared_ptr<DXSpotObject> selectedSpot() const override;
    void addSpotToHistory(const std::shared_ptr<DXSpotObject> &spot) override;
    void spotAgedOut(const std::shared_ptr<DXSpotObject> &spot) override;
    bool thumbnailInUse(const QString &baseCall) override;
    void purgeCachedThumbnailsWithKeys(const QStringList &keys) override;
    void setTimeOfLastSpotAgeCheck(const QDateTime &when) override;
    bool bandMapCalculationRunning() const override;
    void setBandMapCalculationRunning(bool running) override;
    bool tryStartBandMapCalculation() override;
    void setSpotIndex(const SpotIndexSets &sets) override;
    void setSessionSpotsSaved(bool saved) override;

    void mapSpotsChanged() override;
    void countAlarms() override;
    void reloadClusterSpotsData() override;
    void reloadShownSpotViews() override;
    void showSpotAllPanels(const std::shared_ptr<DXSpotObject> &spot) override;
    bool spotQualifiesForTable(const std::shared_ptr<DXSpotObject> &spot) override;
    bool spotQualifiesForPanadapter(const std::shared_ptr<DXSpotObject> &spot) override;
    void sendSpotToPanadapters(const std::shared_ptr<DXSpotObject> &spot) override;
    void spotStored(const std::shared_ptr<DXSpotObject> &spot) override;
    QString dataPath() const override;
    QString shippedDataFilesPath() const override;
    void setRegisteredUsersSet(const QSet<QString> &users) override;
    FilteredSpotList *filteredSpotList() override;
    void showProgressPanel(const QString &text) override;
    void hideProgressPanel() override;
    void databaseChangedAfter(std::chrono::milliseconds delay, const QString &sender) override;
    void reloadTables() override;
    void spotsCleared(bool allSpots) override;

private:
    // Not owned; the controller must outlive this object.
    AppController &m_app;
    std::unique_ptr<SpotStore> m_store;
};
