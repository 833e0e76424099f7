#include "app/AppSpotStore.h"

#include "app/AppController.h"
#include "app/AppMapStatus.h"
#include "app/AppSettings.h"
#include "app/HeartBeat.h"
#include "app/MainTabs.h"
#include "app/MainWindow.h"
#include "pictures/QSLPictures.h"
#include "maps/NullMapsControl.h"
#include "sdr/radio/NullSdrSpotsControl.h"
#include "records/DXSpotObject.h"
#include "spots/intake/FilteredSpotList.h"
#include "spots/intake/NullSpotHistoryControl.h"
#include "spots/intake/SpotSettings.h"
#include "spots/intake/SpotStore.h"
#include "spots/views/NullBandsControl.h"
#include "spots/views/NullSpotTableControl.h"
#include "updates/UpdateProgress.h"

AppSpotStore::AppSpotStore(AppController &app)
    : m_app(app)
{
    const AppControllerQueues &queues = app.queues();
    // The locks are the AppController's own, so the store and other code that takes them guard the
    // same data. The main queue is handed over as the third queue for work that belongs on the
    // main thread.
    m_store = std::make_unique<SpotStore>(
        *this, app.settings().spots,
        SpotStore::Locks{app.dxSpotsArrayLock(), app.allSpotSetsLock(), app.alarmSpotsLock()},
        SpotStore::Queues{queues.spotStore, queues.spotIndex, DispatchQueue::main()});
    // Ageing asks the pictures whether a stored spot still shows a station's
    // thumbnail.
    app.qslPictures().setSpotArrayHasBaseCall(
        [store = m_store.get()](const QString &baseCall) { return store->spotArrayHasBaseCall(baseCall); });
}

// The body runs before the members are destroyed, so the pictures lose the callback while the
// store it points to is still alive.
AppSpotStore::~AppSpotStore()
{
    m_app.qslPictures().setSpotArrayHasBaseCall({});
}

bool AppSpotStore::shuttingDown() const { return m_app.shuttingDown(); }
double AppSpotStore::stationLatitude() const { return m_app.stationLatitude(); }
double AppSpotStore::stationLongitude() const { return m_app.stationLongitude(); }

std::shared_ptr<DXSpotObject> AppSpotStore::selectedSpot() const
{
    return orNull<NullSpotTableControl>(m_app.controllers().spotTable).selectedSpot();
}

void AppSpotStore::addSpotToHistory(const std::shared_ptr<DXSpotObject> &spot)
{
    orNull<NullSpotHistoryControl>(m_app.controllers().spotHistory).addSpotToHistory(spot);
}

void AppSpotStore::spotAgedOut(const std::shared_ptr<DXSpotObject> &spot)
{
    SdrSpotsControl &sdrSpots = orNull<NullSdrSpotsControl>(m_app.controllers().sdrSpots);
    // Only the SunSDR feed is told of single spots that age out. The message names the spot by its
    // combined callsign, so the spot must not be null when this feed is on.
    if (m_app.settings().spots.sunSdrSpots.value() && sdrSpots.sunSDROpenForSpots())
        sdrSpots.sendWebSocketMessage(QStringLiteral("spot_delete"), {spot->combinedCallsign});
}

bool AppSpotStore::thumbnailInUse(const QString &baseCall) { return m_app.thumbnailInUse(baseCall); }

void AppSpotStore::purgeCachedThumbnailsWithKeys(const QStringList &keys)
{
    m_app.purgeCachedThumbnailsWithKeys(keys);
}

// The stamp and the running flag are kept by the heart beat and not here, so other users of the
// heart beat see the same state.
void AppSpotStore::setTimeOfLastSpotAgeCheck(const QDateTime &when) { m_app.heartBeat().setSpotAgeCheckStamp(when); }
bool AppSpotStore::bandMapCalculationRunning() const { return m_app.heartBeat().bandMapCalculationRunning(); }

void AppSpotStore::setBandMapCalculationRunning(bool running)
{
    m_app.heartBeat().setBandMapCalculationRunning(running);
}

bool AppSpotStore::tryStartBandMapCalculation() { return m_app.heartBeat().tryStartBandMapCalculation(); }

