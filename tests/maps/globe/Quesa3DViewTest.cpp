#include "maps/MapSettings.h"
#include "maps/MapsController.h"
#include "maps/globe/Globe3DPanel.h"
#include "maps/globe/GlobeAnimationSupervisor.h"
#include "maps/globe/GlobeSettings.h"
#include "maps/globe/Quesa3DView.h"
#include "platform/Preferences.h"
#include "tests/maps/globe/GlobeTestHosts.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QSlider>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The globe's preferences as a fresh run finds them, with what the test
// stored before the view wakes.
struct Quesa3DViewFixture : ::testing::Test
{
    Quesa3DViewFixture()
    {
        Preferences preferences;
        for (const char *key : {"map_3D_resolution", "qcameraDistance", "ambient_light", "font_size_3dmap",
                                "font_scaling", "want_mip_maps", "country_boundaries", "mouseDelta_x", "mouseDelta_y"})
            preferences.remove(QString::fromLatin1(key));
    }

    // Made on first use, so that a test stores its preferences first.
    Globe3DPanel &panel()
    {
        if (!m_panel) {
            m_settings = std::make_unique<GlobeSettings>();
            m_panel = std::make_unique<Globe3DPanel>(host, globeHost, *m_settings, mapSettings);
        }
        return *m_panel;
    }
    Quesa3DView &view() { return panel().view(); }
    GlobeSettings &settings()
    {
        panel();
        return *m_settings;
    }

    bool waitForEarth() { return TestWait::until([this] { return view().hasEarthModel(); }); }

    GlobeTestMapHost host;
    GlobeTestGlobeHost globeHost;
    MapSettings mapSettings;
    LogCapture log;

private:
    std::unique_ptr<GlobeSettings> m_settings;
    std::unique_ptr<Globe3DPanel> m_panel;
};

} // namespace

// Active loads the texture off the main thread and starts the supervisor;
// quiet drops it and stops the timers; the next activation loads it again,
// and so does a change of the boundary box.
TEST_F(Quesa3DViewFixture, activeLoadsQuietDropsTheTexture)
{
    view().start3DMapController();
    view().makeMapActive();
    EXPECT_TRUE(log.contains("3D:loadMapIfNeeded:[/map_1024.jpg] wantMipMaps:NO"));
    ASSERT_TRUE(waitForEarth());
    EXPECT_TRUE(view().hasTexture());
    EXPECT_TRUE(view().supervisor().isRunning());

    view().makeMapQuiet();
    EXPECT_TRUE(log.contains("3D:dumpMapIfLoaded"));
    EXPECT_FALSE(view().hasEarthModel());
    EXPECT_EQ(view().currentMapIndex(), -1);
    EXPECT_FALSE(view().supervisor().isRunning());

    view().makeMapActive();
    EXPECT_EQ(log.count("3D:loadMapIfNeeded:"), 2);
    ASSERT_TRUE(waitForEarth());
    view().countryBoundariesCheckBoxChanged(true);
    EXPECT_EQ(log.count("3D:dumpMapIfLoaded"), 2);
    EXPECT_EQ(log.count("3D:loadMapIfNeeded:"), 3);
    EXPECT_TRUE(Preferences().boolValue(QStringLiteral("country_boundaries"), false));
    view().wantMipMapsCheckBoxChanged(true);
    EXPECT_TRUE(log.contains("3D:loadMapIfNeeded:[/map_1024.jpg] wantMipMaps:YES"));
    ASSERT_TRUE(TestWait::until([this] { return log.contains("mipMap:1 Created for fileName:[/map_1024.jpg]"); }));

    panel().controls().mapResolution->setCurrentIndex(1);
    EXPECT_TRUE(log.contains("3D:loadMapIfNeeded:[/map_2048.jpg]"));
    EXPECT_EQ(Preferences().intValue(QStringLiteral("map_3D_resolution"), -1), 1);
    ASSERT_TRUE(waitForEarth());
    EXPECT_EQ(view().mapImageWidth(), 2048);
    view().makeMapQuiet();
}

