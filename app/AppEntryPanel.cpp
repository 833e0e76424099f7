/*
 * Builds the entry panel, places its parts in the main and preferences windows, and passes
 * requests between the panel and the rest of the program. Construction runs in dependency order:
 * settings, band plan and online logbooks, then the lookup controller that takes pointers to them,
 * then the view and the helpers working on that controller. Afterwards, logging and display
 * requests go to the controller, callbook lookups to AppLookup, and questions about paths, colours
 * and the radio to the application. The destructor takes the parts down by hand, as some widgets
 * sit in windows that may outlive the controller.
 */
#include "app/AppEntryPanel.h"

#include "app/AppBroadcasts.h"
#include "app/AppController.h"
#include "app/AppBulkEdit.h"
#include "app/AppCallbookUpdate.h"
#include "app/AppLookup.h"
#include "app/AppStationTime.h"
#include "app/AppOnlineLogbooks.h"
#include "app/AppSettings.h"
#include "app/ViewSettings.h"
#include "bandplan/BandPlanController.h"
#include "bandplan/BandPlanPanel.h"
#include "app/AppRunFlags.h"
#include "log/entry/CallCompletionDataSource.h"
#include "log/entry/CallCompletionWindow.h"
#include "log/entry/CompletionSettings.h"
#include "log/entry/ContestHelperWindow.h"
#include "log/entry/SpeedLogWindow.h"
#include "log/entry/LogCompletionDataSource.h"
#include "app/AppContestHelperHost.h"
#include "log/store/QSODataSource.h"
#include <QPushButton>
#include "app/MainTabs.h"
#include "app/MainWindow.h"
#include "platform/DispatchQueue.h"
#include "log/entry/EntryPanelPrefsPage.h"
#include "app/PrefsWindowController.h"
#include "log/entry/EntryPanelSettings.h"
#include "log/entry/LookupControllerResources.h"
#include "log/entry/EntryPanelView.h"
#include "log/entry/GoogleEarthSender.h"
#include "log/entry/LookupController.h"
#include "log/entry/LookupPages.h"
#include "log/entry/RecordCompletionService.h"
#include "log/entry/StationPictureWells.h"
#include "app/AppPictureCaptions.h"
#include "log/entry/StationPictures.h"
#include "app/AppStationLocation.h"
#include "station/GeoCoder.h"
#include "records/DXSpotObject.h"
#include "core/CallSign.h"
#include "records/QSOObject.h"
#include "platform/Clock.h"
#include "rig/core/NullRigControl.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>

namespace {

// The radio in the controllers' slot when asked: a controller may be handed
// in after the panel is made.
std::function<const RigControl &()> radioInPlace(AppController &app)
{
    // Captures the application, not the rig, so the slot is read again at each call. The caller
    // gets a reference and has no pointer to test.
    return [&app]() -> const RigControl & { return orNull<NullRigControl>(app.controllers().rig); };
}

} // namespace

