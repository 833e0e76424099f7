/*
 * Joins the station's settings, profiles, geolocation and position search to the running program.
 * The constructor builds these helpers and gives three of them this object as their host, so their
 * requests come back through the overrides, many of which forward to AppController. Edits in the
 * preferences window go the other way: connectStationPanel() wires the fields' signals into
 * m_location, and a position found by the location button enters there too. A station spot ends
 * its path in storeStationSpot(), which works on the spot-store queue and then updates the program
 * on the main queue.
 */
#include "app/AppStationLocation.h"

#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "app/AppLogCommands.h"
#include "log/window/LogWindow.h"
#include "app/AppSettings.h"
#include "station/LocationsWindow.h"
#include "app/MainWindow.h"
#include "station/NetworkGeoCoder.h"
#include "app/PreferencesController.h"
#include "app/PrefsWindowController.h"
#include "station/ProfileSecrets.h"
#include "station/StationGeolocation.h"
#include "station/StationLocation.h"
#include "station/StationPositionFinder.h"
#include "station/StationProfiles.h"
#include "core/ModeAndBandTables.h"
#include "log/entry/EntryPanelPreferences.h"
#include "log/entry/LookupController.h"
#include "log/store/QSODataSource.h"
#include "maps/NullMapsControl.h"
#include "platform/DispatchQueue.h"
#include "reference/NullStationReferenceNames.h"
#include "reference/call_geoloc.h"
#include "reference/dxcc.h"
#include "records/DXSpotObject.h"
#include "spots/intake/NullSpotHistoryControl.h"
#include "spots/intake/NullSpotStoreControl.h"
#include "spots/views/NullSpotTableControl.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The helpers are built in order of need: the geocoder before the geolocation that refers to it,
// and the secrets before the profiles. The host functions may use a helper only once it has been
// made, so a helper's constructor must not call back into a later one.
AppStationLocation::AppStationLocation(AppController &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_secrets(std::make_unique<KeychainProfileSecrets>())
{
    StationSettings &station = app.settings().station;
    // The geocoder is given a function instead of fixed values, so server and user name are read
    // from the settings each time it is called. The settings are captured by reference and must
    // outlive the geocoder.
    m_geoCoder = std::make_unique<NetworkGeoCoder>([&station] {
        return NetworkGeoCoder::Service{station.geonamesServer.value(), station.geonamesUsername.value()};
    });
    m_location = std::make_unique<StationLocation>(station, *this);
    m_profiles = std::make_unique<StationProfiles>(StationProfiles::defaultFilePath(), *this, *m_secrets);
    m_geolocation = std::make_unique<StationGeolocation>(*this, *m_geoCoder);
    // A position that was found is turned into text and takes the same route as one typed into the
    // latitude and longitude fields. The bare this is valid because the finder belongs to this
    // object and is destroyed before m_location.
    m_positionFinder = std::make_unique<StationPositionFinder>([this](double latitude, double longitude) {
        m_location->latLonChanged(StationLocation::coordinateText(latitude), StationLocation::coordinateText(longitude));
    });
}

// Members are destroyed in reverse order of declaration: the locations window goes before the
// profiles it refers to, the finder before m_location, and the geolocation before the geocoder.
// Keep that order in the header when adding members.
AppStationLocation::~AppStationLocation() = default;

GeoCoder &AppStationLocation::geoCoder() const { return *m_geoCoder; }

LocationsWindow &AppStationLocation::locationsWindow()
{
    // Later calls return this same window, which lives until this object is destroyed.
    if (!m_locationsWindow) {
        m_locationsWindow = std::make_unique<LocationsWindow>(*m_profiles);
    }
    return *m_locationsWindow;
}

void AppStationLocation::connectStationPanel()
{
    // The preferences window must exist by now, as the pointer is not tested. Call this once: Qt
    // keeps duplicate connections, so a second call would make each edit run its handler twice.
    // The handlers capture the field pointers and read the text when the signal arrives.
    const PrefsWindowController::Controls &c = m_app.prefsWindow()->controls();
    QLineEdit *grid = c.stationGridSquareTextField;
    QLineEdit *latitude = c.stationLatitudeTextField;
    QLineEdit *longitude = c.stationLongitudeTextField;
    connect(m_app.prefsWindow(), &PrefsWindowController::gridChanged, this,
            [this, grid] { m_location->gridChanged(grid->text()); });
    connect(m_app.prefsWindow(), &PrefsWindowController::latLonChanged, this,
            [this, latitude, longitude] { m_location->latLonChanged(latitude->text(), longitude->text()); });
    // editingFinished comes on Return or when the field loses focus, so a reference is handled as
    // a whole and not at every key.
    connect(c.stationSotaTextField, &QLineEdit::editingFinished, this,
            [this, field = c.stationSotaTextField] { m_location->sotaChanged(field->text()); });
    connect(c.stationPotaTextField, &QLineEdit::editingFinished, this,
            [this, field = c.stationPotaTextField] { m_location->potaChanged(field->text()); });
    connect(c.stationWwffTextField, &QLineEdit::editingFinished, this,
            [this, field = c.stationWwffTextField] { m_location->wwffChanged(field->text()); });
    connect(c.stationCallSignTextField, &QLineEdit::editingFinished, this, [this] { m_location->stationPrefsChanged(); });
    // The click starts the search, and the finder's own signal switches the button on and off in
    // return.
    connect(c.locationHelpButton, &QPushButton::clicked, m_positionFinder.get(), &StationPositionFinder::findMyMac);
    connect(m_positionFinder.get(), &StationPositionFinder::locationButtonEnabled, c.locationHelpButton,
            &QPushButton::setEnabled);
}

// ---- StationLocationHost ----

void AppStationLocation::showNotification(const QString &title, const QString &informativeText)
{
    m_app.showNotificationWithTitle(title, informativeText);
}

void AppStationLocation::beep() { QApplication::beep(); }

void AppStationLocation::savePrefs()
{
    // The preferences controller is required here, while the entry panel is optional and saves its
    // part only if it is registered.
    m_app.preferences()->savePrefs();
    if (EntryPanelControl *panel = m_app.controllers().entryPanel)
        panel->savePrefs();
}

void AppStationLocation::unitsChanged()
{
    orNull<NullSpotTableControl>(m_app.controllers().spotTable).unitsChanged();
    if (AppLogCommands *commands = m_app.logCommands())
        commands->logWindow().reloadLogTable();
}

void AppStationLocation::updateStationDXCC() { m_app.updateStationDXCC(); }

void AppStationLocation::showOwnCall(const QString &call)
{
    if (MainWindow *window = m_app.mainWindow())
        window->myCallSignTextField()->setText(call);
}

void AppStationLocation::showPositionFields(const QString &latitude, const QString &longitude)
{
    const PrefsWindowController::Controls &c = m_app.prefsWindow()->controls();
    // setText() moves the cursor to the end and clears the undo history, so a field that already
    // shows the text is left alone. The comparison is by characters, not by value: "12.5" and
    // "12.50" count as different.
    if (c.stationLatitudeTextField->text() != latitude)
        c.stationLatitudeTextField->setText(latitude);
    if (c.stationLongitudeTextField->text() != longitude)
        c.stationLongitudeTextField->setText(longitude);
}

void AppStationLocation::setStationPosition(double latitude, double longitude)
{
    m_app.stationPositionChanged(latitude, longitude);
}

void AppStationLocation::moveStationSpot(double latitude, double longitude)
{
    const DelegateState::SpotPtr current = m_app.stationSpot();
    if (!current)
        return;
    // The current spot is copied and the copy put in its place, so code still holding the old
    // pointer does not see its position change halfway through. Only latitude and longitude are
    // new; the other fields keep their copied values. Without a station spot there is nothing to
    // move.
    auto moved = std::make_shared<DXSpotObject>(*current);
    moved->latitude = latitude;
    moved->longitude = longitude;
    m_app.setStationSpot(std::move(moved));
}

// Hidden maps ignore the request; each map knows whether it is on screen.
void AppStationLocation::redrawMapsOnScreen()
{
    MapsControl &maps = orNull<NullMapsControl>(m_app.controllers().maps);
    // The composite is reset before the redraws are requested, so that no map is asked to draw
    // ahead of the reset.
    maps.resetMapImageComposite();
    for (const int map : {AppController::TwoDMap, AppController::ThreeDMap, AppController::WebMap})
        maps.setNeedsDisplay(map);
}

void AppStationLocation::setUploadIdentities(const UploadIdentities &identities)
{
    // The identities live in the entry panel's preferences, and currentStationProfile() reads them
    // back from there. Without the panel they are dropped.
    if (AppEntryPanel *panel = m_app.entryPanel())
        panel->lookupController()->prefs().setUploadIdentities(identities);
}

QString AppStationLocation::summitName(const QString &reference)
{
    return orNull<NullStationReferenceNames>(m_app.controllers().referenceNames).summitName(reference);
}

void AppStationLocation::setSotaToolTip(const QString &toolTip)
{
    m_app.prefsWindow()->controls().stationSotaTextField->setToolTip(toolTip);
}

void AppStationLocation::stationToolTips() { m_app.stationToolTips(); }

// ---- StationProfilesHost ----

user_location AppStationLocation::currentStationProfile()
{
    const StationSettings &station = m_app.settings().station;
    user_location profile;
    profile.call_sign = station.callSign.value();
    profile.grid = station.gridSquare.value();
    profile.latitude = station.latitudeDegrees();
    profile.longitude = station.longitudeDegrees();
    profile.city = station.city.value();
    profile.county = station.county.value();
    profile.state = station.state.value();
    profile.country = station.country.value();
    // The location name and the upload accounts come from the entry panel, not from the station
    // settings. With no panel these fields keep their defaults, so the profile is then only partly
    // filled.
    if (AppEntryPanel *panel = m_app.entryPanel()) {
        const UploadIdentities identities = panel->lookupController()->prefs().uploadIdentities();
        profile.location_name = identities.location_name;
        profile.eqsl_username = identities.eqsl_username;
        profile.eqsl_nickname = identities.eqsl_nickname;
        profile.qrz_upload_key = identities.qrz_upload_key;
        profile.hrdlog_upload_code = identities.hrdlog_upload_code;
    }
    return profile;
}

bool AppStationLocation::changeLocation(const user_location &profile) { return m_location->changeLocation(profile); }

void AppStationLocation::tellUser(const QString &message) { m_app.tellUser(message); }

// ---- StationGeolocationHost ----

QString AppStationLocation::fullApplePlaceMarkPath(const QString &call) const
{
    return m_app.fullApplePlaceMarkPath(call);
}

QString AppStationLocation::fullGeonamesTimeZonePath(const QString &call) const
{
    return m_app.fullGeonamesTimeZonePath(call);
}

std::optional<qint16> AppStationLocation::exactGeolocOffset(const QString &baseCall)
{
    // An empty optional means no record, which differs from an offset of zero: a record with 120
    // minutes gives 120, one with 0 gives 0, and a missing record gives nullopt.
    // bestMatchGeolocOffset() works alike but takes the best match.
    if (const CallGeolocPtr record = m_app.getGeoloc(baseCall))
        return record->minutesFromGMT;
    return std::nullopt;
}

std::optional<qint16> AppStationLocation::bestMatchGeolocOffset(const QString &baseCall)
{
    if (const CallGeolocPtr record = m_app.getGeolocBestMatch(baseCall))
        return record->minutesFromGMT;
    return std::nullopt;
}

QString AppStationLocation::stationCallSign() const { return m_app.settings().station.callSign.value(); }
QString AppStationLocation::stationName() const { return m_app.settings().station.name.value(); }
QString AppStationLocation::stationGridSquare() const { return m_app.settings().station.gridSquare.value(); }
double AppStationLocation::stationLatitude() const { return m_app.settings().station.latitudeDegrees(); }
double AppStationLocation::stationLongitude() const { return m_app.settings().station.longitudeDegrees(); }
QDateTime AppStationLocation::startupTime() const { return m_app.startupTime(); }

void AppStationLocation::splitCallAndGetDXCC(DXSpotObject &spot, const QString &call)
{
    m_app.splitCallAndGetDXCC(spot, call);
}

bool AppStationLocation::resolveStationEntity(DXSpotObject &spot)
{
    // The lookup uses combinedCallsign, so the spot must have its call before this runs. When
    // nothing matches, the spot is left unchanged.
    const DxccPtr entity = m_app.getDXCCidFromPrefix(spot.combinedCallsign, QString(), true);
    if (!entity)
        return false;
    spot.dxcc_country = entity->dxccEntity;
    // The code is held as text: "291" becomes 291, and text that is not a whole number becomes 0.
    spot.dxcc_id = entity->dxccCode.toInt();
    return true;
}

void AppStationLocation::fillFrequencyAndMode(DXSpotObject &spot)
{
    // The order matters: band and mode are derived from the frequency, and the numeric fields
    // below from those two strings. The casts are to unsigned, so a -1 from modeStringToNum()
    // would be stored as 4294967295.
    spot.megahertz = m_app.getRxFrequency();
    spot.band = m_app.frequencyToBand(spot.megahertz);
    spot.mode = m_app.frequencyToMode(spot.megahertz);
    spot.native_numeric_mode = quint32(m_app.modeStringToNum(spot.mode));
    spot.mode_type = quint32(mappedModeType(spot.mode));
    spot.band_numeric = quint32(bandToInteger(spot.band));
}

quint32 AppStationLocation::fastContinentStatus(const DXSpotObject &spot) const
{
    return m_app.fastContinentStatus(spot);
}

// The status pass and the master list on the spot-store queue, then the maps
// and tables on the main queue.
void AppStationLocation::storeStationSpot(const std::shared_ptr<DXSpotObject> &spot)
{
    QSODataSource *log = m_app.qsoDataSource();
    const ControllerSet &k = m_app.controllers();
    const DispatchQueuePtr queue = m_app.queues().spotStore;
    // The task may run after this method has returned. It shares ownership of the spot, but log
    // and spotStore are plain pointers and must stay valid until it has run. The QPointer is
    // merely carried along here and first tested on the main queue.
    const auto store = [guard = QPointer<AppStationLocation>(this), spot, log, spotStore = k.spotStore] {
        // The status pass comes before the append, so the spot has been through it by the time it
        // joins the list.
        if (log)
            log->processSpotBandMapsAndStatusOnQueue(spot.get());
        if (spotStore)
            spotStore->appendStationSpot(spot);
        DispatchQueue::main()->async([guard, spot] {
            // By now this object may be gone or the program closing, and in either case the update
            // is skipped. The controllers are read afresh, not captured with the task.
            if (!guard || guard->m_app.shuttingDown())
                return;
            const ControllerSet &controllers = guard->m_app.controllers();
            // The new station spot is set before the map and the tables are told to refresh, so
            // they find it in place.
            guard->m_app.setStationSpot(spot);
            orNull<NullMapsControl>(controllers.maps).showStationSpot(spot);
            orNull<NullSpotTableControl>(controllers.spotTable).reloadClusterSpotsData();
            orNull<NullSpotHistoryControl>(controllers.spotHistory).reloadHistoryData();
        });
    };
    // Without a queue the store work runs at once on the calling thread; the update of the views
    // is still posted to the main queue.
    if (queue)
        queue->async(store);
    else
        store();
}
