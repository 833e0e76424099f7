#include "maps/CountryBoundaryReader.h"
#include "maps/Map2DPanel.h"
#include "maps/MapSettings.h"
#include "maps/MapViewController.h"
#include "maps/MapViewHost.h"
#include "maps/MapsController.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "records/DXSpotObject.h"
#include "rotor/NullRotorControl.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

struct FakeMapHost : MapViewHost
{
    bool showMapStatusClicks(int clicks, double latitude, double longitude) override
    {
        calls.push_back({clicks, latitude, longitude});
        return spotThere;
    }
    bool mapPanelActive(int map) const override { return map == 0; }
    bool mapsDetached() const override { return false; }
    double stationLongitude() const override { return station; }
    bool shuttingDown() const override { return false; }
    void beep() override { ++beeps; }
    void fullScreenMenu(bool enterEnabled) override { fullScreenMenus.push_back(enterEnabled); }
    void enableAllDetachedMenus(bool) override {}
    int qualifiedSpotsCount() const override
    {
        ++countReads;
        return 3;
    }
    int fullSpotsCount() const override { return 7; }
    QString snapShotPath() const override { return snapshots; }
    void playCameraShutterSound() override { ++shutters; }
    void showSnapshotStatus(const QString &text) override { statusTexts.append(text); }
    QString mapImagesFolder() const override { return pictures; }
    SpotsArray allMapSpots() const override { return spots; }
    std::shared_ptr<const QSOList> shownLog() const override { return log; }
    bool dataBaseBusy() const override { return false; }
    std::shared_ptr<const DXSpotObject> lastSpot() const override { return last; }
    double stationLatitude() const override { return latitude; }
    QColor spotAge5Color() const override { return Qt::red; }
    QColor spotAge30Color() const override { return Qt::yellow; }
    QColor spotLogColor() const override { return Qt::cyan; }
    QString currentBand() const override { return QStringLiteral("20M"); }
    double rotorReadbackAzimuth() const override { return azimuth; }
    QString distanceString(double kilometres) const override { return QString::number(kilometres, 'f', 0) + " km"; }
    QString countryBoundaryFile() const override { return {}; }
    void setCountryBoundaries(QList<QPolygonF> lines) override
    {
        boundaries = std::make_shared<const QList<QPolygonF>>(std::move(lines));
    }
    std::shared_ptr<const QList<QPolygonF>> countryBoundaries() const override { return boundaries; }
    QList<CountryName> countryNames() const override { return countries; }
    std::optional<QList<VuccSquare>> vuccSquares() const override
    {
        ++vuccReads;
        return vuccBusy ? std::nullopt : std::optional<QList<VuccSquare>>(squares);
    }

    struct Call
    {
        int clicks;
        double latitude;
        double longitude;
    };
    std::vector<Call> calls;
    std::vector<bool> fullScreenMenus;
    bool spotThere = false;
    double station = -75.0;
    double latitude = 42.0;
    int beeps = 0;
    int shutters = 0;
    QStringList statusTexts;
    QString snapshots;
    SpotsArray spots;
    std::shared_ptr<const QSOList> log;
    std::shared_ptr<const DXSpotObject> last;
    double azimuth = 2147483647.0;
    std::shared_ptr<const QList<QPolygonF>> boundaries;
    QList<CountryName> countries;
    QList<VuccSquare> squares;
    bool vuccBusy = false;
    mutable int vuccReads = 0;
    mutable int countReads = 0;
    QString pictures = QStringLiteral(VELLUMAR_SOURCE_DIR "/data_files");
};

struct Place
{
    double latitude;
    double longitude;
};

