#include "app/AppEntryPanel.h"

#include "app/AppController.h"
#include "app/AppLogHost.h"
#include "app/AppBulkEdit.h"
#include "app/AppCallbookUpdate.h"
#include "app/AppOnlineLogbooks.h"
#include "app/AppSettings.h"
#include "app/AppSetUpOperations.h"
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
#include "app/MainWindow.h"
#include "platform/DispatchQueue.h"
#include "app/PreferencesController.h"
#include "log/entry/EntryPanelPreferences.h"
#include "log/entry/EntryPanelPrefsPage.h"
#include "app/PrefsWindowController.h"
#include "log/entry/EntryPanelSettings.h"
#include "log/entry/LookupControllerResources.h"
#include "log/entry/EntryPanelView.h"
#include "log/entry/LookupController.h"
#include "log/entry/RecordCompletionService.h"
#include "log/entry/StationPictureWells.h"
#include "app/AppPictureCaptions.h"
#include "log/entry/StationPictures.h"
#include "app/AppStationLocation.h"
#include "pictures/FlagImages.h"
#include "app/SystemEvents.h"
#include "app/WindowEventFilter.h"
#include "app/Waking.h"
#include "station/GeoCoder.h"
#include "records/DXSpotObject.h"
#include "core/CallSign.h"
#include "records/QSOObject.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "reference/QBDXCCController.h"
#include "awards/NullAwardsControl.h"
#include "rig/core/NullRigControl.h"
#include "core/GridSquare.h"
#include "spots/intake/CombinedCallSplit.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QRectF>
#include <QTabWidget>

