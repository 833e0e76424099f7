/*
 * Connects callbook lookups to the rest of the application: it registers a client per service with
 * the dispatcher and answers their questions about accounts, hosts, cache folders, reference data
 * and the entry panel. Account choices are copied from the preferences into a mutex-guarded
 * snapshot, which lets threads other than the main one read them without touching the panel.
 * Results flow the other way, to the panel's fields, the main window's status line and
 * notifications. Follow-up lookups are reported to the callbook update when there is one.
 */
#include "app/AppLookup.h"

#include "app/AppCallbookAccounts.h"
#include "app/AppCallbookUpdate.h"
#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "app/AppQRZLookup.h"
#include "app/AppSpotStore.h"
#include "app/MainWindow.h"
#include "app/PrefsWindowController.h"
#include "log/entry/EntryPanelPreferences.h"
#include "log/entry/EntryPanelSettings.h"
#include "log/entry/LookupController.h"
#include "log/entry/LookupControllerResources.h"
#include "lookup/HamCallClient.h"
#include "lookup/HamQTHClient.h"
#include "lookup/QRZCQClient.h"
#include "lookup/TarnlicClient.h"
#include "platform/DispatchQueue.h"
#include "platform/Preferences.h"
#include "records/DXSpotObject.h"
#include "records/QSOObject.h"
#include "reference/QBDXCCController.h"
#include "spots/intake/SpotStore.h"

#include <QApplication>
#include <QLabel>

namespace {

using PanelText = EntryPanelSettings::Text;

// Callbook requests go to these hosts unless the preference names another
// (a mirror, or a local stand-in while testing).
QString hostPreferenceKey(qint64 service)
{
    // An unknown service gives an empty key, which serviceHost() takes as "no preference to read".
    switch (service) {
    case LookupService::Tarnlic: return QStringLiteral("lookupservice_tarnlic_host");
    case LookupService::QrzXml: return QStringLiteral("lookupservice_qrz_host");
    case LookupService::HamCall: return QStringLiteral("lookupservice_hamcall_host");
    case LookupService::HamQTH: return QStringLiteral("lookupservice_hamqth_host");
    case LookupService::QRZCQ: return QStringLiteral("lookupservice_qrzcq_host");
    default: return QString();
    }
}

constexpr double placemarkCacheDays = 60.0;

// Has to equal the object name of the label in the preferences window, since findChild() looks it
// up by this text.
constexpr auto hamCallStatusLine = "hamCallErrorTextField";

// A callbook's status line on the lookup page of the preferences.
void showLookupPageStatus(AppController &app, const char *lineName, const QString &text)
{
    // The controller, its window and the label may each be absent; the text is then dropped and is
    // not shown when the window opens later.
    PrefsWindowController *prefs = app.prefsWindow();
    QWidget *window = prefs ? prefs->window() : nullptr;
    if (auto *line = window ? window->findChild<QLabel *>(QLatin1String(lineName)) : nullptr)
        line->setText(text);
}

} // namespace

// The order matters: m_lookups comes first because its results() are handed to each client, and
// m_accounts has to exist before the HamQTH and QRZCQ clients take a reference to it. The first
// takeChoices() fills the snapshot, and the three connections after it keep it current.
AppLookup::AppLookup(AppController &app, LookupController &controller, EntryPanelSettings &settings)
    : m_app(app)
    , m_controller(controller)
    , m_settings(settings)
{
    LookupControllerResources &resources = controller.resources();
    // Gives the lookups pointers into the controller's own resources, so the controller has to
    // outlive them.
    m_lookups = std::make_unique<CallbookLookups>(
        *this, LookupDispatcher::Resources{resources.queue(LookupQueue::lookup_lookup), &resources.qb_session(),
                                           &resources.callsNotFound(), &resources.lookupCounters()});
    m_qrz = std::make_unique<AppQRZLookup>(app, controller, settings);
    m_qrz->addClientTo(dispatcher(), m_lookups->results());
    m_accounts = std::make_unique<AppCallbookAccounts>(app, controller);
    dispatcher().addClient(std::make_unique<HamQTHClient>(dispatcher(), m_lookups->results(), *m_accounts));
    dispatcher().addClient(std::make_unique<QRZCQClient>(dispatcher(), m_lookups->results(), *m_accounts));
    takeChoices();
    // With the controller as context object, the default connection type runs takeChoices() in the
    // controller's thread even if the signal comes from another one.
    QObject::connect(&controller.prefs(), &EntryPanelPreferences::loaded, &controller, [this] { takeChoices(); });
    QObject::connect(&controller.prefs(), &EntryPanelPreferences::choicesChanged, &controller,
                     [this] { takeChoices(); });
    QObject::connect(&settings, &SettingsGroup::changed, &controller, [this] { takeChoices(); });
    // The comments setting is passed as a function and so read afresh whenever the client asks,
    // while the agent string is fetched once, here.
    dispatcher().addClient(std::make_unique<HamCallClient>(
        dispatcher(), m_lookups->results(),
        HamCallClient::Settings{[&controller] { return controller.includeComments(); }, controller.agentString(),
                                [&app](const QString &text) { showLookupPageStatus(app, hamCallStatusLine, text); }}));
    dispatcher().addClient(std::make_unique<TarnlicClient>(dispatcher(), m_lookups->results()));
}