// A stored index outside the pop-up leaves it as it was; one inside
// selects its item.
TEST_F(Quesa3DViewFixture, storedResolutionOutsideThePopupIsIgnored)
{
    Preferences().setInt(QStringLiteral("map_3D_resolution"), 9);
    EXPECT_EQ(panel().controls().mapResolution->currentIndex(), 0);
    EXPECT_EQ(view().selectedResolution(), 0);
}

TEST_F(Quesa3DViewFixture, storedResolutionInsideThePopupIsSelected)
{
    Preferences().setInt(QStringLiteral("map_3D_resolution"), 2);
    EXPECT_EQ(panel().controls().mapResolution->currentIndex(), 2);
    EXPECT_EQ(view().selectedResolution(), 2);
}

// A spin saved at shut-down runs again on the next start; one stopped
// saves zeros.
TEST_F(Quesa3DViewFixture, spinRunningAtShutDownStartsAgain)
{
    Preferences().setDouble(QStringLiteral("mouseDelta_x"), 3.0);
    view().start3DMapController();
    EXPECT_TRUE(view().motion().runAnimation.load());
    EXPECT_EQ(view().motion().mouseDeltaX.load(), 3.0);
    view().motion().mouseDeltaY = -2.0;
    view().shutDown();
    EXPECT_TRUE(log.contains("Quesa3DView:shutDown"));
    EXPECT_EQ(Preferences().doubleValue(QStringLiteral("mouseDelta_x"), 0.0), 3.0);
    EXPECT_EQ(Preferences().doubleValue(QStringLiteral("mouseDelta_y"), 0.0), -2.0);

    view().motion().runAnimation = false;
    view().shutDown();
    EXPECT_EQ(Preferences().doubleValue(QStringLiteral("mouseDelta_x"), 1.0), 0.0);
    EXPECT_EQ(Preferences().doubleValue(QStringLiteral("mouseDelta_y"), 1.0), 0.0);
}

// The render tick turns the globe by a hundredth of the delta while it
// spins, and only while the globe is on screen.
TEST_F(Quesa3DViewFixture, renderTickAdvancesTheSpin)
{
    view().motion().runAnimation = true;
    view().motion().mouseDeltaX = 2.0;
    view().animationTimer();
    EXPECT_DOUBLE_EQ(view().animationPoint().x(), 0.02);
    host.activeMap = 0;
    view().animationTimer();
    EXPECT_DOUBLE_EQ(view().animationPoint().x(), 0.02);
}

TEST_F(Quesa3DViewFixture, enteringFullScreenTwiceOnlyBeeps)
{
    view().enterFullScreenMapMode();
    ASSERT_TRUE(view().fullScreenWindowVisible());
    EXPECT_EQ(view().window(), view().fullScreenWindow());
    view().enterFullScreenMapMode();
    EXPECT_EQ(host.beeps, 1);
    view().exitFullScreenMapMode();
    EXPECT_FALSE(view().fullScreenWindowVisible());
    EXPECT_EQ(view().parentWidget(), &panel());
}

// "Default" is the screen's factor; a number is itself; anything else is
// logged and the screen's factor is used.
TEST_F(Quesa3DViewFixture, fontScalingThatIsNoNumberFallsBackToTheScreen)
{
    Preferences().setString(QStringLiteral("font_scaling"), QStringLiteral("huge"));
    EXPECT_EQ(view().getScalingFactor(), 2.0);
    EXPECT_TRUE(log.contains("getScalingFactor:font scaling not a number [huge]"));
    view().font3DChanged(QStringLiteral("1.5"));
    EXPECT_EQ(view().getScalingFactor(), 1.5);
    EXPECT_EQ(Preferences().stringValue(QStringLiteral("font_scaling"), {}), QStringLiteral("1.5"));
    view().font3DChanged(QStringLiteral("Default"));
    EXPECT_EQ(view().getScalingFactor(), 2.0);
}

