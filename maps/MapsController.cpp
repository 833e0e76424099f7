/*
 * Routes the delegate's map requests to three targets: the 2D view inside a panel created here,
 * and the globe and web map, whose pointers are set from outside. Where a call carries a map
 * number, the number picks the target; other calls go to one fixed map or to several in turn. The
 * 2D view is fetched through a guarded panel pointer at each use, so once the panel is gone the
 * calls do nothing or return a fallback. The globe and web map pointers are plain ones: their
 * objects must outlive their use here or be reset to null.
 */
#include "maps/MapsController.h"

#include "maps/CountryBoundaryReader.h"
#include "maps/GlobeControl.h"
#include "maps/Map2DPanel.h"
#include "maps/MapViewController.h"
#include "maps/MapViewHost.h"
#include "maps/WebMapControl.h"
#include "records/DXSpotObject.h"

#include <QAction>
#include <QApplication>
#include <QLabel>

namespace {
// These values must match the numbers the delegate passes in and the one handed to the host's
// mapPanelActive; another number matches no branch and is ignored.
constexpr int twoDMap = 0;
constexpr int threeDMap = 1;
constexpr int webMap = 2;
}

// The panel is built from m_settings, so that member has to stay declared before m_panel in the
// class.
MapsController::MapsController(MapViewHost &host)
    : m_host(host)
    , m_panel(new Map2DPanel(host, m_settings))
{
    // The panel is the action's parent and deletes it; m_snapshot2D then turns null by itself,
    // which is why later uses test it.
    m_snapshot2D = new QAction(QStringLiteral("Save 2D Map Snapshot"), m_panel);
    m_snapshot2D->setObjectName(QStringLiteral("mapMenuSnapshot2DMenuItem"));
    m_snapshot2D->setEnabled(false);
    // The panel is also the connection's context, so the connection ends with it. Holding Alt
    // while choosing the item passes true to the snapshot call.
    QObject::connect(m_snapshot2D, &QAction::triggered, m_panel, [panel = m_panel] {
        if (panel)
            panel->view().snapShot2d(QApplication::keyboardModifiers().testFlag(Qt::AltModifier));
    });
}

// A parent widget may have deleted the panel earlier; the guarded pointer is then null and the
// delete has no effect. The settings and the host reference are still valid while this body runs.
MapsController::~MapsController()
{
    // The panel's view calls the host, which goes with this controller: the
    // panel goes first, wherever it was placed.
    delete m_panel.data();
}

Map2DPanel *MapsController::twoDPanel() const
{
    return m_panel;
}

MapViewController *MapsController::mapViewController() const
{
    // The view belongs to the panel, so callers use the pointer at once and do not keep it.
    return m_panel ? &m_panel->view() : nullptr;
}

// Once at start-up: the delegate keeps the lines for the run.
void MapsController::readCountryBoundaries()
{
    m_host.setCountryBoundaries(CountryBoundaryReader::readCountryBoundaries(m_host.countryBoundaryFile()));
}

void MapsController::arrangeCountryLabels()
{
    if (MapViewController *view = mapViewController())
        view->arrangeCountryLabels();
}

void MapsController::start3DMapController()
{
    if (m_globe)
        m_globe->start3DMapController();
}

void MapsController::map3DShutDown()
{
    if (m_globe)
        m_globe->shutDown();
}

void MapsController::start2DMapController()
{
    if (MapViewController *view = mapViewController())
        view->startMapController();
}

void MapsController::startWebMapController()
{
    if (m_webMap)
        m_webMap->startMapController();
}

void MapsController::webMapShutDown()
{
    if (m_webMap)
        m_webMap->shutDown();
}

void MapsController::setAllowStaticMaps(bool allowed)
{
    if (m_webMap)
        m_webMap->setAllowStaticMaps(allowed);
}

void MapsController::loadPropagationURLs()
{
    if (m_webMap)
        m_webMap->loadPropagationURLs();
}

void MapsController::makeMapFirstResponder(int map)
{
    if (m_webMap && map == webMap)
        m_webMap->makeMapFirstResponder();
}

void MapsController::showSpotOnWebMap(const std::shared_ptr<const DXSpotObject> &spot)
{
    if (!m_webMap || !spot)
        return;
    // An inactive web map is handed the spot to keep instead of showing it now.
    if (m_webMap->mapActive())
        m_webMap->showWebSpot(spot, false);
    else
        m_webMap->saveSpot(spot);
}

// The globe is handed the spot to save whether or not it is active, while the 2D map and the web
// map choose between showing and saving. A null spot changes nothing on the three maps.
void MapsController::showStationSpot(const std::shared_ptr<const DXSpotObject> &spot)
{
    if (m_globe && spot)
        m_globe->saveSpot(spot);
    showSpotOnWebMap(spot);
    MapViewController *view = mapViewController();
    if (!view || !spot)
        return;
    // Here the host decides whether the 2D map is active, unlike the web map, which is asked
    // itself.
    if (m_host.mapPanelActive(twoDMap))
        view->scrollToSpot(spot);
    else
        view->saveSpot(spot);
    view->update();
}

void MapsController::map2DShutDown()
{
    if (MapViewController *view = mapViewController())
        view->shutDown();
}

void MapsController::setSnapshotMenuItemsEnabled(bool twoD, bool threeD)
{
    if (m_globe)
        m_globe->setSnapshotEnabled(threeD);
    // The globe keeps its own snapshot item, so only the 2D item is switched here.
    if (m_snapshot2D)
        m_snapshot2D->setEnabled(twoD);
}

