#include "app/AppController.h"
#include "app/MainTabs.h"
#include "maps/MapViewController.h"
#include "maps/MapsController.h"
#include "maps/globe/GlobeAnimationSupervisor.h"
#include "maps/globe/Quesa3DView.h"
#include "app/MainWindow.h"
#include "maps/web/WkWebMapController.h"
#include "app/AppSpotStore.h"
#include "records/DXSpotObject.h"
#include "platform/Preferences.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/TestWait.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

// The delegate's maps are the program's own: the 2D map stands on the map
// page's 2D sub-tab, and a pointer move over it ends in the status field.
TEST(AppMaps, PointerMoveOverTheMapIsDescribedInTheStatusField)
{
    StandardErrorGuard keepStandardError;
    Preferences().setInt(QStringLiteral("map_resolution"), 0);
    AppController controller;
    auto *maps = dynamic_cast<MapsController *>(controller.controllers().maps);
    ASSERT_NE(maps, nullptr);
    MapViewController *view = maps->mapViewController();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(controller.mainTabs().TwoDThreeDTabView()->widget(MainTabs::TwoDMap)->isAncestorOf(view));

    controller.mainTabs().mainTabView()->setCurrentIndex(MainTabs::MapPage);
    ASSERT_TRUE(controller.mapPanelActive(MainTabs::TwoDMap));
    view->startMapController();
    maps->setMapActive(MainTabs::TwoDMap, true);
    ASSERT_TRUE(TestWait::until([view] { return view->hasMapImage(); }));

    double latitude = 0.0;
    double longitude = 0.0;
    const QPoint point(300, 100);
    view->viewPointToLatLon(point, &latitude, &longitude);
    QMouseEvent move(QEvent::MouseMove, QPointF(point), view->mapToGlobal(QPointF(point)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    const QString status = view->controls().mapStatusTextField->text();
    EXPECT_TRUE(status.startsWith(QStringLiteral("Latitude: %1, Longitude: %2")
                                      .arg(QString::asprintf("%0.1f", latitude), QString::asprintf("%0.1f", longitude))))
        << status.toStdString();
    maps->setMapActive(MainTabs::TwoDMap, false);
}

// The globe stands on the 3D sub-tab, its snapshot item in the Map menu,
// and the delegate's map protocol reaches it through the maps controller;
// without OpenGL the sub-tab says the globe is absent.
TEST(AppMaps, GlobeStandsOnTheThreeDSubTab)
{
    StandardErrorGuard keepStandardError;
    AppController controller;
    auto *maps = dynamic_cast<MapsController *>(controller.controllers().maps);
    ASSERT_NE(maps, nullptr);
    QWidget *page = controller.mainTabs().TwoDThreeDTabView()->widget(MainTabs::ThreeDMap);
    auto *globe = page->findChild<Quesa3DView *>();
    if (!Quesa3DView::openGLAvailable()) {
        // Offscreen, as the tests run: the sub-tab says why there is no globe.
        EXPECT_EQ(globe, nullptr);
        EXPECT_NE(page->findChild<QLabel *>(QStringLiteral("globeUnavailableLabel")), nullptr);
        maps->start3DMapController();
        maps->setMapActive(MainTabs::ThreeDMap, true);
        EXPECT_FALSE(maps->fullScreenMapVisible());
        return;
    }
    ASSERT_NE(globe, nullptr);
    ASSERT_NE(controller.mainWindow(), nullptr);
    const QList<QAction *> items = controller.mainWindow()->mapMenu()->actions();
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [globe](QAction *item) {
        return item == globe->snapshot3DAction();
    }));

    maps->start3DMapController();
    maps->setMapActive(MainTabs::ThreeDMap, true);
    EXPECT_TRUE(globe->supervisor().isRunning());
    ASSERT_TRUE(TestWait::until([globe] { return globe->hasEarthModel(); }));
    maps->setMapActive(MainTabs::ThreeDMap, false);
    EXPECT_FALSE(globe->hasEarthModel());
}

// The web map stands on the map page's web sub-tab, quiet and without its
// engine until shown; a spot shown on all panels meanwhile is kept for it.
TEST(AppMaps, WebMapKeepsTheSpotShownOnAllPanels)
{
    StandardErrorGuard keepStandardError;
    AppController controller;
    controller.initVarsAndContainers();
    QWidget *webPage = controller.mainTabs().TwoDThreeDTabView()->widget(MainTabs::WebMap);
    ASSERT_NE(webPage, nullptr);
    auto *web = webPage->findChild<WkWebMapController *>();
    ASSERT_NE(web, nullptr);
    EXPECT_FALSE(web->mapActive());
    EXPECT_EQ(web->webMap(), nullptr);

    auto spot = std::make_shared<DXSpotObject>();
    spot->combinedCallsign = QStringLiteral("VK9XY");
    spot->latitude = -10.5;
    spot->longitude = 105.7;
    ASSERT_NE(controller.spotStore(), nullptr);
    controller.spotStore()->showSpotAllPanels(spot);
    ASSERT_NE(web->lastSpot(), nullptr);
    EXPECT_EQ(web->lastSpot()->combinedCallsign, QStringLiteral("VK9XY"));
    EXPECT_EQ(web->webMap(), nullptr);
}
