#include "maps/MapSettings.h"
#include "maps/globe/Globe3DPanel.h"
#include "maps/globe/GlobeSettings.h"
#include "maps/globe/Quesa3DView.h"
#include "platform/Preferences.h"
#include "records/DXSpotObject.h"
#include "tests/maps/globe/GlobeTestHosts.h"

#include <QCoreApplication>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// A started, on-screen globe of 400 by 300 pixels; picking needs no GL.
struct GlobePointerFixture : ::testing::Test
{
    GlobePointerFixture()
    {
        Preferences preferences;
        for (const char *key : {"qcameraDistance", "mouseDelta_x", "mouseDelta_y"})
            preferences.remove(QString::fromLatin1(key));
        globeHost.screenFactor = 1.0;
        panel = std::make_unique<Globe3DPanel>(host, globeHost, settings, mapSettings);
        view().resize(400, 300);
        view().start3DMapController();
    }
    Quesa3DView &view() { return panel->view(); }

    void key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, code, modifiers);
        QCoreApplication::sendEvent(&view(), &event);
    }
    void mouse(QEvent::Type type, QPointF point, Qt::MouseButtons buttons = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, point, view().mapToGlobal(point), button, buttons, modifiers);
        QCoreApplication::sendEvent(&view(), &event);
    }
    // The place under the view's middle pixel.
    std::pair<double, double> middle()
    {
        double latitude = 0.0;
        double longitude = 0.0;
        EXPECT_TRUE(view().port3D_PointToLatLon(200.0, 150.0, &latitude, &longitude, false));
        return {latitude, longitude};
    }

    GlobeTestMapHost host;
    GlobeTestGlobeHost globeHost;
    MapSettings mapSettings;
    GlobeSettings settings;
    std::unique_ptr<Globe3DPanel> panel;
};

} // namespace

TEST_F(GlobePointerFixture, arrowKeysSetTheSpinByModifiers)
{
    const struct
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        double x, y;
    } cases[] = {{Qt::Key_Left, Qt::NoModifier, -2, 0},
                 {Qt::Key_Right, Qt::ShiftModifier, 10, 0},
                 {Qt::Key_Down, Qt::ControlModifier, 0, -30},
                 {Qt::Key_Up, Qt::ShiftModifier | Qt::ControlModifier, 0, 10}};
    for (const auto &c : cases) {
        view().motion().runAnimation = false;
        key(c.key, c.modifiers);
        EXPECT_TRUE(view().motion().runAnimation.load());
        EXPECT_EQ(view().motion().mouseDeltaX.load(), c.x) << c.key;
        EXPECT_EQ(view().motion().mouseDeltaY.load(), c.y) << c.key;
    }
    // Any other key stops the motion but leaves the spin flag.
    key(Qt::Key_A);
    EXPECT_EQ(view().motion().mouseDeltaX.load(), 0.0);
    EXPECT_EQ(view().motion().mouseDeltaY.load(), 0.0);
    EXPECT_TRUE(view().motion().runAnimation.load());

    // Off screen the keys do nothing to the globe.
    host.activeMap = 0;
    key(Qt::Key_Left);
    EXPECT_EQ(view().motion().mouseDeltaX.load(), 0.0);
}

// The middle pixel is the view centre; the sky beside the globe is no
// place; the same pixel again answers from the cache without picking.
TEST_F(GlobePointerFixture, pickingAnswersThePlaceUnderThePixel)
{
    const auto [latitude, longitude] = middle();
    EXPECT_NEAR(latitude, 0.0, 0.5);
    EXPECT_NEAR(longitude, 0.0, 0.5);

    double lat = 1.0;
    double lon = 1.0;
    EXPECT_FALSE(view().port3D_PointToLatLon(2.0, 2.0, &lat, &lon, false));

    ASSERT_TRUE(view().port3D_PointToLatLon(250.0, 120.0, &lat, &lon, true));
    EXPECT_GT(lon, 0.0); // right of the middle is east
    EXPECT_GT(lat, 0.0); // above it is north
    const int picks = view().picksMade();
    double again = 0.0;
    double againLon = 0.0;
    ASSERT_TRUE(view().port3D_PointToLatLon(250.0, 120.0, &again, &againLon, true));
    EXPECT_EQ(view().picksMade(), picks);
    EXPECT_EQ(again, lat);
    EXPECT_EQ(againLon, lon);
}

// A shown spot swings the view centre to it over the render ticks, and the
// middle pixel then lies on the spot.
TEST_F(GlobePointerFixture, shownSpotTurnsTheGlobeToIt)
{
    auto spot = std::make_shared<DXSpotObject>();
    spot->latitude = 40.0;
    spot->longitude = 100.0;
    view().saveSpot(spot);
    view().showLastSpot();
    EXPECT_TRUE(view().rotation().rotatingToSpot());
    for (int tick = 0; tick < 40 && view().motion().moving(); ++tick)
        view().animationTimer();
    EXPECT_FALSE(view().rotation().rotatingToSpot());
    const auto [latitude, longitude] = middle();
    EXPECT_NEAR(latitude, 40.0, 0.5);
    EXPECT_NEAR(longitude, 100.0, 0.5);
}