// A fresh 20 m cluster spot and where its spotter is, the given distance
// away: it draws a propagation line.
static DXSpotPtr heardSpot(const char *call, const char *grid, Place at, Place spotter, double kilometres)
{
    auto spot = std::make_shared<DXSpotObject>();
    spot->combinedCallsign = QString::fromLatin1(call);
    spot->grid = QString::fromLatin1(grid);
    spot->latitude = at.latitude;
    spot->longitude = at.longitude;
    spot->locator = 1;
    spot->origin = DXSpotObject::OriginTelnet;
    spot->reportingLatitude = spotter.latitude;
    spot->reportingLongitude = spotter.longitude;
    spot->reportingDistance = kilometres;
    spot->band = QStringLiteral("20M");
    spot->timestamp = QDateTime::currentDateTimeUtc();
    return spot;
}

static DXSpotPtr tokyoSpotHeardFromBoston(const char *call, double kilometres)
{
    return heardSpot(call, "PM95", {35.6, 139.7}, {42.0, -71.0}, kilometres);
}

static void sendMouse(QWidget *widget, QEvent::Type type, QPoint point, Qt::MouseButton button = Qt::NoButton)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : button;
    QMouseEvent event(type, QPointF(point), widget->mapToGlobal(QPointF(point)), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

class MapView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Preferences preferences;
        for (const char *key : {"map_resolution", "map_show_number_of_spots", "map_show_log_number_of_spots",
                                "map_show_log", "map_show_log_labels", "2d_grid_squares"})
            preferences.remove(QString::fromLatin1(key));
        // The small picture keeps the tests quick.
        preferences.setInt(QStringLiteral("map_resolution"), 0);
        maps = std::make_unique<MapsController>(host);
        view = maps->mapViewController();
        view->startMapController();
    }

    const Map2DPanel::Controls &controls() const { return maps->twoDPanel()->controls(); }

    void activate()
    {
        view->makeMapActive();
        ASSERT_TRUE(TestWait::until([this] { return view->hasMapImage(); }));
    }

    FakeMapHost host;
    std::unique_ptr<MapsController> maps;
    MapViewController *view = nullptr;
};

TEST_F(MapView, QuietBeforeActiveDoesNoHarm)
{
    view->makeMapQuiet();
    EXPECT_FALSE(view->timersRunning());
    EXPECT_FALSE(view->hasMapImage());
}

TEST_F(MapView, ActiveLoadsThePictureOfThePopUpAndQuietDropsIt)
{
    maps->twoDPanel()->show();
    activate();
    EXPECT_EQ(view->currentMapIndex(), 0);
    EXPECT_EQ(view->size(), QSize(1024, 512));
    EXPECT_DOUBLE_EQ(view->projection().focusLongitude(), 75.0);
    EXPECT_TRUE(view->timersRunning());

    // The composite is built once, not at every paint. The build is done when
    // its count has risen on the main thread, after the picture is stored.
    view->repaint();
    ASSERT_TRUE(TestWait::until([this] { return view->hasComposite() && view->compositeBuilds() > 0; }));
    const int builds = view->compositeBuilds();
    view->repaint();
    view->repaint();
    EXPECT_EQ(view->compositeBuilds(), builds);

    view->makeMapQuiet();
    EXPECT_FALSE(view->hasMapImage());
    EXPECT_FALSE(view->hasComposite());
    EXPECT_FALSE(view->timersRunning());
}

TEST_F(MapView, NoSelectionLoadsTheSmallPicture)
{
    maps->settings().mapResolution.set(-1);
    activate();
    EXPECT_EQ(view->currentMapIndex(), -1);
    EXPECT_EQ(view->size(), QSize(1024, 512));
}

