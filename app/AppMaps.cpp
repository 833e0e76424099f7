#include "app/AppMaps.h"

#include "app/AppController.h"
#include "app/AppFolders.h"
#include "app/AppSounds.h"
#include "app/MainTabs.h"
#include "app/MainWindow.h"
#include "maps/Map2DPanel.h"
#include "maps/MapsController.h"
#include "spots/intake/NullSpotStoreControl.h"

#include <QApplication>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

AppMaps::AppMaps(AppController &app)
    : m_app(app)
    , m_controller(std::make_unique<MapsController>(*this))
{
}

AppMaps::~AppMaps() = default;

void AppMaps::addToMainWindow(MainTabs &tabs, MainWindow &window)
{
    QWidget *page = tabs.TwoDThreeDTabView()->widget(MainTabs::TwoDMap);
    if (page && m_controller->twoDPanel()) {
        if (!page->layout()) {
            auto *layout = new QVBoxLayout(page);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        page->layout()->addWidget(m_controller->twoDPanel());
    }
    if (QMenu *menu = window.mapMenu())
        menu->addAction(m_controller->snapshot2DAction());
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

// The spot list as last read without waiting: while another queue holds it
// the count stays the one read before.
int AppMaps::fullSpotsCount() const
{
    if (const auto spots = orNull<NullSpotStoreControl>(m_app.controllers().spotStore).tryGetFullSpotsArraySnapShot())
        m_lastSpotCount = int(spots->size());
    return m_lastSpotCount;
}

// The spot table's filter is not applied here yet: every spot counts.
int AppMaps::qualifiedSpotsCount() const { return fullSpotsCount(); }

QString AppMaps::snapShotPath() const { return m_app.folders().paths().snapShotPath; }
void AppMaps::playCameraShutterSound() { m_app.sounds().playCameraShutterSound(); }
QString AppMaps::mapImagesFolder() const { return AppFolders::shippedDataFilesPath(); }