AppLookup::~AppLookup() = default;

// ---- Settings ----

void AppLookup::takeChoices()
{
    // Collects everything into a local value first, so the mutex is held only for the final move
    // and a reader sees either the whole old set or the whole new one.
    const EntryPanelPreferences &prefs = m_controller.prefs();
    Choices taken;
    taken.primary = prefs.primaryLookUpServiceIndex();
    taken.secondary = prefs.secondaryLookUpServiceIndex();
    taken.usernames = {{LookupService::QrzXml, m_settings.text(PanelText::qrzUsername)},
                       {LookupService::QRZCQ, m_settings.text(PanelText::qrzCQUsername)},
                       {LookupService::HamQTH, m_settings.text(PanelText::hamQTHUsername)},
                       {LookupService::HamCall, m_settings.text(PanelText::hamCallUsername)}};
    taken.passwords = {{LookupService::QrzXml, prefs.secret(QStringLiteral("lookupservice_qrzpassword"))},
                       {LookupService::QRZCQ, prefs.secret(QStringLiteral("lookupservice_qrzcqpassword"))},
                       {LookupService::HamQTH, prefs.secret(QStringLiteral("lookupservice_hamqthpassword"))},
                       {LookupService::HamCall, prefs.secret(QStringLiteral("lookupservice_hamcallpassword"))}};
    std::lock_guard lock(m_choicesMutex);
    m_choices = std::move(taken);
}

// Returns a copy, so the caller can use it after the lock is gone. The main thread refreshes the
// snapshot first; other threads get the one last taken, because reading the preferences and panel
// settings is left to the main thread.
AppLookup::Choices AppLookup::choices() const
{
    // A password typed a moment ago is taken at the next lookup from the panel.
    if (DispatchQueue::isMainThread())
        const_cast<AppLookup *>(this)->takeChoices();
    // Locked only after takeChoices() has returned, since that takes the same mutex itself.
    std::lock_guard lock(m_choicesMutex);
    return m_choices;
}

qint64 AppLookup::primaryServiceIndex() const { return choices().primary; }
qint64 AppLookup::secondaryServiceIndex() const { return choices().secondary; }
// A service without an entry, such as Tarnlic, gets an empty string here and from password().
QString AppLookup::username(qint64 service) const { return choices().usernames.value(service); }
QString AppLookup::password(qint64 service) const { return choices().passwords.value(service); }

bool AppLookup::includeCwop() const { return m_controller.includeCwop(); }
bool AppLookup::suggestCq() const { return m_controller.suggestCqZone(); }
bool AppLookup::suggestItu() const { return m_controller.suggestItuZone(); }

// Read from the preferences at each call, outside the choices snapshot, so a change counts from
// the next lookup. An unset preference means false.
bool AppLookup::useCacheWithNoCallbook() const
{
    return Preferences().boolValue(QStringLiteral("use_cache_with_no_callbook"), false);
}

QString AppLookup::serviceHost(qint64 service) const
{
    const QString key = hostPreferenceKey(service);
    // An empty answer means the preference names no host, either because it is unset or because
    // the service has no key.
    return key.isEmpty() ? QString() : Preferences().stringValue(key, QString());
}

// ---- Reply caches ----