TEST_F(MapView, PointerMovesAndClicksReachTheStatusLine)
{
    activate();
    // The left edge of a map turned for 75° W is 105° E; the middle row the equator.
    sendMouse(view, QEvent::MouseMove, QPoint(0, 256));
    ASSERT_FALSE(host.calls.empty());
    EXPECT_EQ(host.calls.back().clicks, 0);
    EXPECT_NEAR(host.calls.back().longitude, 105.0, 0.01);
    EXPECT_NEAR(host.calls.back().latitude, 0.0, 0.01);
    EXPECT_EQ(view->cursor().shape(), Qt::CrossCursor);

    host.spotThere = true;
    sendMouse(view, QEvent::MouseButtonPress, QPoint(512, 128), Qt::LeftButton);
    sendMouse(view, QEvent::MouseButtonRelease, QPoint(512, 128), Qt::LeftButton);
    EXPECT_EQ(host.calls.back().clicks, 1);
    EXPECT_NEAR(host.calls.back().longitude, -75.0, 0.01);
    EXPECT_NEAR(host.calls.back().latitude, 45.0, 0.01);
    EXPECT_EQ(view->cursor().shape(), Qt::PointingHandCursor);
    sendMouse(view, QEvent::MouseButtonDblClick, QPoint(512, 128), Qt::LeftButton);
    EXPECT_EQ(host.calls.back().clicks, 2);
}

TEST_F(MapView, StatusTextGoesToTheStatusField)
{
    maps->setMapStatusText(QStringLiteral("<b>K1ABC</b>"), true);
    QLabel *field = view->controls().mapStatusTextField;
    EXPECT_EQ(field->text(), QStringLiteral("<b>K1ABC</b>"));
    EXPECT_EQ(field->textFormat(), Qt::RichText);
    maps->setMapStatusText(QStringLiteral("42.0° N"), false);
    EXPECT_EQ(field->textFormat(), Qt::PlainText);
}

// Each stored spot tells the map; the count, which asks about every spot
// held, follows once for a burst of spots, and the draws in between (the map
// draws as it scrolls to follow spots) do not count again.
TEST_F(MapView, SpotCountFollowsOnceForABurstNotOnceASpotOrADraw)
{
    QLabel *total = view->controls().spotTotalTextField;
    ASSERT_TRUE(total);
    maps->twoDPanel()->show();
    activate();
    view->repaint();
    ASSERT_TRUE(TestWait::until([this] { return view->hasComposite() && view->compositeBuilds() > 0; }));
    total->clear();
    host.countReads = 0;
    for (int spot = 0; spot < 200; ++spot) {
        maps->spotsChanged(0); // the 2D map
        if (spot % 50 == 0)
            view->repaint();
    }
    ASSERT_TRUE(TestWait::until([&] { return total->text() == QStringLiteral("(3/7)"); }));
    EXPECT_EQ(host.countReads, 1);
}

// Following spots: six arriving at once keep the one being scrolled to and
// the newest four; the map then glides until that first spot sits in the
// middle of what is shown, and its scroll bars end drawn where it stopped.
TEST_F(MapView, FollowingSpotsGlidesToTheFirstAndKeepsAtMostFiveWaiting)
{
    Map2DPanel *panel = maps->twoDPanel();
    panel->resize(600, 400);
    panel->show();
    activate();
    QScrollArea *scroller = view->controls().mapScrollerView;
    ASSERT_TRUE(scroller);
    scroller->horizontalScrollBar()->setValue(0);
    scroller->verticalScrollBar()->setValue(0);

    // Near the middle of a map turned for 75° W, so the glide needs no clamp.
    const Place first{10.0, -60.0};
    view->scrollToSpot(heardSpot("YV5AA", "FK60", first, {42.0, -71.0}, 3000.0));
    for (int waiting = 0; waiting < 5; ++waiting)
        view->scrollToSpot(tokyoSpotHeardFromBoston("JA1ABC", 1000.0));
    EXPECT_EQ(view->queuedScrollSpots(), 5u);

    ASSERT_TRUE(TestWait::until([this] { return view->queuedScrollSpots() == 4; }));
    const QPointF spot = view->latLonToViewPoint(first.latitude, first.longitude);
    const QSize shown = scroller->viewport()->size();
    const QPointF target(spot.x() - shown.width() / 2.0, spot.y() - shown.height() / 2.0);
    ASSERT_GT(target.x(), 0.0);
    ASSERT_GT(target.y(), 0.0);
    EXPECT_NEAR(scroller->horizontalScrollBar()->value(), target.x(), 1.0);
    EXPECT_NEAR(scroller->verticalScrollBar()->value(), target.y(), 1.0);
    // The scroll bars, drawn at only some steps of the glide, draw again.
    EXPECT_TRUE(scroller->horizontalScrollBar()->updatesEnabled());
    EXPECT_TRUE(scroller->verticalScrollBar()->updatesEnabled());
}

