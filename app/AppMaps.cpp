/*
 * Builds the map objects, places their widgets in the main window and answers what the maps ask.
 * Construction makes the controller, the globe and the web map; addToMainWindow() then puts them
 * on their tabs, and from there the maps call back through the host methods. Most answers are
 * forwarded to the app controller at the time of the call, while the country names, boundary file
 * and award squares are worked out here. The web map and its preferences page are widgets that Qt
 * parents may delete first, so both are held by QPointer.
 */
#include "app/AppMaps.h"

#include "app/AppController.h"
#include "app/AppFolders.h"
#include "app/AppGlobe.h"
#include "app/AppSounds.h"
#include "app/MainTabs.h"
#include "app/MainWindow.h"
#include "maps/Map2DPanel.h"
#include "maps/MapsController.h"
#include "app/PrefsWindowController.h"
#include "maps/web/WebMapPrefsPage.h"
#include "maps/web/WkWebMapController.h"
#include "app/AppMapStatus.h"
#include "app/PreferencesController.h"
#include "awards/AwardsControl.h"
#include "core/GridSquare.h"
#include "log/store/QSODataSource.h"
#include "platform/NamedLock.h"
#include "reference/LocationLists.h"
#include "records/DXSpotObject.h"
#include "spots/intake/NullSpotStoreControl.h"
#include "spots/views/NullSpotTableControl.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

// The globe takes *m_controller, so the controller has to be declared, and thereby built, before
// it. The controller receives this host while it is still under construction.
AppMaps::AppMaps(AppController &app)
    : m_app(app)
    , m_controller(std::make_unique<MapsController>(*this))
    , m_globe(std::make_unique<AppGlobe>(app, *this, *m_controller))
{
    // propagation.dat: the data folder's copy (refreshed by the data-file
    // updates), else the one shipped with the program.
    m_webMap = new WkWebMapController(*this, [this] {
        // The folders are listed in order of preference, and the list is built anew each time the
        // web map asks.
        return QStringList{m_app.dataPath(), AppFolders::shippedDataFilesPath()};
    });
    // Asks the controller on each call, so the web map follows a changed setting without being
    // told.
    m_webMap->setShowSkimmers([this] { return m_controller->showSkimmers(); });
    m_controller->setWebMap(m_webMap);
}

// The web map calls this host: it goes first, wherever it was placed.
AppMaps::~AppMaps()
{
    // The controller must let go of the web map before it is deleted, as the controller itself
    // lives on until the members are destroyed.
    m_controller->setWebMap(nullptr);
    // The page was built on the web map's keys, so it is deleted before the map. If a parent
    // widget has already deleted either one, its QPointer is null and the delete does nothing.
    delete m_webMapPrefsPage.data();
    delete m_webMap.data();
}