QString AppLookup::replyCacheFolder(qint64 service) const
{
    const AppFolderPaths &paths = m_app.paths();
    // The same five services appear in hostPreferenceKey() and replyCacheFileCount(); a new
    // service needs a case in all three, or it falls to the empty or zero default.
    switch (service) {
    case LookupService::Tarnlic: return paths.tarnlicXMLPath;
    case LookupService::QrzXml: return paths.qrzXMLPath;
    case LookupService::HamCall: return paths.hamCallPath;
    case LookupService::HamQTH: return paths.hamQTHXMLPath;
    case LookupService::QRZCQ: return paths.qrzCQXMLPath;
    default: return QString();
    }
}

quint64 AppLookup::replyCacheFileCount(qint64 service) const
{
    switch (service) {
    case LookupService::Tarnlic: return m_app.tarnlic_cache_size();
    case LookupService::QrzXml: return m_app.qrz_xml_cache_size();
    case LookupService::HamCall: return m_app.ham_call_cache_size();
    case LookupService::HamQTH: return m_app.ham_qth_cache_size();
    case LookupService::QRZCQ: return m_app.qrzcq_xml_cache_size();
    default: return 0;
    }
}

// ---- Reference data and station ----

bool AppLookup::isFellowUser(const QString &call)
{
    // Answers false while the set of registered users is not there.
    const auto users = m_app.registeredUsersSet();
    return users && users->contains(call);
}

QString AppLookup::skccNumber(const QString &call)
{
    const SkccPtr member = m_app.getSkcc(call);
    // Both the member and its number can be missing. Either way the result is an empty string, so
    // it does not show whether the call was found without a number.
    return member && member->skccnr ? *member->skccnr : QString();
}

quint64 AppLookup::getCWop(const QString &baseCall) { return m_app.getCWop(baseCall); }

DxccPtr AppLookup::splitCallAndGetDXCC(DXSpotObject &spot, const QString &call)
{
    // The splitting is done by the entry panel; with no panel the spot is left as it is and the
    // result is null.
    return m_app.entryPanel() ? m_app.entryPanel()->splitCallAndGetDXCC(spot, call) : DxccPtr();
}

QString AppLookup::cqZoneForGrid(const QString &grid)
{
    QBDXCCController *dxcc = m_app.dxccController();
    // Missing reference data and a grid without a zone both end as an empty string.
    // ituZoneForGrid() follows the same rule.
    return dxcc ? dxcc->cqZoneForGrid(grid).value_or(QString()) : QString();
}

QString AppLookup::ituZoneForGrid(const QString &grid)
{
    QBDXCCController *dxcc = m_app.dxccController();
    return dxcc ? dxcc->ituZoneForGrid(grid).value_or(QString()) : QString();
}

// An unknown call gives nullopt and not latitude 0, longitude 0, because that is a real place and
// would yield a believable but wrong distance. The two position methods below do the same.
std::optional<LookupHost::Position> AppLookup::geolocPosition(const QString &baseCall)
{
    const CallGeolocPtr entry = m_app.getGeoloc(baseCall);
    return entry ? std::optional<Position>(Position{entry->latitude, entry->longitude}) : std::nullopt;
}

std::optional<LookupHost::Position> AppLookup::geolocBestMatchPosition(const QString &prefix)
{
    const CallGeolocPtr entry = m_app.getGeolocBestMatch(prefix);
    return entry ? std::optional<Position>(Position{entry->latitude, entry->longitude}) : std::nullopt;
}

std::optional<LookupHost::Position> AppLookup::bearingPosition(const QString &prefix)
{
    const BearingPtr entry = m_app.getBearing(prefix);
    // The explicit conversions to double keep the brace initialisation free of narrowing, which
    // the compiler would refuse.
    return entry ? std::optional<Position>(Position{double(entry->latitude), double(entry->longitude)})
                 : std::nullopt;
}

bool AppLookup::fastGeoLocateSpot(DXSpotObject &spot, const QString &zip, const QString &city, const QString &state,
                                  const QString &dxccCountry)
{
    return m_controller.fastGeoLocateSpot(spot, zip, city, state, dxccCountry);
}

int AppLookup::modeStringToNum(const QString &mode) { return m_app.modeStringToNum(mode); }
double AppLookup::stationLatitude() const { return m_app.stationLatitude(); }
double AppLookup::stationLongitude() const { return m_app.stationLongitude(); }