// The spots drawn are chosen again once the store says it changed.
TEST_F(MapView, DrawnSpotsFollowTheStore)
{
    QLabel *distance = view->controls().propagationDistanceTextField;
    host.spots = {tokyoSpotHeardFromBoston("JA1ABC", 1000.0)};
    maps->twoDPanel()->show();
    activate();
    ASSERT_TRUE(TestWait::until([this] { return view->compositeBuilds() > 0; }));
    view->repaint();
    EXPECT_EQ(distance->text(), QStringLiteral("1000 km"));
    host.spots = {tokyoSpotHeardFromBoston("JA2XYZ", 3000.0)};
    maps->spotsChanged(0);
    EXPECT_TRUE(TestWait::until([&] { return distance->text() == QStringLiteral("3000 km"); }));
}

// The count of spots drawn (a hundred) runs over what is on screen: a strip
// drawn alone, as a scroll uncovers it, leaves out a spot the whole view
// leaves out for the hundred newer ones beside it.
TEST_F(MapView, AStripDrawsNoSpotTheWholeViewLeavesOut)
{
    maps->twoDPanel()->resize(800, 600);
    maps->twoDPanel()->show();
    activate();
    ASSERT_TRUE(TestWait::until([this] { return view->compositeBuilds() > 0; }));
    const QPoint crowded(120, 120);
    const QPoint alone(360, 200);
    ASSERT_TRUE(view->visibleRegion().contains(crowded) && view->visibleRegion().contains(alone));
    const auto spotAt = [this](QPoint point, int secondsAgo, int number) {
        double latitude = 0.0;
        double longitude = 0.0;
        view->viewPointToLatLon(point, &latitude, &longitude);
        DXSpotPtr spot = heardSpot("K1AA", "FN42", {latitude, longitude}, {latitude, longitude}, 0.0);
        spot->origin = DXSpotObject::OriginLookup; // no propagation line
        spot->combinedCallsign = QStringLiteral("K%1AA").arg(number);
        spot->grid = QStringLiteral("FN%1").arg(number);
        spot->timestamp = spot->timestamp.addSecs(-secondsAgo);
        return spot;
    };
    for (int i = 0; i < 101; ++i)
        host.spots.append(spotAt(crowded, i, i));
    host.spots.append(spotAt(alone, 200, 999));
    maps->spotsChanged(0);
    ASSERT_TRUE(TestWait::until([this] { return view->mapReadyToShowSpots(); }));

    const auto redIn = [this](const QRect &area, const QRegion &drawn) {
        QImage picture(view->size(), QImage::Format_RGB32);
        picture.fill(Qt::black);
        view->render(&picture, drawn.boundingRect().topLeft(), drawn);
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (picture.pixelColor(x, y) == QColor(Qt::red))
                    return true;
        return false;
    };
    const QRect around(alone - QPoint(20, 20), QSize(40, 40));
    const auto redAround = [&](const QRegion &drawn) { return redIn(around, drawn); };
    // The choice of spots drawn follows the store between draws.
    const QRect crowd(crowded - QPoint(20, 20), QSize(40, 40));
    ASSERT_TRUE(TestWait::until([&] { return redIn(crowd, view->visibleRegion()); }));
    EXPECT_FALSE(redAround(view->visibleRegion()));
    EXPECT_FALSE(redAround(QRegion(around)));
    // With one newer spot gone, the lone spot is drawn.
    host.spots.removeFirst();
    maps->spotsChanged(0);
    ASSERT_TRUE(TestWait::until([&] { return redAround(view->visibleRegion()); }));
}