void AppMaps::addToMainWindow(MainTabs &tabs, MainWindow &window)
{
    QWidget *page = tabs.TwoDThreeDTabView()->widget(MainTabs::TwoDMap);
    if (page && m_controller->twoDPanel()) {
        // A page that already has a layout keeps it, and the map is added to it; a second layout
        // on the same widget would be refused by Qt.
        if (!page->layout()) {
            auto *layout = new QVBoxLayout(page);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        page->layout()->addWidget(m_controller->twoDPanel());
    }
    if (QWidget *webPage = tabs.TwoDThreeDTabView()->widget(MainTabs::WebMap); webPage && m_webMap) {
        if (!webPage->layout()) {
            auto *layout = new QVBoxLayout(webPage);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        webPage->layout()->addWidget(m_webMap);
    }
    if (QMenu *menu = window.mapMenu())
        menu->addAction(m_controller->snapshot2DAction());
    // Without a preferences window no page is made, and m_webMapPrefsPage stays null. Otherwise
    // addTab() gives the page its parent.
    if (PrefsWindowController *prefs = m_app.prefsWindow(); prefs && m_webMap) {
        m_webMapPrefsPage = new WebMapPrefsPage(m_webMap->keys());
        prefs->prefsTabView()->addTab(m_webMapPrefsPage, QStringLiteral("Maps"));
    }
    m_globe->addToMainWindow(tabs, window);
}

bool AppMaps::showMapStatusClicks(int clicks, double latitude, double longitude)
{
    return m_app.showMapStatusClicks(clicks, latitude, longitude);
}

bool AppMaps::mapPanelActive(int map) const { return m_app.mapPanelActive(map); }
bool AppMaps::mapsDetached() const { return m_app.detachedMapsActive(); }
double AppMaps::stationLongitude() const { return m_app.stationLongitude(); }
bool AppMaps::shuttingDown() const { return m_app.shuttingDown(); }
void AppMaps::beep() { QApplication::beep(); }
void AppMaps::fullScreenMenu(bool enterEnabled) { m_app.fullScreenMenu(enterEnabled); }
void AppMaps::enableAllDetachedMenus(bool enabled) { m_app.enableAllDeatchedMenus(enabled); }

// The counts the spot table shows: the store's, and the table's filtered
// list's while it filters; neither copies nor walks the spots held.
int AppMaps::fullSpotsCount() const
{
    return int(orNull<NullSpotStoreControl>(m_app.controllers().spotStore).getFullSpotsArrayCount());
}

int AppMaps::qualifiedSpotsCount() const
{
    return int(orNull<NullSpotStoreControl>(m_app.controllers().spotStore).getQualifiedSpotsArrayCount());
}

// The spot list as the status line last copied it without waiting.
SpotsArray AppMaps::allMapSpots() const { return m_app.mapStatus().line().currentSpots(); }

bool AppMaps::mapSpotQualifies(const DXSpotObject &spot) const
{
    return orNull<NullSpotTableControl>(m_app.controllers().spotTable).spotQualifiesForTable(spot);
}

std::shared_ptr<const QSOList> AppMaps::shownLog() const
{
    QSODataSource *log = m_app.qsoDataSource();
    return log ? log->shownLogSnapshot() : nullptr;
}

bool AppMaps::dataBaseBusy() const { return m_app.dataBaseBusy(); }
std::shared_ptr<const DXSpotObject> AppMaps::lastSpot() const { return m_app.lastSpot(); }
double AppMaps::stationLatitude() const { return m_app.stationLatitude(); }
QColor AppMaps::spotAge5Color() const { return m_app.spotAge5Color(); }
QColor AppMaps::spotAge1Color() const { return m_app.spotAge1Color(); }
QString AppMaps::stationCallSign() const
{
    // An empty call sign stands for preferences that do not exist yet as well as for one left
    // blank.
    const PreferencesController *preferences = m_app.preferences();
    return preferences ? preferences->station().callSign : QString();
}
QColor AppMaps::spotAge30Color() const { return m_app.spotAge30Color(); }
QColor AppMaps::spotLogColor() const { return m_app.spotLogColor(); }
QString AppMaps::currentBand() const { return m_app.currentBand(); }
double AppMaps::rotorReadbackAzimuth() const { return m_app.rotorReadbackAzimuth(); }
QString AppMaps::distanceString(double kilometres) const { return m_app.distanceString(kilometres); }

QString AppMaps::snapShotPath() const { return m_app.folders().paths().snapShotPath; }
void AppMaps::playCameraShutterSound() { m_app.sounds().playCameraShutterSound(); }

void AppMaps::showSnapshotStatus(const QString &text)
{
    if (MainWindow *window = m_app.mainWindow())
        window->setStatusText(text);
}
QString AppMaps::mapImagesFolder() const { return AppFolders::shippedDataFilesPath(); }

// The program's resource folder "boundaries" (beside the shipped data
// files, never in them).
QString AppMaps::countryBoundaryFile() const
{
    // cleanPath() folds the ".." as text, without looking at the disk: a data folder /opt/x/data
    // gives /opt/x/resources/boundaries/ and the file name.
    const QString path = QDir::cleanPath(AppFolders::shippedDataFilesPath()
                                         + QStringLiteral("/../resources/boundaries/110m_admin_0_boundary_lines_land.shp"));
    // An empty string tells the caller that there is no boundary file to read.
    return QFileInfo::exists(path) ? path : QString();
}

void AppMaps::setCountryBoundaries(QList<QPolygonF> boundaries) { m_app.setCountryBoundaries(std::move(boundaries)); }

std::shared_ptr<const QList<QPolygonF>> AppMaps::countryBoundaries() const { return m_app.countryBoundaries(); }

QList<MapViewHost::CountryName> AppMaps::countryNames() const
{
    QList<CountryName> names;
    const std::shared_ptr<const LocationLists::CountryList> countries = m_app.getCountries();
    // No country list gives an empty result, not an error.
    if (!countries)
        return names;
    names.reserve(countries->size());
    for (const CountryPtr &country : *countries) {
        // Null entries are skipped, so the result can be shorter than the country list.
        if (country)
            names.append({country->country, country->latitude, country->longitude});
    }
    return names;
}

// The award's squares at the centre of each four-character locator; a
// confirmed square counts one confirmation.
std::optional<QList<MapViewHost::VuccSquare>> AppMaps::vuccSquares() const
{
    // The award array is read only under its lock. The wait is limited to 250 ms, so that a long
    // award calculation does not hold up the caller for longer.
    NamedLockGuard lock(m_app.vuccLock(), "drawRect", std::chrono::milliseconds(250));
    // No value means that the squares could not be read this time; an empty list means that there
    // are none.
    if (!lock)
        return std::nullopt;
    QList<VuccSquare> squares;
    for (const VuccAward &award : m_app.vucc_award_array()) {
        // A longer locator is cut to its square, so "fn31pr" becomes "FN31". Two awards within one
        // square are not merged and give two entries.
        const QString grid = award.grid.left(4).toUpper();
        double latitude = 0.0;
        double longitude = 0.0;
        // The length is tested before the conversion, so Grid2LatLon() sees only four-character
        // locators. It takes the longitude first; both are doubles, so swapped arguments would
        // still compile.
        if (award.status == 0 || grid.size() < 4 || !Grid2LatLon(grid, &longitude, &latitude))
            continue;
        // Status 1 gives 0 confirmations, status 2 or higher gives 1; status 0 was skipped above.
        squares.append({grid, latitude, longitude, award.status >= 2 ? 1 : 0});
    }
    return squares;
}
