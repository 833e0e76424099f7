/*
 * Connects the update code to the running program. Two static functions turn the stored update
 * settings into the values ProgramUpdates works with, while the member functions pass jobs to the
 * app's queues, read and set its flags, and start the reload of a data file in whichever
 * controller holds it. Nearly all state lives in the app, reached through one unowned reference
 * that must stay valid as long as this object. Controllers are looked up on each call, so one that
 * appears or goes away later is handled without any registration here.
 */
#include "app/AppUpdatesHost.h"

#include "app/AppSettings.h"
#include "app/UpdateSettings.h"

#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "app/ControllerSet.h"
#include "awards/NullAwardsControl.h"
#include "bandplan/BandPlanController.h"
#include "log/entry/LookupController.h"
#include "maps/NullMapsControl.h"
#include "spots/cluster/NullClusterControl.h"
#include "spots/intake/NullSpotStoreControl.h"
#include "app/PrefsWindowController.h"
#include "platform/DispatchQueue.h"
#include "reference/QBDXCCController.h"
#include "reference/QBGeolocController.h"

#include <QApplication>
#include <chrono>

// Starts from the defaults that DataFileSources carries and replaces an address only where a
// setting has text.
DataFileSources AppUpdatesHost::dataFileSources(const UpdateSettings &settings)
{
    DataFileSources sources;
    auto read = [](const Setting<QString> &setting, QString &value) {
        // A setting of blanks alone trims to empty and leaves the default standing. For example, "
        // " changes nothing, while " x " stores "x".
        const QString stored = setting.value().trimmed();
        if (!stored.isEmpty())
            value = stored;
    };
    // Taken straight from makerSiteBase(), without the blank test that the four server settings
    // below go through.
    sources.makerBase = settings.makerSiteBase();
    read(settings.lotwActivityServer, sources.lotwBase);
    read(settings.skccListServer, sources.skccBase);
    read(settings.eqslAgListServer, sources.eqslBase);
    read(settings.masterScpServer, sources.scpBase);
    return sources;
}

ProgramUpdates::Settings AppUpdatesHost::programUpdateSettings(const UpdateSettings &settings)
{
    ProgramUpdates::Settings result;
    result.sources = dataFileSources(settings);
    const QString installerPath = settings.installerPath.value().trimmed();
    // The path already in a fresh ProgramUpdates::Settings stays when the setting is blank.
    if (!installerPath.isEmpty())
        result.installerPath = installerPath;
    // The file is read once and the same list goes to all three download steps, so the data files,
    // the version check and the installer accept the same extra authorities. A new step that makes
    // its own connections needs the list as well, or a private server would work for some steps
    // and not others.
    const QList<QSslCertificate> extraCa =
        DataFileUpdater::certificatesFromFile(settings.extraCaFile.value().trimmed());
    result.dataFiles.extraCaCertificates = extraCa;
    result.versionCheck.extraCaCertificates = extraCa;
    result.installer.extraCaCertificates = extraCa;
    return result;
}

AppUpdatesHost::AppUpdatesHost(AppController &app)
    : m_app(app)
{
}

const AppFolderPaths &AppUpdatesHost::paths() const { return m_app.paths(); }

// The four functions that queue work on the app's or the main queue move the job along, so
// whatever it captures must still be valid when it runs, which may be after the caller has
// returned.
void AppUpdatesHost::onReloadQueue(std::function<void()> job) { m_app.queues().reload->async(std::move(job)); }

void AppUpdatesHost::onMainQueue(std::function<void()> job) { DispatchQueue::main()->async(std::move(job)); }

void AppUpdatesHost::onMainQueueAfter(int msecs, std::function<void()> job)
{
    // The plain int becomes a typed duration here; callers must pass milliseconds, so 1500 means
    // one and a half seconds.
    DispatchQueue::main()->after(std::chrono::milliseconds(msecs), std::move(job));
}

void AppUpdatesHost::onUpdateQueue(std::function<void()> job) { m_app.queues().update->async(std::move(job)); }

void AppUpdatesHost::onBackgroundQueueAfter(int msecs, std::function<void()> job)
{
    m_app.queues().background->after(std::chrono::milliseconds(msecs), std::move(job));
}

bool AppUpdatesHost::checkForUpdatesEnabled() const
{
    return m_app.settings().general.checkForUpdates.value();
}

// Writes the same setting that checkForUpdatesEnabled() reads, so the next query sees the change.
void AppUpdatesHost::setCheckForUpdatesEnabled(bool on) { m_app.settings().general.checkForUpdates.set(on); }

void AppUpdatesHost::postNotification(const QString &title, const QString &body)
{
    m_app.showNotificationWithTitle(title, body);
}

bool AppUpdatesHost::midnightActionScheduled() const { return m_app.midnightActionScheduled(); }

void AppUpdatesHost::setMidnightActionScheduled(bool scheduled) { m_app.setMidnightActionScheduled(scheduled); }

void AppUpdatesHost::showAutoUpdateStatus(const QString &text)
{
    m_app.prefsWindow()->showAutoUpdateText(text);
}