// The map's status line describes spots at length; the text is cut where
// the panel ends rather than widening the window past the screen.
TEST_F(MapView, ALongStatusLineDoesNotWidenThePanel)
{
    Map2DPanel *panel = maps->twoDPanel();
    const int narrowest = panel->minimumSizeHint().width();
    maps->setMapStatusText(QString(400, u'W'), false);
    EXPECT_EQ(panel->minimumSizeHint().width(), narrowest);
}

TEST_F(MapView, SpotCountsAreHeldWithABeepAndSaved)
{
    controls().numberOfSpotsTextField->setText(QStringLiteral("-5"));
    controls().numberOfLogSpotsTextField->setText(QStringLiteral("20000"));
    maps->twoDPanel()->showLogPrefsChanged();
    EXPECT_EQ(controls().numberOfSpotsTextField->text(), QStringLiteral("0"));
    EXPECT_EQ(controls().numberOfLogSpotsTextField->text(), QStringLiteral("16384"));
    EXPECT_EQ(host.beeps, 2);
    Preferences preferences;
    EXPECT_EQ(preferences.intValue(QStringLiteral("map_show_number_of_spots"), -1), 0);
    EXPECT_EQ(preferences.intValue(QStringLiteral("map_show_log_number_of_spots"), -1), 16384);

    controls().showLogCheckBox->click();
    EXPECT_TRUE(maps->showLogOnMap());
    EXPECT_TRUE(preferences.boolValue(QStringLiteral("map_show_log"), false));
}

TEST_F(MapView, ZoomStopsAtTheSmallestAndLargestPictures)
{
    activate();
    QMenu &menu = *view->map2DContextMenu();
    view->menuWillOpen(menu);
    EXPECT_TRUE(menu.actions().at(0)->isEnabled());
    EXPECT_FALSE(menu.actions().at(1)->isEnabled());
    view->zoomOut(); // nothing below the smallest
    EXPECT_EQ(view->currentMapIndex(), 0);
    view->zoomIn();
    EXPECT_EQ(view->currentMapIndex(), 1);
    EXPECT_EQ(Preferences().intValue(QStringLiteral("map_resolution"), -1), 1);
    EXPECT_EQ(controls().mapResolution->currentIndex(), 1);
    ASSERT_TRUE(TestWait::until([this] { return view->size() == QSize(2048, 1024); }));
    // The largest picture need not load for its menu.
    host.pictures = QStringLiteral("/nonexistent");
    maps->settings().mapResolution.set(3);
    view->makeMapQuiet();
    view->makeMapActive();
    view->menuWillOpen(menu);
    EXPECT_FALSE(menu.actions().at(0)->isEnabled());
    EXPECT_TRUE(menu.actions().at(1)->isEnabled());
    view->makeMapQuiet();
}

TEST_F(MapView, PickedResolutionIsSavedAndItsPictureLoaded)
{
    activate();
    QComboBox *popup = controls().mapResolution;
    popup->setCurrentIndex(1);
    emit popup->activated(1);
    EXPECT_EQ(Preferences().intValue(QStringLiteral("map_resolution"), -1), 1);
    EXPECT_EQ(view->currentMapIndex(), 1);
    ASSERT_TRUE(TestWait::until([this] { return view->size() == QSize(2048, 1024); }));
    view->makeMapQuiet();
}