// C++ initialises members in the order the class declares them, whatever the order of this list.
// The controller takes raw pointers to the settings, logbooks and band plan, so those must stay
// declared before it. The band plan and the controller also receive this panel as their host while
// it is still being built, before the lookup helpers exist.
AppEntryPanel::AppEntryPanel(AppController &app)
    : m_app(app)
    // The DXCC service is made later in the start; until then nothing resolves.
    , m_recordCompletion(std::make_unique<RecordCompletionService>(
          app.settings().station, [&app] { return app.dxccController(); }, radioInPlace(app)))
    , m_settings(std::make_unique<EntryPanelSettings>(
          EntryPanelSettings::Shared{&app.settings().general.sounds, &app.settings().general.alarmSoundTitle}))
    , m_bandPlan(std::make_unique<BandPlanController>(*this, app.settings().views.bandPlanName,
                                                      app.settings().views.customBandPlanPath))
    , m_onlineLogbooks(std::make_unique<AppOnlineLogbooks>(app, *m_settings))
    , m_controller(std::make_unique<LookupController>(LookupController::Services{
          this, app.qsoDataSource(), m_settings.get(), m_onlineLogbooks.get(), &app.broadcasts(), m_bandPlan.get(), this,
          &m_app.stationLocation().geoCoder(), &app.settings().station, radioInPlace(app)}))
{
    // frequencyToBand everywhere answers from this plan from now on.
    BandPlanLookup::install(m_bandPlan.get());
    m_view = new EntryPanelView(m_controller.get(), m_settings.get());
    // The band plan's pop-up, table and buttons: a page beside the main
    // window's tabs, where a table has room.
    m_bandPlanPanel = new BandPlanPanel(m_bandPlan.get());
    app.mainTabs().addRadioRotorPanel(m_bandPlanPanel, QStringLiteral("Band Plan"));
    app.mainWindow()->setRadioRotorView(app.mainTabs().vfoRotatorTabView());
    // The buttons stay off until a rotor is connected (AppRotor enables them).
    m_view->beamButton()->setEnabled(false);
    m_view->reverseBeamButton()->setEnabled(false);
    app.mainWindow()->setEntryPanel(m_view);
    m_controller->awakeFromNib(QCoreApplication::applicationVersion());
    // The duplicate light's lamps; a missing picture leaves the light empty.
    m_view->setLampFolder(app.shippedDataFilesPath() + QStringLiteral("/lamps"));
    // The panel follows the windows' appearance.
    QObject::connect(&app.settings().views, &SettingsGroup::changed, m_view, [this](const QString &key) {
        if (key != QLatin1String("vlmr_dark_windows") && key != QLatin1String("vlmr_dark_windows_options"))
            return;
        // The block runs later on the main queue, when the panel may be gone. The panel owns the
        // controller, so a live QPointer also shows that the captured panel can still be used. The
        // setting is read when the block runs: two changes made before then give two calls, both
        // with the latest answer.
        DispatchQueue::main()->async([controller = QPointer<LookupController>(m_controller.get()), this] {
            if (controller)
                controller->darkWindowsChanged(m_app.darkWindows());
        });
    });
    m_prefsPage = new EntryPanelPrefsPage(m_controller.get(), m_settings.get());
    // Tab indexes count from zero, so 1 makes this the second page; Qt appends a page whose index
    // is out of range.
    app.prefsWindow()->prefsTabView()->insertTab(1, m_prefsPage, QStringLiteral("Lookup"));
    // The logbooks had to exist before the controller, so they can only be given it here, together
    // with the finished preferences page.
    m_onlineLogbooks->start(*m_controller, m_prefsPage);
    // The bulk edit shares the panel's record completion and works on a queue from the
    // controller's resources, so it has to go before both.
    m_bulkEdit = std::make_unique<AppBulkEdit>(app, *m_recordCompletion,
                                               m_controller->resources().queue(LookupQueue::lookup_mark_selected));
    m_lookup = std::make_unique<AppLookup>(app, *m_controller, *m_settings);
    m_stationTime = std::make_unique<AppStationTime>(app, *m_controller);
    m_callbookUpdate = std::make_unique<AppCallbookUpdate>(app, *m_controller, *m_settings);
    // The lookup and the callbook update refer to each other, so neither constructor can take the
    // other; the links are set once both exist. The destructor cuts the lookup's link before the
    // update goes.
    m_callbookUpdate->setLookup(m_lookup.get());
    m_lookup->setCallbookUpdate(m_callbookUpdate.get());
    m_callbookUpdate->addMenuItem(app.mainWindow()->logMenu());
    m_bulkEdit->addMenuItem(app.mainWindow()->logMenu());
    app.observeEveryWindowClose(m_controller.get(), [this](QWidget *) {
        // The quick-entry window tells its own closing (SpeedLogWindow::closed); other windows are ignored.
        m_controller->windowWillClose(LookupController::ClosingWindow::other);
    });

    // Downloads use a queue and a network session from the controller's resources, so the pictures
    // must be destroyed before the controller.
    m_pictures = std::make_unique<StationPictures>(
        this, m_controller->resources().queue(LookupQueue::lookup_qsl_image_download),
        PictureDownload::sessionFetch(m_controller->resources().qb_medium_timeout_session()));
    m_wells = std::make_unique<StationPictureWells>(m_pictures.get());
    app.mainWindow()->setStationPicturePanel(m_wells->panel());
    m_pictureCaptions = std::make_unique<AppPictureCaptions>(m_app);
    m_pictureCaptions->watchWells(*m_wells, *m_pictures);
    m_pictureCaptions->watchAddressFields(*m_view);
    QLineEdit *call = m_view->lineEdit(EntryField::callSignTextField);
    // Qt emits editingFinished on Return or Enter and also when the field loses focus, so leaving
    // the field can start a lookup too. The slot uses m_lookup, which is already made at this
    // point.
    QObject::connect(call, &QLineEdit::editingFinished, m_view, [this] { lookUpTypedCall(); });
    // The station display hands its pictures, colours and maps to this side.
    m_controller->setStationDisplayHost(this);
    QObject::connect(m_controller.get(), &LookupController::mainStatusChanged, m_view,
                     [this](const QString &text) { m_app.mainWindow()->setStatusText(text); });
    setUpCompletionWindows();
    setUpSpeedLog();
}