double AppLookup::calculateDistanceFromMe(double latitude, double longitude)
{
    AppSpotStore *store = m_app.spotStore();
    // Without a spot store the distance is 0.0, which looks the same as a station at one's own
    // position.
    return store ? store->store().calculateDistanceFromMe(latitude, longitude) : 0.0;
}

void AppLookup::reverseGeolocateStateSynchronous(DXSpotObject &spot) { m_app.reverseGeolocateStateSynchronous(spot); }

// Looks only in the stored placemarks and starts no geocoding of its own. A miss gives an empty
// string, as does a placemark without a county.
QString AppLookup::cachedCounty(const QString &call)
{
    const std::optional<Placemark> placemark =
        m_app.readAppleGeoCache(m_app.fullApplePlaceMarkPath(call), placemarkCacheDays);
    return placemark ? placemark->subAdministrativeArea : QString();
}

// ---- Display ----

void AppLookup::completeDisplayAndStoreSpot(const SpotRecord &spot) { m_controller.completeDisplayAndStoreSpot(spot); }
void AppLookup::displaySpotOnScreen(const SpotRecord &spot) { m_controller.displaySpotOnScreen(spot); }
void AppLookup::stopProgressAnimation() { m_controller.stopProgressAnimation(); }
// The panel's indicators only ever stop: a lookup's start shows in its fields.
void AppLookup::startProgressAnimation() {}

// Writes the call to the normal and the contest field alike, so both show the same call whichever
// one is in use. setNotesFields() does this for the notes.
void AppLookup::setCallFields(const QString &call)
{
    m_controller.setText(EntryField::callSignTextField, call);
    m_controller.setText(EntryField::contestCallSignTextField, call);
}

void AppLookup::setNotesFields(const QString &text)
{
    m_controller.setText(EntryField::notesTextField, text);
    m_controller.setText(EntryField::contestNotesTextField, text);
}

void AppLookup::clearLogFields() { m_controller.clearLogFields(); }
void AppLookup::showLocalTime(const QString &text) { m_controller.showLocalTime(text); }
// Shares the main window's status line with showStatus(), so whichever text comes last replaces
// the other.
void AppLookup::showLookupQueue(const QString &text) { showStatus(text); }
// Only remembers the text; nothing is displayed at this point.
void AppLookup::showRoundTrip(const QString &text) { m_roundTrip = text; }

void AppLookup::showStatus(const QString &text)
{
    // Before the main window exists the text is dropped, not kept for later.
    if (MainWindow *window = m_app.mainWindow())
        window->setStatusText(text);
}

void AppLookup::stopPictureProgress() {}
void AppLookup::beep() { QApplication::beep(); }

void AppLookup::showNotification(const QString &title, const QString &text)
{
    m_app.showNotificationWithTitle(title, text, QString());
}

void AppLookup::showPreviousContacts() { m_app.showPreviousContacts(); }

// ---- The panel's fields ----

QString AppLookup::activeCallSign() const { return m_controller.activeCallSign(); }
double AppLookup::panelMegahertz() const
{
    // Parsed from the field's text at each call, so it follows what the operator has typed, not a
    // stored frequency.
    return LookupController::megahertzOf(m_controller.text(EntryField::megahertzTextField));
}
QString AppLookup::panelBand() const { return m_controller.currentBand(); }
QString AppLookup::panelMode() const { return m_controller.currentRadioMode(); }
QString AppLookup::dxdeButtonTitle() const { return m_controller.text(EntryField::dxdeButton); }

// ---- Follow-ups ----

void AppLookup::followUpAnswered(const QSORecord &qso, const QSOObject &record, FollowUp followUp)
{
    // The two FollowUp enums are converted through int, so their values have to stay numerically
    // aligned; reordering one alone would send answers to the wrong follow-up. Without a callbook
    // update the answer is dropped.
    if (m_callbookUpdate)
        m_callbookUpdate->update().asyncLookUpFollowUpBlockUpdateQSO(qso, record,
                                                                     CallbookUpdate::FollowUp(int(followUp)));
}

// The counterpart of followUpAnswered() for a lookup that ends with nothing, so the update hears
// of that outcome too. It uses the same enum conversion.
void AppLookup::followUpEndedWithoutAnswer(FollowUp followUp)
{
    if (m_callbookUpdate)
        m_callbookUpdate->update().lookupEndedWithoutAnswer(CallbookUpdate::FollowUp(int(followUp)));
}