void AppSpotStore::setSpotIndex(const SpotIndexSets &sets)
{
    // All seven sets are handed over at each call, so the caller must supply the whole index and
    // not just the sets that changed.
    m_app.setAllSpotCallsSet(sets.calls);
    m_app.setAllSpotGridsSet(sets.grids);
    m_app.setAllSpotSotasSet(sets.sotas);
    m_app.setAllSpotPotasSet(sets.potas);
    m_app.setAllSpotWwffsSet(sets.wwffs);
    m_app.setAllSpotStatesSet(sets.states);
    m_app.setAllSpotProvincesSet(sets.provinces);
}

void AppSpotStore::setSessionSpotsSaved(bool saved) { m_app.setSessionSpotsSaved(saved); }

// ---- Main thread ----

void AppSpotStore::mapSpotsChanged()
{
    // Names only the 2D map; this call does not announce the change for the 3D map.
    orNull<NullMapsControl>(m_app.controllers().maps).spotsChanged(AppController::TwoDMap);
}

void AppSpotStore::countAlarms() { m_app.countAlarms(); }

void AppSpotStore::reloadClusterSpotsData()
{
    orNull<NullSpotTableControl>(m_app.controllers().spotTable).reloadClusterSpotsData();
}

// The history while its page is shown; the band map while its page or its
// own window is.
void AppSpotStore::reloadShownSpotViews()
{
    const ControllerSet &k = m_app.controllers();
    const int page = m_app.mainTabs().getMainTabIndex();
    if (page == MainTabs::HistoryPage)
        orNull<NullSpotHistoryControl>(k.spotHistory).reloadHistoryData();
    // Independent of the test above: with the History page in front and the band map in its own
    // window, both are refreshed. On any other page without that window, neither is.
    if (page == MainTabs::BandsPage || m_app.detachedBandsActive())
        orNull<NullBandsControl>(k.bands).setNeedsDisplay();
}

// The spot becomes the last spot, which the maps show when they come
// forward; the map panels on screen show it now, and the status line
// describes it. A skimmer spot stays off the maps while the 2D map hides
// skimmers.
void AppSpotStore::showSpotAllPanels(const std::shared_ptr<DXSpotObject> &spot)
{
    // Must come before the maps are called: showLastSpot gets only a map number, so the spot
    // itself has to be in place by then.
    m_app.setLastSpot(spot);
    m_app.mapStatus().line().displaySpotStatus(spot);
    BandsControl &bands = orNull<NullBandsControl>(m_app.controllers().bands);
    // The band map goes by its own skimmer setting, separate from the maps' one, so a skimmer spot
    // can appear on one and not on the other. A null spot is not passed to the band map.
    if (spot && (!spot->dxde_skimmer || bands.showSkimmers()))
        bands.showBandSpot(spot);
    MapsControl &maps = orNull<NullMapsControl>(m_app.controllers().maps);
    // Leaves before the 2D, 3D and web maps alike. A null spot does not stop here: the active map
    // panels are still asked to show the last spot, and the web map receives the null.
    if (spot && spot->dxde_skimmer && !maps.showSkimmers())
        return;
    for (const int map : {AppController::TwoDMap, AppController::ThreeDMap}) {
        // A panel not on screen is skipped, as it picks up the last spot when it comes forward.
        if (m_app.mainTabs().mapPanelActive(map))
            maps.showLastSpot(map);
    }
    maps.showSpotOnWebMap(spot);
}

bool AppSpotStore::spotQualifiesForTable(const std::shared_ptr<DXSpotObject> &spot)
{
    return orNull<NullSpotTableControl>(m_app.controllers().spotTable).spotQualifiesForTable(spot);
}

bool AppSpotStore::spotQualifiesForPanadapter(const std::shared_ptr<DXSpotObject> &spot)
{
    return orNull<NullSdrSpotsControl>(m_app.controllers().sdrSpots).spotQualifiesForPanadapter(spot);
}

