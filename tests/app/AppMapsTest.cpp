#include "app/AppController.h"
#include "app/MainTabs.h"
#include "maps/MapViewController.h"
#include "maps/MapsController.h"
#include "platform/Preferences.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/TestWait.h"

#include <QLabel>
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