TEST_F(MapView, FullScreenTwiceBeepsAndEscapeRestoresTheScrollView)
{
    maps->twoDPanel()->resize(800, 600);
    maps->twoDPanel()->show();
    activate();
    QScrollArea *scroller = view->controls().mapScrollerView;
    const QRect frame = scroller->geometry();
    maps->enterFullScreenMapMode(0);
    ASSERT_TRUE(maps->fullScreenMapVisible());
    EXPECT_EQ(scroller->window(), maps->fullScreenWindow());
    maps->enterFullScreenMapMode(0);
    EXPECT_EQ(host.beeps, 1);

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(view, &escape);
    EXPECT_FALSE(maps->fullScreenMapVisible());
    EXPECT_EQ(scroller->parentWidget(), maps->twoDPanel());
    EXPECT_EQ(scroller->geometry(), frame);
    EXPECT_EQ(host.fullScreenMenus, std::vector<bool>{true});
}

TEST_F(MapView, SnapshotWithoutAFolderOnlyBeeps)
{
    activate();
    view->snapShot2d(true);
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(host.shutters, 0);
    EXPECT_EQ(host.statusTexts, QStringList{QStringLiteral("Map snapshot not saved: no snapshot folder")});
}

// The saved picture's path is said in the status line: with Alt held nothing
// opens it, so the operator would not know it was made.
TEST_F(MapView, SnapshotSaysWhereItWasSaved)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    host.snapshots = folder.path();
    maps->twoDPanel()->show();
    activate();
    view->snapShot2d(true);
    const QStringList saved = QDir(folder.path()).entryList({QStringLiteral("*_2D.png")}, QDir::Files);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(host.statusTexts,
              QStringList{QStringLiteral("Map snapshot saved to %1/%2").arg(folder.path(), saved.first())});
    EXPECT_EQ(host.shutters, 1);
}

TEST_F(MapView, TrafficIsDrawnOverTheMapWithoutRebuildingIt)
{
    const DXSpotPtr spot = tokyoSpotHeardFromBoston("JA1ABC", 10800.0);
    host.spots = {spot};
    host.last = spot;
    host.azimuth = 45.0;
    QSOObject qso;
    qso.setCall(QStringLiteral("G3XYZ"));
    qso.setGrid(QStringLiteral("io91"));
    host.log = std::make_shared<const QSOList>(QSOList{makeQSORecord(std::move(qso))});
    controls().showLogCheckBox->click();
    controls().showLogLabelsCheckBox->click();
    view->showLastSpot();
    maps->twoDPanel()->show();
    activate();
    ASSERT_TRUE(TestWait::until([this] { return view->compositeBuilds() > 0; }));
    const int builds = view->compositeBuilds();
    const QImage drawn = view->grab().toImage();
    EXPECT_FALSE(drawn.isNull());
    EXPECT_EQ(view->compositeBuilds(), builds);
    // The propagation line's mean distance (index 2: the radio's 20M band).
    EXPECT_EQ(view->controls().propagationDistanceTextField->text(), QStringLiteral("10800 km"));
}