namespace {

// The radio in the controllers' slot when asked: a controller may be handed
// in after the panel is made.
std::function<const RigControl &()> radioInPlace(AppController &app)
{
    return [&app]() -> const RigControl & { return orNull<NullRigControl>(app.controllers().rig); };
}

} // namespace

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
          this, app.qsoDataSource(), m_settings.get(), m_onlineLogbooks.get(), nullptr, m_bandPlan.get(), this,
          &m_app.stationLocation().geoCoder(), &app.settings().station, radioInPlace(app)}))
{
    // frequencyToBand everywhere answers from this plan from now on.
    BandPlanLookup::install(m_bandPlan.get());
    m_view = new EntryPanelView(m_controller.get(), m_settings.get());
    m_view->setBandPlanPanel(new BandPlanPanel(m_bandPlan.get()));
    app.mainWindow()->setEntryPanel(m_view);
    m_controller->awakeFromNib(QCoreApplication::applicationVersion());
    // The duplicate light's lamps; a missing picture leaves the light empty.
    m_view->setLampFolder(app.shippedDataFilesPath() + QStringLiteral("/lamps"));
    // The panel follows the windows' appearance.
    QObject::connect(&app.settings().views, &SettingsGroup::changed, m_view, [this](const QString &key) {
        if (key != QLatin1String("vlmr_dark_windows") && key != QLatin1String("vlmr_dark_windows_options"))
            return;
        DispatchQueue::main()->async([controller = QPointer<LookupController>(m_controller.get()), this] {
            if (controller)
                controller->darkWindowsChanged(m_app.darkWindows());
        });
    });
    m_prefsPage = new EntryPanelPrefsPage(m_controller.get(), m_settings.get());
    app.prefsWindow()->prefsTabView()->insertTab(1, m_prefsPage, QStringLiteral("Lookup"));
    m_onlineLogbooks->start(*m_controller, m_prefsPage);
    m_bulkEdit = std::make_unique<AppBulkEdit>(app, *m_recordCompletion,
                                               m_controller->resources().queue(LookupQueue::lookup_mark_selected));
    m_callbookUpdate = std::make_unique<AppCallbookUpdate>(app, *m_controller, *m_settings);
    m_callbookUpdate->addMenuItem(app.mainWindow()->logMenu());
    m_bulkEdit->addMenuItem(app.mainWindow()->logMenu());
    app.observeEveryWindowClose(m_controller.get(), [this](QWidget *) {
        // The quick-entry window tells its own closing (SpeedLogWindow::closed); other windows are ignored.
        m_controller->windowWillClose(LookupController::ClosingWindow::other);
    });

    m_pictures = std::make_unique<StationPictures>(
        this, m_controller->resources().queue(LookupQueue::lookup_qsl_image_download),
        PictureDownload::sessionFetch(m_controller->resources().qb_medium_timeout_session()));
    m_wells = std::make_unique<StationPictureWells>(m_pictures.get());
    m_view->setPictureWell(m_wells->firstWellPanel());
    m_pictureCaptions = std::make_unique<AppPictureCaptions>(m_app);
    m_pictureCaptions->watchWells(*m_wells, *m_pictures);
    m_pictureCaptions->watchAddressFields(*m_view);
    QLineEdit *call = m_view->lineEdit(EntryField::callSignTextField);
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
    m_callCompletion = std::make_unique<CallCompletionDataSource>(
        *m_completionSettings, [this](const QString &call) { lookupThisCall(call); });
    m_controller->setCallCompletionDataSource(m_callCompletion.get());
    m_callCompletionWindow = new CallCompletionWindow(m_callCompletion.get());
    QMenu *view = m_app.mainWindow()->viewMenu();
    view->addSeparator();
    QAction *showCompletion = view->addAction(QStringLiteral("Call Completion"));
    showCompletion->setObjectName(QStringLiteral("callCompletionMenuItem"));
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

AppEntryPanel::~AppEntryPanel()
{
    delete m_callCompletionWindow;
    m_callCompletionWindow = nullptr;
    delete m_contestHelperWindow;
    m_contestHelperWindow = nullptr;
    delete m_speedLogWindow;
    m_speedLogWindow = nullptr;
    m_logCompletion.reset();
    // A download still under way ends before the wells and the delegate go.
    m_wells.reset();
    m_pictures.reset();
    // The view lives in the main window and the page in the preferences
    // window, which may outlive the controller.
    // The clients go before the sessions and queues of the panel they use.
    m_onlineLogbooks.reset();
    m_bulkEdit.reset();
    m_callbookUpdate.reset();
    delete m_prefsPage;
    delete m_view;
    m_controller.reset();
    if (BandPlanLookup::installed() == m_bandPlan.get())
        BandPlanLookup::install(nullptr);
    m_bandPlan.reset();
}

const BandPlanLookup *AppEntryPanel::bandPlanLookup() const { return m_bandPlan.get(); }
QString AppEntryPanel::bandPlansPath() const { return m_app.paths().bandPlansPath; }
QString AppEntryPanel::shippedDataFilesPath() const { return m_app.shippedDataFilesPath(); }
bool AppEntryPanel::radioHasModeString(const QString &mode) const { return m_app.radioHasModeString(mode); }
QColor AppEntryPanel::defaultTableTextColor() const { return m_app.defaultTableTextColor(); }

void AppEntryPanel::startLookupController()
{
    // The picture buttons and their captions come first (setUpQSLButtons).
    if (!m_qslButtonsSetUp) {
        m_qslButtonsSetUp = true;
        m_wells->setUpQSLButtons(m_app.mainWindow());
    }
    m_controller->startLookupController();
}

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
void AppEntryPanel::displayQSOImmediate(const std::shared_ptr<QSOObject> &qso)
{
    if (qso)
        m_controller->displayQSOImmediate(*qso);
}
bool AppEntryPanel::radioConnected() const { return m_app.radioConnected(); }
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

QString AppEntryPanel::primaryLookupServiceName() const
{
    return m_controller->prefs().primaryLookupServiceName();
}

QString AppEntryPanel::secondaryLookupServiceName() const
{
    return m_controller->prefs().secondaryLookupServiceName();
}

bool AppEntryPanel::fastGeoLocateSpot(const SpotRecord &spot, const QString &zip, const QString &city,
                                      const QString &state, const QString &dxccCountry)
{
    return spot && m_controller->fastGeoLocateSpot(*spot, zip, city, state, dxccCountry);
}

bool AppEntryPanel::darkWindows() const
{
    return m_app.darkWindows();
}

QString AppEntryPanel::stationCallSign() const
{
    return m_app.preferences()->station().callSign;
}

QColor AppEntryPanel::linksColor() const
{
    return m_app.preferences()->color(PreferencesController::Links);
}

QColor AppEntryPanel::unConfirmedColor() const
{
    return m_app.preferences()->color(PreferencesController::UnConfirmed);
}

QColor AppEntryPanel::workedColor() const
{
    return m_app.preferences()->color(PreferencesController::Worked);
}

QColor AppEntryPanel::confirmedColor() const
{
    return m_app.preferences()->color(PreferencesController::Confirmed);
}

QColor AppEntryPanel::tableBlack() const
{
    return m_app.defaultTableTextColor();
}

bool AppEntryPanel::vuccOnly() const
{
    return m_app.vuccOnly();
}

bool AppEntryPanel::tryVuccSquare(const QString &square, std::optional<VuccSquareAward> *entry)
{
    // Before the delegate has woken there is no table to read.
    if (!m_app.waking().locksMade()) {
        entry->reset();
        return true;
    }
    NamedLock &lock = m_app.vuccLock();
    if (!lock.tryLock())
        return false;
    const std::optional<VuccGridAward> award = orNull<NullAwardsControl>(m_app.controllers().awards).vuccSquare(square);
    lock.unlock();
    if (award)
        *entry = VuccSquareAward{award->worked, award->received, award->bands_worked, award->bands_confirmed};
    else
        entry->reset();
    return true;
}

std::optional<QString> AppEntryPanel::summitName(const QString &code)
{
    const SummitPtr summit = m_app.getSummit(code);
    if (!summit)
        return std::nullopt;
    return summit->summitName;
}

std::optional<ParkAnswer> AppEntryPanel::park(const QString &reference)
{
    const ParkPtr found = m_app.getPark(reference);
    if (!found)
        return std::nullopt;
    return ParkAnswer{found->name, found->state().value_or(QString()), found->grid, found->validGeo()};
}

QString AppEntryPanel::distanceString(double kilometres) const
{
    return m_app.distanceString(kilometres);
}

void AppEntryPanel::composeLookupReport(const DXSpotObject &spot) { m_app.composeLookupReport(spot); }

QString AppEntryPanel::mappedModeForString(const QString &mode) const
{
    return m_app.mappedModeForString(mode);
}

DxccPtr AppEntryPanel::splitCallAndGetDXCC(DXSpotObject &spot, const QString &call)
{
    return CombinedCallSplit::splitCallAndGetDXCC(spot, call, *this);
}

bool AppEntryPanel::spotQualifiesForTable(const DXSpotObject &)
{
    // No spot table filters yet: every spot qualifies.
    return true;
}

void AppEntryPanel::checkSpotAlarms(const DXSpotObject &spot)
{
    m_app.checkSpotAlarms(std::make_shared<DXSpotObject>(spot));
}

void AppEntryPanel::showQslPicForCall(const QString &baseCall, const QString &combinedCall, const QString &caption,
                                      const QString &imageUrl, const QString &country, bool allowCache)
{
    // A display still queued when the panel goes finds the pictures gone.
    if (m_pictures && m_pictures->lookupImages())
        m_pictures->showQslPicForCall(baseCall, combinedCall, caption, imageUrl, country, allowCache);
}

DxccPtr AppEntryPanel::getDXCCException(const QString &call)
{
    return m_app.getDXCCException(call);
}

bool AppEntryPanel::validDXCCPrefix(const QString &part)
{
    return m_app.validDXCCPrefix(part);
}

bool AppEntryPanel::suggestCqZone() const
{
    return m_controller->suggestCqZone();
}

bool AppEntryPanel::suggestItuZone() const
{
    return m_controller->suggestItuZone();
}

void AppEntryPanel::gridEdited(const QString &grid)
{
    m_controller->gridEdited(grid, 8);
}

std::optional<ReferencePlace> AppEntryPanel::parkPlace(const QString &reference)
{
    const ParkPtr found = m_app.getPark(reference);
    if (!found)
        return std::nullopt;
    return ReferencePlace{found->name,       found->state().value_or(QString()), found->grid,
                          found->latitude.toDouble(), found->longitude.toDouble(), found->validGeo()};
}

std::optional<ReferencePlace> AppEntryPanel::summitPlace(const QString &code)
{
    const SummitPtr found = m_app.getSummit(code);
    if (!found)
        return std::nullopt;
    return ReferencePlace{found->summitName,          QString(), found->grid, found->latitude.toDouble(),
                          found->longitude.toDouble(), found->validGeo()};
}

void AppEntryPanel::updateMainWindowTitle()
{
    m_app.updateMainWindowTitle();
}

void AppEntryPanel::databaseChanged(const QString &caller)
{
    m_app.databaseChanged(caller);
}

QString AppEntryPanel::currentRadioMode() const
{
    return m_controller->currentRadioMode();
}

void AppEntryPanel::setModeMappingCommand(const QString &radioMode, const QString &loggedMode)
{
    // No mode mapping table in the program yet: the wish is only logged.
    debugLog(QStringLiteral("setModeMappingCommand:radio mode:[%1] logged as:[%2] (no mode mapping)")
                 .arg(radioMode, loggedMode));
}

void AppEntryPanel::beep()
{
    QApplication::beep();
}

void AppEntryPanel::playLogSound()
{
    playSound(QStringLiteral("log"));
}

void AppEntryPanel::playLookupSound()
{
    playSound(QStringLiteral("lookup"));
}

// The program's one sound service plays the panel's sounds too; it lives
// with the set-up operations, which come after the panel and go before it.
bool AppEntryPanel::hasSound(const QString &name) const
{
    AppSetUpOperations *setUp = m_app.setUpOperations();
    return setUp && setUp->sounds().hasSound(name);
}

void AppEntryPanel::playSound(const QString &name)
{
    if (AppSetUpOperations *setUp = m_app.setUpOperations())
        setUp->sounds().playSound(name);
}

int AppEntryPanel::systemSoundIndex(const QString &) const
{
    return -1;
}

void AppEntryPanel::playSystemSound(int)
{
    QApplication::beep();
}

QString AppEntryPanel::thumbnailImageForQSO(const QSOObject &qso)
{
    // The notification shows the thumbnail file, made from the picture when needed.
    const QString base = CallSign::getBaseCall(qso.call());
    if (base.isEmpty() || m_app.thumbnailImageForCall(base).isNull())
        return QString();
    const QString path = m_app.fullThumbPath(base);
    return QFileInfo::exists(path) ? path : QString();
}

void AppEntryPanel::showNotificationWithTitle(const QString &title, const QString &informativeText,
                                              const QString &imagePath)
{
    m_app.showNotificationWithTitle(title, informativeText, imagePath);
}

QString AppEntryPanel::logPath() const
{
    return m_app.logHost()->logPath();
}

QString AppEntryPanel::dataPath() const
{
    return m_app.dataPath();
}

// The log page comes forward unless the log is detached; its search for the
// call arrives with the log search.
void AppEntryPanel::showPreviousContacts(const QString &call)
{
    debugLog(QStringLiteral("showPreviousContacts:%1").arg(call));
    m_app.callProfile(call);
}

// The look-up button goes through the delegate's look-up, as every other
// look-up of a call does.
void AppEntryPanel::lookUpPanelCall(const QString &call) { m_app.lookupThisCall(call); }
bool AppEntryPanel::kmDistance() const { return m_app.kmDistance(); }
void AppEntryPanel::goToBeam() { m_app.goToBeam(); }
void AppEntryPanel::goToReverse() { m_app.goToReverse(); }

QString AppEntryPanel::iotaName(const QString &reference) const
{
    const std::optional<IotaAward> island = m_app.getIota(reference);
    return island ? island->iota_name : QString();
}

void AppEntryPanel::checkTimeOn() { m_controller->checkTimeOn(); }
double AppEntryPanel::qsosPerMinute() const { return m_controller->qsosPerMinute(); }
bool AppEntryPanel::clubLogInUse() const { return m_onlineLogbooks && m_onlineLogbooks->clubLogInUse(); }
bool AppEntryPanel::eqslInUse() const { return m_onlineLogbooks && m_onlineLogbooks->eqslInUse(); }
bool AppEntryPanel::hrdLogInUse() const { return m_onlineLogbooks && m_onlineLogbooks->hrdLogInUse(); }
bool AppEntryPanel::qrzLogInUse() const { return m_onlineLogbooks && m_onlineLogbooks->qrzLogInUse(); }
bool AppEntryPanel::lotwInUse() const { return m_onlineLogbooks && m_onlineLogbooks->lotwInUse(); }
bool AppEntryPanel::bandDupes() const { return m_controller->bandDupes(); }
bool AppEntryPanel::modeDupes() const { return m_controller->modeDupes(); }

DxccPtr AppEntryPanel::getDXCCFromCombinedCall(const QString &call)
{
    return m_recordCompletion->getDXCCFromCombinedCall(call);
}

QString AppEntryPanel::getDXCCName(qint32 number)
{
    return m_recordCompletion->getDXCCName(number);
}

bool AppEntryPanel::fillInQSOBandAndFrequency(QSOObject *qso)
{
    return m_recordCompletion->fillInQSOBandAndFrequency(qso);
}

bool AppEntryPanel::fillInMyStationDetails(QSOObject *qso)
{
    return m_recordCompletion->fillInMyStationDetails(qso);
}

void AppEntryPanel::showStationPicture(const QString &baseCall, const QString &combinedCall, const QString &entity,
                                       const QString &imageUrl, bool clickedClusterLine)
{
    if (!m_pictures || !m_pictures->lookupImages())
        return;
    QString caption = combinedCall;
    if (!entity.isEmpty())
        caption += QStringLiteral(" - ") + FlagImages::capitalizedString(entity);
    const QString base = baseCall.isEmpty() ? CallSign::getBaseCall(combinedCall) : baseCall;
    m_pictures->showQslPicForCall(base, combinedCall, caption, imageUrl, entity, !clickedClusterLine);
}

void AppEntryPanel::lookUpTypedCall()
{
    const QString call = CallSign::cleanUpCall(m_controller->text(EntryField::callSignTextField));
    if (call.isEmpty() || !CallSign::legalQBCallSignString(call))
        return;
    completeWithoutCallbook(spotForCall(call));
}

void AppEntryPanel::lookupThisCall(const QString &call)
{
    const QString cleaned = CallSign::cleanUpCall(call);
    if (cleaned.isEmpty() || !CallSign::legalQBCallSignString(cleaned))
        return;
    // As if typed: the call goes into both tabs' call fields, on the main
    // queue whatever thread asks (scripts, links, other programs).
    const std::shared_ptr<AppRunFlags> flags = m_app.runFlags();
    DispatchQueue::main()->async([this, flags, cleaned] {
        if (flags->gone)
            return;
        if (m_controller) {
            m_controller->setText(EntryField::callSignTextField, cleaned);
            m_controller->setText(EntryField::contestCallSignTextField, cleaned);
        }
        if (MainWindow *window = m_app.mainWindow())
            window->setStatusText(QStringLiteral("lookup %1").arg(cleaned));
        completeWithoutCallbook(spotForCall(cleaned));
    });
}

void AppEntryPanel::lookupSpot(const SpotRecord &spot, bool)
{
    if (!spot || spot->combinedCallsign.isEmpty())
        return;
    if (!spot->spot_qso) {
        spot->spot_qso = std::make_shared<QSOObject>();
        spot->spot_qso->setCall(spot->combinedCallsign);
    }
    completeWithoutCallbook(spot);
}

AppEntryPanel::SpotRecord AppEntryPanel::spotForCall(const QString &call)
{
    auto spot = std::make_shared<DXSpotObject>();
    spot->timestamp = Clock::nowUtc();
    auto record = std::make_shared<QSOObject>();
    record->setCall(call);
    if (const DxccPtr entity = splitCallAndGetDXCC(*spot, call)) {
        record->setDxcc_id(entity->dxcc_numeric);
        record->setDxcc_country(entity->dxccEntity);
    }
    spot->spot_qso = record;
    return spot;
}

void AppEntryPanel::completeWithoutCallbook(const SpotRecord &spot)
{
    m_controller->completeOnLookupQueue(spot);
}

QString AppEntryPanel::fullPicPath(const QString &call) const
{
    return m_app.fullPicPath(call);
}

QImage AppEntryPanel::currentCachedImageForCall(const QString &call, bool useOld)
{
    return m_app.currentCachedImageForCall(call, useOld);
}

QImage AppEntryPanel::createThumbnailForCall(const QString &call, const QImage &image)
{
    return m_app.createThumbnailForCall(call, image);
}

QImage AppEntryPanel::decodeWebImageData(const QByteArray &data, const QString &baseCall, const QString &combinedCall,
                                         const QString &cachePath, const QString &imageUrl, const QString &caption,
                                         const QString &country)
{
    return m_app.decodeWebImageData(data, baseCall, combinedCall, cachePath, imageUrl, caption, country);
}

QImage AppEntryPanel::flagImage(const QString &country, const QString &callSign)
{
    return m_app.flagImage(country, callSign);
}

QImage AppEntryPanel::textImage(const QString &text, const QRectF &bounds, double fontSize)
{
    return AppController::textImage(text, bounds, fontSize);
}

double AppEntryPanel::stationLatitude() const { return m_app.stationLatitude(); }
double AppEntryPanel::stationLongitude() const { return m_app.stationLongitude(); }
QString AppEntryPanel::suggestCqZoneForCall(const QString &call) { return m_app.suggestCqZoneForCall(call); }

QString AppEntryPanel::cqZoneForGrid(const QString &grid)
{
    QBDXCCController *dxcc = m_app.dxccController();
    return dxcc ? dxcc->cqZoneForGrid(grid).value_or(QString()) : QString();
}

QString AppEntryPanel::ituZoneForGrid(const QString &grid)
{
    QBDXCCController *dxcc = m_app.dxccController();
    return dxcc ? dxcc->ituZoneForGrid(grid).value_or(QString()) : QString();
}

quint64 AppEntryPanel::getCWop(const QString &call) { return m_app.getCWop(call); }
CallGeolocPtr AppEntryPanel::getGeoloc(const QString &call) { return m_app.getGeoloc(call); }
CallGeolocPtr AppEntryPanel::getGeolocBestMatch(const QString &call) { return m_app.getGeolocBestMatch(call); }
ZipPtr AppEntryPanel::getZip(const QString &code) { return m_app.getZip(code); }
CityPtr AppEntryPanel::getCity(const QString &cityName, const QString &state, const QString &countryName)
{
    return m_app.getCity(cityName, state, countryName);
}
BearingPtr AppEntryPanel::getBearing(const QString &call) { return m_app.getBearing(call); }
bool AppEntryPanel::doesLotw(const QString &call) { return m_app.doesLotw(call); }
bool AppEntryPanel::isEqslAg(const QString &call) { return m_app.isEqslAg(call); }
DxccPtr AppEntryPanel::getDXCCidFromPrefix(const QString &prefix, const QString &suffix, bool searchExceptions)
{
    return m_app.getDXCCidFromPrefix(prefix, suffix, searchExceptions);
}
bool AppEntryPanel::geolocateSpotIota(DXSpotObject *spot) { return m_app.geolocateSpotIota(spot); }
std::optional<QString> AppEntryPanel::iotaName(const QString &reference)
{
    const std::optional<IotaAward> island = m_app.getIota(reference);
    if (!island)
        return std::nullopt;
    return island->iota_name;
}
double AppEntryPanel::radioRxMhz() const { return m_app.currentRxMhz(); }
QString AppEntryPanel::radioMode() const { return m_app.currentRadioMode(); }
QString AppEntryPanel::radioBand() const { return m_app.currentBand(); }
int AppEntryPanel::modeStringToNum(const QString &mode) const { return m_app.modeStringToNum(mode); }
bool AppEntryPanel::optionKeyDown() const { return m_app.systemEvents().windows().altKeyDown(); }
void AppEntryPanel::autoRotateToLatitude(double latitude, double longitude, const QString &band)
{
    m_app.autoRotateToLatitude(latitude, longitude, band);
}
void AppEntryPanel::addSpotToList(const std::shared_ptr<DXSpotObject> &spot, bool display)
{
    m_app.addSpotToList(spot, display);
}
QString AppEntryPanel::fullApplePlaceMarkPath(const QString &call) const { return m_app.fullApplePlaceMarkPath(call); }
bool AppEntryPanel::cacheFileMissingOrOld(const QString &path, double days) const
{
    return AppController::cacheFileMissingOrOld(path, days);
}