// Clicks go to the status line with their count; the pointer over a spot
// asks with 0 clicks and shows the hand.
TEST_F(GlobePointerFixture, clicksAndHoverReachTheStatusLine)
{
    view().motion().runAnimation = true;
    mouse(QEvent::MouseButtonPress, QPointF(200, 150));
    EXPECT_FALSE(view().motion().runAnimation.load());
    mouse(QEvent::MouseButtonRelease, QPointF(200, 150), Qt::NoButton);
    mouse(QEvent::MouseButtonDblClick, QPointF(200, 150));
    mouse(QEvent::MouseButtonRelease, QPointF(200, 150), Qt::NoButton);
    ASSERT_EQ(host.statusClicks.size(), 2);
    EXPECT_EQ(host.statusClicks[0].clicks, 1);
    EXPECT_EQ(host.statusClicks[1].clicks, 2);
    EXPECT_NEAR(host.statusClicks[0].latitude, 0.0, 0.5);

    host.spotUnderPointer = true;
    mouse(QEvent::MouseMove, QPointF(210, 140), Qt::NoButton);
    EXPECT_EQ(host.statusClicks.last().clicks, 0);
    EXPECT_EQ(view().cursor().shape(), Qt::PointingHandCursor);
    host.spotUnderPointer = false;
    mouse(QEvent::MouseMove, QPointF(212, 140), Qt::NoButton);
    EXPECT_EQ(view().cursor().shape(), Qt::CrossCursor);
    mouse(QEvent::MouseMove, QPointF(2, 2), Qt::NoButton);
    EXPECT_EQ(view().cursor().shape(), Qt::ArrowCursor);
}

// A drag spins by the distance dragged; with Ctrl (Command) it zooms.
TEST_F(GlobePointerFixture, dragSpinsAndCtrlDragZooms)
{
    mouse(QEvent::MouseButtonPress, QPointF(100, 100));
    mouse(QEvent::MouseMove, QPointF(60, 100));
    EXPECT_TRUE(view().motion().runAnimation.load());
    EXPECT_EQ(view().motion().mouseDeltaX.load(), 40.0);
    view().animationTimer();
    EXPECT_DOUBLE_EQ(view().animationPoint().x(), 0.4);

    const double distance = view().cameraDistance();
    mouse(QEvent::MouseMove, QPointF(100, 150), Qt::LeftButton, Qt::ControlModifier);
    view().animationTimer();
    EXPECT_DOUBLE_EQ(view().cameraDistance(), distance + 0.5);
    EXPECT_DOUBLE_EQ(view().animationPoint().y(), 0.0);

    // Control (Meta) with a click brings the view back to its centre.
    mouse(QEvent::MouseButtonPress, QPointF(100, 100), Qt::LeftButton, Qt::MetaModifier);
    EXPECT_EQ(view().animationPoint(), QPointF());
    EXPECT_DOUBLE_EQ(view().cameraDistance(), distance);
}

// At most 256 boundary lines are held: the first 256.
TEST_F(GlobePointerFixture, boundariesAreHeldToTwoHundredFiftySix)
{
    auto boundaries = std::make_shared<QList<QPolygonF>>();
    for (int i = 0; i < 300; ++i)
        boundaries->append(QPolygonF({QPointF(i * 0.5, 10.0), QPointF(i * 0.5 + 0.4, 11.0)}));
    host.boundaries = boundaries;
    view().createBoundaries();
    EXPECT_EQ(view().boundaryCount(), 256);
}

// The mean reporter distance of the paths a frame draws is shown under the
// globe while a propagation choice is made, and cleared with it off.
TEST_F(GlobePointerFixture, propagationDistanceIsShownUnderTheGlobe)
{
    for (const auto &[distance, origin] : {std::pair{1000.0, DXSpotObject::OriginTelnet},
                                           std::pair{3000.0, DXSpotObject::OriginWSJTX}}) {
        auto spot = std::make_shared<DXSpotObject>();
        spot->combinedCallsign = QStringLiteral("K%1").arg(int(distance));
        spot->grid = QStringLiteral("G%1").arg(int(distance));
        spot->locator = 8;
        spot->origin = origin;
        spot->reportingDistance = distance;
        spot->latitude = distance / 100.0;
        spot->longitude = distance / 100.0;
        spot->timestamp = QDateTime::currentDateTimeUtc();
        host.spots.append(spot);
    }
    auto *label = panel->findChild<QLabel *>(QStringLiteral("propagationDistanceTextField"));
    ASSERT_NE(label, nullptr);
    mapSettings.showPropagation.set(1); // "All Bands"
    view().prepareFrameContent();
    EXPECT_EQ(label->text(), QStringLiteral("2000"));
    mapSettings.showPropagation.set(0);
    view().prepareFrameContent();
    EXPECT_TRUE(label->text().isEmpty());
}