// The call completion list and the contest helper: tool windows the View
// menu shows, fed by the panel's call fields.
void AppEntryPanel::setUpCompletionWindows()
{
    m_completionSettings = std::make_unique<CompletionSettings>();
    // The data source keeps to the settings made just above, and a call it hands back takes the
    // same path as other lookups by call, clean-up included.
    m_callCompletion = std::make_unique<CallCompletionDataSource>(
        *m_completionSettings, [this](const QString &call) { lookupThisCall(call); });
    m_controller->setCallCompletionDataSource(m_callCompletion.get());
    m_callCompletionWindow = new CallCompletionWindow(m_callCompletion.get());
    QMenu *view = m_app.mainWindow()->viewMenu();
    view->addSeparator();
    QAction *showCompletion = view->addAction(QStringLiteral("Call Completion"));
    showCompletion->setObjectName(QStringLiteral("callCompletionMenuItem"));
    // The window is the connection's context object, so deleting it in the destructor also ends
    // the connection, even if the menu item lives on in the main window. The raise is needed
    // because showing a window that is already visible does not bring it to the front.
    QObject::connect(showCompletion, &QAction::triggered, m_callCompletionWindow, [window = m_callCompletionWindow] {
        window->show();
        window->raise();
    });

    m_contestHelperHost = std::make_unique<AppContestHelperHost>(m_app, *m_controller);
    m_logCompletion = std::make_unique<LogCompletionDataSource>(*m_contestHelperHost, *m_completionSettings);
    m_contestHelperWindow = new ContestHelperWindow(m_logCompletion.get());
    QObject::connect(m_controller.get(), &LookupController::callTyped, m_logCompletion.get(),
                     &LogCompletionDataSource::callChanged);
    QObject::connect(m_contestHelperWindow->resetTimersButton(), &QPushButton::clicked, m_controller.get(),
                     &LookupController::resetCounters);
    // The helper searches a snapshot of the log, taken again after each change.
    if (QSODataSource *store = m_app.qsoDataSource()) {
        // The snapshot is renewed only while the helper's window is visible, so log changes cost
        // no copying when it is hidden. Without a store there is nothing to follow and the
        // connection is left out.
        QObject::connect(store, &QSODataSource::changed, m_logCompletion.get(), [helper = m_logCompletion.get()] {
            if (helper->windowVisible())
                helper->refreshSnapshot();
        });
    }
    QAction *showHelper = view->addAction(QStringLiteral("Contest Helper"));
    showHelper->setObjectName(QStringLiteral("contestHelperMenuItem"));
    QObject::connect(showHelper, &QAction::triggered, m_contestHelperWindow, [window = m_contestHelperWindow] {
        window->show();
        window->raise();
    });
}