// Each radio whose feed is on and that is there to take spots.
void AppSpotStore::sendSpotToPanadapters(const std::shared_ptr<DXSpotObject> &spot)
{
    const SpotSettings &spots = m_app.settings().spots;
    SdrSpotsControl &sdrSpots = orNull<NullSdrSpotsControl>(m_app.controllers().sdrSpots);
    // The three tests are separate, so one spot can go to several radios. Whether the Quenbry SDR
    // is running is asked of the AppController, the other two of the SDR spots control.
    if (spots.quenbrySdrSpots.value() && m_app.quenbrySDRRunning())
        sdrSpots.sendqbsdrSpot(spot);
    if (spots.smartSdrSpots.value() && sdrSpots.flexOpenForSpots())
        sdrSpots.sendSmartSDRSpot(spot);
    if (spots.sunSdrSpots.value() && sdrSpots.sunSDROpenForSpots())
        sdrSpots.sendSunSDRSpot(spot);
}

void AppSpotStore::spotStored(const std::shared_ptr<DXSpotObject> &spot)
{
    m_app.watchedCallsSpotStored(spot);
}

QString AppSpotStore::dataPath() const { return m_app.dataPath(); }
QString AppSpotStore::shippedDataFilesPath() const { return m_app.shippedDataFilesPath(); }
void AppSpotStore::setRegisteredUsersSet(const QSet<QString> &users) { m_app.setRegisteredUsersSet(users); }

// The spot table's list, when the table in place keeps one.
FilteredSpotList *AppSpotStore::filteredSpotList()
{
    // Null both when no table is in place and when the table is of another kind, so callers must
    // test the result. The list stays owned elsewhere.
    return dynamic_cast<FilteredSpotList *>(m_app.controllers().spotTable);
}

void AppSpotStore::showProgressPanel(const QString &text)
{
    if (UpdateProgress *panel = m_app.progressPanel()) {
        panel->setStatusText(text);
        panel->showProgress();
    }
}

void AppSpotStore::hideProgressPanel()
{
    if (UpdateProgress *panel = m_app.progressPanel())
        panel->hideProgress();
    // Runs whether or not there was a progress panel, so the main window returns to the front and
    // takes the focus.
    if (MainWindow *window = m_app.mainWindow()) {
        window->raise();
        window->activateWindow();
    }
}

void AppSpotStore::databaseChangedAfter(std::chrono::milliseconds delay, const QString &sender)
{
    // The delayed call captures the controller's pointer and not this, so it does not depend on
    // this object still being there when the delay ends.
    AppController *app = &m_app;
    DispatchQueue::main()->after(delay, [flags = m_app.runFlags(), app, sender] {
        // The order matters: flags is the lambda's own copy and can be read at any time, while app
        // may be used only once gone is known to be false. A change due during shutdown is
        // dropped.
        if (!flags->gone && !app->shuttingDown())
            app->databaseChanged(sender);
    });
}

void AppSpotStore::reloadTables() { m_app.reloadTables(); }

// With the lookup spots gone the feeds are resent; with every spot gone they
// are emptied (a TCI radio is then given what is left, the own station).
void AppSpotStore::spotsCleared(bool allSpots)
{
    const SpotSettings &spots = m_app.settings().spots;
    SdrSpotsControl &sdrSpots = orNull<NullSdrSpotsControl>(m_app.controllers().sdrSpots);
    // Settled once for both cases below; each needs the feed switch on and the radio present.
    const bool qbsdr = spots.quenbrySdrSpots.value() && m_app.quenbrySDRRunning();
    const bool flex = spots.smartSdrSpots.value() && sdrSpots.flexOpenForSpots();
    const bool sunSdr = spots.sunSdrSpots.value() && sdrSpots.sunSDROpenForSpots();
    if (!allSpots) {
        // Tests only that the radio is running, not qbsdr, because the band plan notice is due
        // even with the spot feed off. Running with the feed off therefore gives the notice
        // without a reload; in the case where every spot is cleared, the same state sends nothing.
        if (m_app.quenbrySDRRunning()) {
            if (spots.quenbrySdrSpots.value())
                sdrSpots.reloadqbsdrSpots();
            sdrSpots.bandPlanNotification();
        }
        if (flex)
            sdrSpots.reloadSmartSDRSpots();
        if (sunSdr)
            sdrSpots.resetSunSDRSpots();
        return;
    }
    if (qbsdr)
        sdrSpots.resetQbsdrSpotsNotification();
    if (flex)
        sdrSpots.resetSmartSDRSpots();
    if (sunSdr) {
        // Reset first, then reload: the other way round would wipe what the reload had just sent.
        sdrSpots.resetSunSDRSpots();
        sdrSpots.reloadSunSDRSpots();
    }
}