bool AppUpdatesHost::shuttingDown() const { return m_app.shuttingDown(); }

void AppUpdatesHost::setUpdatingFiles(bool updating) { m_app.setUpdatingFiles(updating); }

void AppUpdatesHost::checkFolders() { m_app.checkFolders(); }

QString AppUpdatesHost::bandPlanPopupName() const
{
    return m_app.settings().views.bandPlanName.value();
}

void AppUpdatesHost::databaseChanged(const QString &caller) { m_app.databaseChanged(caller); }

bool AppUpdatesHost::soundsOn() const { return m_app.settings().general.sounds.value(); }

// Sounds without asking soundsOn(), so a caller that respects the operator's choice has to test
// that first.
void AppUpdatesHost::playDing() { QApplication::beep(); }

// The reference lists belong to the reference-data service; each reload is
// skipped when the service could not be created.
#define VLMR_FORWARD_TO_DXCC(method)                                                                                   \
    void AppUpdatesHost::method()                                                                                      \
    {                                                                                                                  \
        if (QBDXCCController *dxcc = m_app.dxccController())                                                           \
            dxcc->method();                                                                                            \
    }

// Each line defines one member that fetches the controller, tests it and calls the method of the
// same name, so a name must exist in both classes. loadCountries() is left out of this list
// because it has map work to do as well.
VLMR_FORWARD_TO_DXCC(loadBearings)
VLMR_FORWARD_TO_DXCC(loadZips)
VLMR_FORWARD_TO_DXCC(loadCQSuggestions)
VLMR_FORWARD_TO_DXCC(loadITUSuggestions)
VLMR_FORWARD_TO_DXCC(loadCities)
VLMR_FORWARD_TO_DXCC(resetDxccCache)
VLMR_FORWARD_TO_DXCC(loadDxccs)
VLMR_FORWARD_TO_DXCC(loadClubLogCountries)
VLMR_FORWARD_TO_DXCC(loadSummits)
VLMR_FORWARD_TO_DXCC(loadCWops)
VLMR_FORWARD_TO_DXCC(loadParks)
VLMR_FORWARD_TO_DXCC(loadLotw)
VLMR_FORWARD_TO_DXCC(loadSkccs)
VLMR_FORWARD_TO_DXCC(loadeQSL_AG)

#undef VLMR_FORWARD_TO_DXCC

// Main queue: the country list, then the 2D map's labels and its redraw.
void AppUpdatesHost::loadCountries()
{
    // Only the list load depends on this controller; the map steps below run either way.
    if (QBDXCCController *dxcc = m_app.dxccController())
        dxcc->loadCountries();
    MapsControl &maps = orNull<NullMapsControl>(m_app.controllers().maps);
    maps.arrangeCountryLabels();
    maps.setNeedsDisplay(AppController::TwoDMap);
}

void AppUpdatesHost::loadSigPrefixes() { orNull<NullClusterControl>(m_app.controllers().cluster).loadSigPrefixes(); }

void AppUpdatesHost::loadDXClusters() { orNull<NullClusterControl>(m_app.controllers().cluster).loadDXClusters(); }

void AppUpdatesHost::loadCQZONEAwards() { orNull<NullAwardsControl>(m_app.controllers().awards).loadCQZONEAwards(); }

void AppUpdatesHost::loadDXCCAwards() { orNull<NullAwardsControl>(m_app.controllers().awards).loadDXCCAwards(); }

void AppUpdatesHost::loadPropagationURLs() { orNull<NullMapsControl>(m_app.controllers().maps).loadPropagationURLs(); }

void AppUpdatesHost::loadIotaAwards() { m_app.loadIotaAwards(); }

void AppUpdatesHost::fillInIotaStats() { m_app.fillInIotaStats(); }

void AppUpdatesHost::loadCustomerList()
{
    orNull<NullSpotStoreControl>(m_app.controllers().spotStore).loadCustomerList();
}

void AppUpdatesHost::loadGeoloc()
{
    // The loaded flag takes the result of this load. Without a controller it keeps its earlier
    // value instead of being cleared.
    if (QBGeolocController *geoloc = m_app.geolocController())
        m_app.setGeolocsLoaded(geoloc->loadGeoloc());
}

void AppUpdatesHost::loadRejectedPrefixes() { m_app.loadRejectedPrefixes(); }

void AppUpdatesHost::loadBandPlanPopup()
{
    // Two things can be absent, the entry panel and its band plan; the conditional folds both into
    // one null test, and the reload is then skipped.
    if (BandPlanController *plan = m_app.entryPanel() ? m_app.entryPanel()->bandPlan() : nullptr)
        plan->loadBandPlanPopup();
}

void AppUpdatesHost::loadBandPlan(const QString &name)
{
    if (BandPlanController *plan = m_app.entryPanel() ? m_app.entryPanel()->bandPlan() : nullptr)
        plan->loadBandPlan(name);
}

void AppUpdatesHost::loadContests()
{
    // Same double test as for the band plan: no panel or no lookup controller means no reload.
    if (LookupController *panel = m_app.entryPanel() ? m_app.entryPanel()->lookupController() : nullptr)
        panel->loadContests();
}