// The order matters: widgets go before the sources they show, and helpers before the controller
// whose queues and sessions they use. Members not released here follow after the body, in reverse
// order of declaration; the call completion source is one of them, so it outlives the controller
// that was given a pointer to it.
AppEntryPanel::~AppEntryPanel()
{
    // The tool windows go first, while their data sources still exist. Clearing the pointers makes
    // the accessors answer null during the rest of the teardown.
    delete m_callCompletionWindow;
    m_callCompletionWindow = nullptr;
    delete m_contestHelperWindow;
    m_contestHelperWindow = nullptr;
    delete m_speedLogWindow;
    m_speedLogWindow = nullptr;
    m_logCompletion.reset();
    // A download still under way ends before the wells and the delegate go;
    // their panel and the band plan's stand in the main window, which may
    // outlive the controller, and go with what they show.
    delete m_wells->panel();
    m_wells.reset();
    m_pictures.reset();
    // The view lives in the main window and the page in the preferences
    // window, which may outlive the controller.
    // The clients go before the sessions and queues of the panel they use.
    m_onlineLogbooks.reset();
    m_bulkEdit.reset();
    // Lookups still on the lookup queue finish before the update they answer goes.
    m_lookup->setCallbookUpdate(nullptr);
    m_controller->resources().queue(LookupQueue::lookup_lookup)->sync([] {});
    m_callbookUpdate.reset();
    m_stationTime.reset();
    m_lookup.reset();
    // Deleting a child widget takes it out of its Qt parent, so the window will not delete it
    // again. The page and the view are plain pointers and must still exist here, whereas the band
    // plan panel's QPointer turns null if its window has already deleted it, and deleting null
    // does nothing.
    delete m_prefsPage;
    delete m_view;
    delete m_bandPlanPanel.data();
    // Goes after its view and helpers but before the band plan and settings, to which it holds
    // pointers.
    m_controller.reset();
    // The installed plan is shared by the whole program. It is cleared only if it is still this
    // one, so a plan installed later by someone else stays, and it is cleared before the object is
    // freed so that no stale pointer remains.
    if (BandPlanLookup::installed() == m_bandPlan.get())
        BandPlanLookup::install(nullptr);
    m_bandPlan.reset();
}

const BandPlanLookup *AppEntryPanel::bandPlanLookup() const { return m_bandPlan.get(); }
QString AppEntryPanel::bandPlansPath() const { return m_app.paths().bandPlansPath; }
QString AppEntryPanel::shippedDataFilesPath() const { return m_app.shippedDataFilesPath(); }
void AppEntryPanel::shippedPlanInUse(const QString &fileName, const QString &reason)
{
    m_app.shippedListInUse(fileName, reason);
}
// Reported through the same application call as a shipped band plan, but with a path where the
// plan gives a file name.
void AppEntryPanel::contestListRefused(const QString &path, const QString &reason)
{
    m_app.shippedListInUse(path, reason);
}
bool AppEntryPanel::radioHasModeString(const QString &mode) const { return m_app.radioHasModeString(mode); }
QColor AppEntryPanel::defaultTableTextColor() const { return m_app.defaultTableTextColor(); }

void AppEntryPanel::startLookupController()
{
    m_controller->startLookupController();
}