void MapsController::setMapActive(int map, bool active)
{
    if (map == threeDMap && m_globe)
        active ? m_globe->makeMapActive() : m_globe->makeMapQuiet();
    // The web map's branch returns early; the globe's number runs on to the number test below and
    // stops there.
    if (map == webMap && m_webMap) {
        if (active)
            m_webMap->makeMapActive();
        else
            m_webMap->makeMapQuiet();
        return;
    }
    MapViewController *view = mapViewController();
    if (map != twoDMap || !view)
        return;
    if (active)
        view->makeMapActive();
    else
        view->makeMapQuiet();
}

void MapsController::readLocationPrefs()
{
    resetMapImageComposite();
}

// The coordinates are not passed on; the view is just told that the station moved.
void MapsController::stationPositionChanged(double, double)
{
    resetMapImageComposite();
}

bool MapsController::fullScreenMapVisible() const
{
    // One map in full screen is enough, and the first one found ends the search.
    if (m_globe && m_globe->fullScreenWindowVisible())
        return true;
    if (m_webMap && m_webMap->fullScreenWindowVisible())
        return true;
    MapViewController *view = mapViewController();
    return view && view->fullScreenWindowVisible();
}

// All maps present are told to leave, without asking first which of them is in full screen.
void MapsController::exitFullScreenMapMode()
{
    if (m_globe)
        m_globe->exitFullScreenMapMode();
    if (m_webMap)
        m_webMap->exitFullScreenMapMode();
    if (MapViewController *view = mapViewController())
        view->exitFullScreenMapMode();
}

void MapsController::setNeedsDisplay(int map)
{
    if (map == threeDMap && m_globe)
        m_globe->setNeedsDisplay();
    if (MapViewController *view = mapViewController(); view && map == twoDMap)
        view->update();
}

void MapsController::resetMapImageComposite()
{
    if (MapViewController *view = mapViewController())
        view->stationMoved();
}

void MapsController::spotsChanged(int map)
{
    if (map == threeDMap && m_globe)
        m_globe->spotsChanged();
    if (m_webMap && map == webMap)
        m_webMap->spotsChanged();
    if (MapViewController *view = mapViewController(); view && map == twoDMap)
        view->spotsChanged();
}

void MapsController::showLastSpot(int map)
{
    if (map == threeDMap && m_globe)
        m_globe->showLastSpot();
    if (m_webMap && map == webMap)
        m_webMap->showLastSpot();
    if (MapViewController *view = mapViewController(); view && map == twoDMap)
        view->showLastSpot();
}

void MapsController::setPropagationDistanceFieldVisible(bool visible)
{
    // The field is tested as well as the view, since it may be missing while the view exists.
    if (MapViewController *view = mapViewController(); view && view->controls().propagationDistanceTextField)
        view->controls().propagationDistanceTextField->setVisible(visible);
}

void MapsController::setMapStatusFieldVisible(bool visible)
{
    if (MapViewController *view = mapViewController(); view && view->controls().mapStatusTextField)
        view->controls().mapStatusTextField->setVisible(visible);
}

void MapsController::setSpotTotalFieldVisible(bool visible)
{
    if (MapViewController *view = mapViewController(); view && view->controls().spotTotalTextField)
        view->controls().spotTotalTextField->setVisible(visible);
}

// Without a view or field the width is 0.0, so callers must be ready for zero.
double MapsController::mapStatusFieldWidth() const
{
    MapViewController *view = mapViewController();
    return view && view->controls().mapStatusTextField ? view->controls().mapStatusTextField->width() : 0.0;
}

void MapsController::setMapStatusText(const QString &text, bool richText)
{
    MapViewController *view = mapViewController();
    QLabel *field = view ? view->controls().mapStatusTextField.data() : nullptr;
    if (!field)
        return;
    // The format is set before the text; the other way round, the new text would first be read in
    // the format left by the previous call. As plain text, markup characters appear literally.
    field->setTextFormat(richText ? Qt::RichText : Qt::PlainText);
    field->setText(text);
}

bool MapsController::showLogOnMap() const
{
    MapViewController *view = mapViewController();
    // Without a view the stored setting answers, so the caller still gets a usable value.
    return view ? view->showLogOnMap() : m_settings.showLog.value();
}

bool MapsController::showSkimmers() const
{
    MapViewController *view = mapViewController();
    return view ? view->showSkimmers() : m_settings.showSkimmers.value();
}

void MapsController::scrollToSpot(const DXSpotObject &spot)
{
    // The view takes shared ownership, but the caller lends only a reference, so a copy is made
    // that can outlive the caller's object.
    if (MapViewController *view = mapViewController())
        view->scrollToSpot(std::make_shared<const DXSpotObject>(spot));
}

void MapsController::enterFullScreenMapMode(int map)
{
    if (map == threeDMap && m_globe)
        m_globe->enterFullScreenMapMode();
    if (m_webMap && map == webMap)
        m_webMap->enterFullScreenMapMode();
    if (MapViewController *view = mapViewController(); view && map == twoDMap)
        view->enterFullScreenMapMode();
}

// The globe's window comes first when it is showing; otherwise the 2D view answers. The web map is
// not asked, although fullScreenMapVisible does count it.
QWidget *MapsController::fullScreenWindow() const
{
    if (m_globe && m_globe->fullScreenWindowVisible())
        return m_globe->fullScreenWindow();
    MapViewController *view = mapViewController();
    return view ? view->fullScreenWindow() : nullptr;
}