// A 16-bit picture is refused: the sphere comes without an image.
TEST_F(Quesa3DViewFixture, badTextureFileGivesTheSphereWithoutPicture)
{
    QTemporaryDir pictures;
    QImage grey(16, 8, QImage::Format_Grayscale16);
    grey.fill(Qt::gray);
    ASSERT_TRUE(grey.save(QDir(pictures.path()).filePath("map_1024.jpg"), "PNG"));
    host.pictures = pictures.path();
    view().start3DMapController();
    view().makeMapActive();
    ASSERT_TRUE(waitForEarth());
    EXPECT_FALSE(view().hasTexture());
    EXPECT_TRUE(log.contains("fileName:[/map_1024.jpg]"));
    view().makeMapQuiet();
}

// Without a folder, or without a drawn globe, no file: a beep and a line.
TEST_F(Quesa3DViewFixture, snapshotWithoutFolderOrPictureBeeps)
{
    view().snapShot3d(true);
    EXPECT_TRUE(log.contains("snapShot3d:no snapShotPath"));
    QTemporaryDir folder;
    host.snapshots = folder.path();
    if (!view().glReady()) {
        view().snapShot3d(true);
        EXPECT_TRUE(log.contains("snapShot3d:no png data"));
        EXPECT_EQ(host.beeps, 2);
        EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    }
    EXPECT_EQ(host.shutters, 0);
}

// The count asks about every spot held: shown at once after a quiet
// second, and once for a burst of changes, after the last.
TEST_F(Quesa3DViewFixture, spotsChangedShowsTheCountsWhileOnScreen)
{
    QLabel *total = panel().controls().spotTotalTextField;
    view().spotsChanged();
    EXPECT_EQ(total->text(), QStringLiteral("(3/7)"));
    host.qualified = 4;
    host.countReads = 0;
    for (int spot = 0; spot < 100; ++spot)
        view().spotsChanged();
    EXPECT_EQ(total->text(), QStringLiteral("(3/7)"));
    ASSERT_TRUE(TestWait::until([total] { return total->text() == QStringLiteral("(4/7)"); }));
    EXPECT_EQ(host.countReads, 1);
}

// The delegate reaches the globe through the maps controller by the 3D
// sub-tab's number.
TEST_F(Quesa3DViewFixture, mapsControllerHandsTheProtocolToTheGlobe)
{
    MapsController maps(host);
    maps.setGlobe(&view());
    maps.start3DMapController();
    maps.setSnapshotMenuItemsEnabled(false, true);
    EXPECT_TRUE(view().snapshot3DAction()->isEnabled());
    maps.setMapActive(Quesa3DView::threeDMap, true);
    EXPECT_TRUE(view().supervisor().isRunning());
    maps.enterFullScreenMapMode(Quesa3DView::threeDMap);
    EXPECT_TRUE(maps.fullScreenMapVisible());
    EXPECT_EQ(maps.fullScreenWindow(), view().fullScreenWindow());
    maps.exitFullScreenMapMode();
    EXPECT_FALSE(view().fullScreenWindowVisible());
    maps.setMapActive(Quesa3DView::threeDMap, false);
    EXPECT_FALSE(view().supervisor().isRunning());
    maps.map3DShutDown();
    EXPECT_TRUE(log.contains("Quesa3DView:shutDown"));
    maps.setGlobe(nullptr);
}

// The context menu's distance slider and the page's move together and
// store the camera distance.
TEST_F(Quesa3DViewFixture, contextMenuSliderMovesTheCameraDistance)
{
    EXPECT_DOUBLE_EQ(view().cameraDistance(), 2.2);
    panel().controls().menuZSlider->setValue(350);
    EXPECT_EQ(panel().controls().zSlider->value(), 350);
    EXPECT_DOUBLE_EQ(view().cameraDistance(), 3.5);
    EXPECT_DOUBLE_EQ(Preferences().doubleValue(QStringLiteral("qcameraDistance"), 0.0), 3.5);
    panel().controls().zSlider->setValue(400);
    EXPECT_EQ(panel().controls().menuZSlider->value(), 400);
}