// The forwarders from here on use the controller without a check: it exists from the initialiser
// list until the destructor releases it.
void AppEntryPanel::logIt(const QString &caller) { m_controller->logIt(caller); }
QString AppEntryPanel::activeCallSign() const { return m_controller->activeCallSign(); }
QDateTime AppEntryPanel::lastQSO() const { return m_controller->lastQSO(); }
QString AppEntryPanel::panelBand() const { return m_controller->currentBand(); }
QString AppEntryPanel::panelRadioMode() const { return m_controller->currentRadioMode(); }
void AppEntryPanel::manualFrequencyChange(const QString &megahertz, const QString &mode)
{
    m_controller->manualFrequencyChange(megahertz, mode);
}
void AppEntryPanel::modeHasChanged(const QString &mode) { m_controller->modeHasChanged(mode); }
double AppEntryPanel::latitude_to_log() const { return m_controller->latitude_to_log(); }
double AppEntryPanel::longitude_to_log() const { return m_controller->longitude_to_log(); }
void AppEntryPanel::displayQSO(const std::shared_ptr<QSOObject> &qso) { m_controller->displayQSO(qso); }
// The controller takes the record itself here, so a null pointer is dropped before it is
// dereferenced. displayQSO hands its pointer on as it is, null included.
void AppEntryPanel::displayQSOImmediate(const std::shared_ptr<QSOObject> &qso)
{
    if (qso)
        m_controller->displayQSOImmediate(*qso);
}
bool AppEntryPanel::radioConnected() const { return m_app.radioConnected(); }
// The pointer is borrowed: the panel keeps ownership, and the bulk edit uses the same object.
RecordCompletionHost *AppEntryPanel::adifHost() { return m_recordCompletion.get(); }

void AppEntryPanel::shutDown()
{
    m_controller->shutDown();
}

void AppEntryPanel::savePrefs()
{
    m_controller->savePrefs();
}

void AppEntryPanel::setAllowLocalWeather(bool allowed)
{
    m_controller->setAllowLocalWeather(allowed);
}

void AppEntryPanel::lookUpTypedCall()
{
    m_lookup->entryPoints().lookupCallSign(true);
}

void AppEntryPanel::lookupThisCall(const QString &call)
{
    m_lookup->entryPoints().lookupThisCall(CallSign::cleanUpCall(call));
}

// Handled by the controller's pages, not the callbook entry points, and the call is passed as
// given, without the clean-up lookupThisCall applies.
void AppEntryPanel::lookupWWW(const QString &call)
{
    m_controller->pages().lookupWWW(call);
}

void AppEntryPanel::lookupSpot(const SpotRecord &spot, bool allowCache)
{
    m_lookup->entryPoints().lookupSpot(spot, allowCache);
}

void AppEntryPanel::delayedLookup(const SpotRecord &spot, bool allowCache)
{
    m_lookup->entryPoints().delayedLookup(spot, allowCache);
}

// An empty record is ignored, because the entry point takes the spot itself; lookupSpot and
// delayedLookup pass the record on untested.
void AppEntryPanel::lookUpReporter(const SpotRecord &spot)
{
    if (spot)
        m_lookup->entryPoints().lookUpReporter(*spot);
}

// The interface carries the follow-up as a plain int, which is turned into a FollowUp here, so
// callers must pass a number that stands for one of its values.
bool AppEntryPanel::cacheOnlyLookupFromSpot(const SpotRecord &spot, const QString &baseCallSign, double age,
                                            bool display, int followUp, const std::shared_ptr<QSOObject> &qsoToUpdate)
{
    return m_lookup->dispatcher().cacheOnlyLookupFromSpot(spot, baseCallSign, age, display, FollowUp(followUp),
                                                          qsoToUpdate);
}

void AppEntryPanel::lookUpPrevious() { m_lookup->entryPoints().lookUpPrevious(); }
void AppEntryPanel::lookupDXde() { m_lookup->entryPoints().lookupDXde(); }

// The station time helper is made after the controller has woken and released before the
// controller goes; a request at either end is dropped. Shared ownership lets the copy live on
// after this call returns, and the caller's spot is left unchanged.
void AppEntryPanel::lookupLocalTimeOrWeather(const DXSpotObject &spot, bool allowCache)
{
    // The display's spot is its own; the lookups fill a copy.
    if (m_stationTime)
        m_stationTime->localTime().lookupLocalTimeOrWeather(std::make_shared<DXSpotObject>(spot), allowCache);
}

// A static call that needs no station time helper, so it can answer even when that helper does not
// exist.
QString AppEntryPanel::diurnalEventStringForSpot(const DXSpotObject &spot) const
{
    return StationLocalTime::diurnalEventStringForSpot(spot);
}