// A fresh spot's propagation line along the equator: the arrow's head
// stands across the line at the spotter, pointing east, in the fresh spots'
// red, and nothing red stands further west.
TEST_F(MapView, PropagationLineCarriesItsArrowFromTheSpotter)
{
    host.spots = {heardSpot("5Z4ABC", "LI60", {0.0, 60.0}, {0.0, 0.0}, 6672.0)};
    maps->twoDPanel()->show();
    activate();
    ASSERT_TRUE(TestWait::until([this] { return view->compositeBuilds() > 0; }));
    const QImage drawn = view->grab().toImage();
    const QPointF spotter = view->latLonToViewPoint(0.0, 0.0);
    // The first of 41 steps lies 60/41 degrees east; the head is 6 long.
    const double tip = spotter.x() + 60.0 / 41.0 * view->projection().xScale();
    const auto redNear = [&drawn](double x0, double x1, double y0, double y1) {
        for (int y = int(std::floor(y0)); y <= int(std::ceil(y1)); ++y) {
            for (int x = int(std::floor(x0)); x <= int(std::ceil(x1)); ++x) {
                const QColor pixel = drawn.pixelColor(x, y);
                if (pixel.red() > 150 && pixel.green() < 90 && pixel.blue() < 90)
                    return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(redNear(tip - 7.0, tip - 5.0, spotter.y() - 4.5, spotter.y() - 2.5));
    EXPECT_TRUE(redNear(tip - 7.0, tip - 5.0, spotter.y() + 2.5, spotter.y() + 4.5));
    EXPECT_FALSE(redNear(spotter.x() - 12.0, spotter.x() - 5.0, spotter.y() - 4.5, spotter.y() + 4.5));
}

// Without a rotor there is no bearing to draw: the map with the absent
// rotor's answer is the map with no reading, while a real reading of north
// does draw its line.
TEST_F(MapView, NoRotorLineWithoutARotor)
{
    maps->twoDPanel()->show();
    activate();
    // The composite is built off the main thread and drawn once stored: every
    // picture compared is drawn over the same built composite.
    view->repaint();
    ASSERT_TRUE(TestWait::until([this] { return view->hasComposite() && view->compositeBuilds() > 0; }));
    const auto drawnWith = [this](double azimuth) {
        host.azimuth = azimuth;
        view->update();
        return view->grab().toImage();
    };
    const QImage noReading = drawnWith(2147483647.0);
    const QImage withoutRotor = drawnWith(NullRotorControl().rotorReadbackAzimuth());
    const QImage north = drawnWith(0.0);
    ASSERT_FALSE(noReading.isNull());
    EXPECT_EQ(withoutRotor, noReading);
    EXPECT_NE(north, noReading);
}

TEST_F(MapView, BoundariesBreakAtTheDateLineAndNamesArePlaced)
{
    // A line across the date line on a Greenwich map: two pieces, no stroke
    // across the whole map.
    host.setCountryBoundaries({QPolygonF{QPointF(170, 60), QPointF(179, 62), QPointF(-179, 63), QPointF(-170, 64)}});
    host.countries = {{QStringLiteral("Alaska"), 61.0, -150.0}, {QStringLiteral("Chukotka"), 66.0, 175.0},
                      {QString(), 0.0, 0.0}};
    host.station = 0.0;
    maps->twoDPanel()->show();
    activate();
    ASSERT_TRUE(TestWait::until([this] { return view->compositeBuilds() > 0; }));
    const QPainterPath &path = view->countryBoundaryPath();
    int moves = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        moves += path.elementAt(i).isMoveTo() ? 1 : 0;
    EXPECT_EQ(moves, 2);
    EXPECT_EQ(view->countryLabelCount(), 2);
}

// The shipped boundaries on a map turned so that its edge (20° E) cuts
// through Europe and Africa: every line that reaches the edge breaks there.
TEST_F(MapView, ShippedBoundariesNeverStrokeAcrossTheMap)
{
    const QList<QPolygonF> shipped = CountryBoundaryReader::readCountryBoundaries(
        QStringLiteral(VELLUMAR_SOURCE_DIR "/resources/boundaries/110m_admin_0_boundary_lines_land.shp"));
    ASSERT_GT(shipped.size(), 100);
    host.setCountryBoundaries(shipped);
    host.station = -160.0;
    maps->twoDPanel()->show();
    activate();
    ASSERT_TRUE(TestWait::until([this] { return view->compositeBuilds() > 0; }));
    const QPainterPath &path = view->countryBoundaryPath();
    const double wrapLimit = view->width() - 20.0 * view->width() / 360.0;
    int moves = 0;
    double widest = 0.0;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        if (element.isMoveTo())
            ++moves;
        else
            widest = std::max(widest, std::abs(element.x - path.elementAt(i - 1).x));
    }
    EXPECT_GT(moves, shipped.size()); // some lines were broken at the edge
    EXPECT_LT(widest, wrapLimit);
}

TEST_F(MapView, WorkedSquaresAreDrawnWithGridSquaresOnAndSkippedWhileTheLockIsHeld)
{
    host.squares = {{QStringLiteral("FN42"), 42.5, -71.0, 1}, {QStringLiteral("IO91"), 51.5, -1.0, 0}};
    controls().gridSquareCheckBox->click();
    maps->twoDPanel()->show();
    activate();
    ASSERT_TRUE(TestWait::until([this] { return view->compositeBuilds() > 0; }));
    host.vuccReads = 0;
    EXPECT_FALSE(view->grab().isNull());
    EXPECT_GE(host.vuccReads, 1);

    host.vuccBusy = true;
    LogCapture log;
    view->grab();
    EXPECT_GE(log.count(QStringLiteral("drawRect:vucc_lock timeout")), 1);

    controls().gridSquareCheckBox->click();
    host.vuccReads = 0;
    view->grab();
    EXPECT_EQ(host.vuccReads, 0);
}

// At a June solstice the sun box shades the south polar region and leaves
// the north clear; switched off, nothing is shaded and no marker is drawn.
TEST_F(MapView, SunBoxDrawsTheNightSideAndTheMarkers)
{
    ManualClock clock(QDateTime(QDate(2026, 6, 21), QTime(12, 0), QTimeZone::utc()));
    maps->settings().showSun.set(true);
    maps->twoDPanel()->show();
    activate();
    view->repaint();
    ASSERT_TRUE(TestWait::until([this] { return view->hasComposite() && view->compositeBuilds() > 0; }));
    view->calculateSun();
    ASSERT_TRUE(view->sunAndMoon().computed);
    EXPECT_NEAR(view->sunAndMoon().sunDeclination, 23.44, 0.01);
    EXPECT_NEAR(view->sunAndMoon().sunLongitude, 180.0, 1.0); // noon over Greenwich
    EXPECT_DOUBLE_EQ(view->sunMarkerPathWidth(), view->projection().width());

    const QPoint south = view->latLonToViewPoint(-80.0, -75.0).toPoint();
    const QPoint north = view->latLonToViewPoint(80.0, -75.0).toPoint();
    const QPoint sun = view->latLonToViewPoint(view->sunAndMoon().sunDeclination, 0.0).toPoint();
    const QImage shaded = view->grab().toImage();

    const int builds = view->compositeBuilds();
    maps->settings().showSun.set(false);
    ASSERT_TRUE(TestWait::until([this, builds] { return view->hasComposite() && view->compositeBuilds() > builds; }));
    const QImage plain = view->grab().toImage();

    EXPECT_LT(shaded.pixelColor(south).lightness(), plain.pixelColor(south).lightness());
    EXPECT_EQ(shaded.pixelColor(north), plain.pixelColor(north));
    // The sun's yellow cross, 6 points right of its centre.
    EXPECT_EQ(shaded.pixelColor(sun + QPoint(6, 0)), QColor(Qt::yellow));
    EXPECT_NE(plain.pixelColor(sun + QPoint(6, 0)), QColor(Qt::yellow));
}

// A typed latitude of 91 cannot place the moon: the error is logged and the
// moon stays where it was.
TEST_F(MapView, ImpossibleStationKeepsTheMoon)
{
    ManualClock clock(QDateTime(QDate(2026, 3, 20), QTime(6, 0), QTimeZone::utc()));
    view->calculateSun();
    const double latitude = view->sunAndMoon().moonLatitude;
    const double longitude = view->sunAndMoon().moonLongitude;
    EXPECT_NE(latitude, 0.0);

    LogCapture log;
    host.latitude = 91.0;
    clock.set(QDateTime(QDate(2026, 3, 20), QTime(9, 0), QTimeZone::utc()));
    view->calculateSun();
    EXPECT_TRUE(log.contains(QStringLiteral("calculateSublunarPoint:SAMPA Error Code: 10")));
    EXPECT_DOUBLE_EQ(view->sunAndMoon().moonLatitude, latitude);
    EXPECT_DOUBLE_EQ(view->sunAndMoon().moonLongitude, longitude);
}
