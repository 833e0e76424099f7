// The GL cases: drawn on whatever OpenGL the platform gives (Mesa's
// llvmpipe in CI, under a virtual X server) and read back from the
// framebuffer. They skip where no context can be made at all.

#include "maps/MapSettings.h"
#include "maps/globe/Globe3DPanel.h"
#include "maps/globe/GlobeSettings.h"
#include "maps/globe/GlobeTextureLoader.h"
#include "maps/globe/Quesa3DView.h"
#include "maps/globe/SceneRenderer.h"
#include "maps/globe/SceneView.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "tests/maps/globe/GlobeTestHosts.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>

namespace {

bool globeGlRed(QColor c) { return c.red() > 150 && c.green() < 70 && c.blue() < 70; }
bool globeGlGreen(QColor c) { return c.green() > 150 && c.red() < 70 && c.blue() < 70; }
int globeGlBrightness(QColor c) { return c.red() + c.green() + c.blue(); }

// A context on an offscreen surface with a 64-pixel framebuffer, the
// globe's sphere with a picture red on its western half and blue on its
// eastern, seen from +x (u 0.25, the red half).
struct GlobeGlScene : ::testing::Test
{
    void SetUp() override
    {
        if (!context.create())
            GTEST_SKIP() << "no OpenGL context can be made on this platform ("
                         << qPrintable(QGuiApplication::platformName()) << ")";
        surface.setFormat(context.format());
        surface.create();
        ASSERT_TRUE(context.makeCurrent(&surface));
        fbo = std::make_unique<QOpenGLFramebufferObject>(QSize(64, 64),
                                                         QOpenGLFramebufferObject::CombinedDepthStencil);
        ASSERT_TRUE(fbo->bind());
        ASSERT_TRUE(renderer.initialize());
        view.setPane(QRect(0, 0, 64, 64));
        SceneCameraData camera;
        camera.location = QVector3D(5.0f, 0.0f, 0.0f);
        camera.yon = 100.0f;
        ASSERT_EQ(view.setCamera(camera), sceneSuccess);
        auto texture = std::make_shared<SceneTextureData>();
        texture->width = 4;
        texture->height = 2;
        for (int row = 0; row < 2; ++row)
            texture->rgb24.append(QByteArray::fromHex("ff0000ff00000000ff0000ff"));
        earth = GlobeTextureLoader::newEarthModel(texture);
    }
    void TearDown() override
    {
        if (context.isValid() && context.makeCurrent(&surface)) {
            fbo.reset();
            context.doneCurrent();
        }
    }

    QImage draw(SceneIllumination illumination, const QVector3D &lightAt, const ScenePixmapMarkerData *marker = nullptr)
    {
        SceneLightData ambient;
        ambient.brightness = 0.0f;
        SceneLightData point;
        point.type = SceneLightType::point;
        point.location = lightAt;
        view.setLightGroup({ambient, point});
        EXPECT_EQ(view.startRendering(renderer), sceneSuccess);
        EXPECT_EQ(view.submitIllumination(illumination), sceneSuccess);
        EXPECT_EQ(view.submitSubdivisionStyle({SceneSubdivisionMethod::constant, 40.0f, 80.0f}), sceneSuccess);
        EXPECT_EQ(view.submitObject(earth), sceneSuccess);
        if (marker)
            EXPECT_EQ(view.submitPixmapMarker(*marker), sceneSuccess);
        EXPECT_EQ(view.endRendering(), SceneViewStatus::done);
        return fbo->toImage();
    }

    QOpenGLContext context;
    QOffscreenSurface surface;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    SceneRenderer renderer;
    SceneView view;
    SceneObjectPtr earth;
};

} // namespace

// The textured sphere shows its picture where the light falls, lies dark
// with the light behind it, and shows the picture unlit whatever the light.
TEST_F(GlobeGlScene, texturedSphereIsLitByThePointLight)
{
    const QImage lit = draw(SceneIllumination::phong, QVector3D(50.0f, 0.0f, 0.0f));
    EXPECT_TRUE(globeGlRed(lit.pixelColor(32, 32))) << lit.pixelColor(32, 32).name().toStdString();
    EXPECT_EQ(globeGlBrightness(lit.pixelColor(1, 1)), 0) << "space around the globe is the clear colour";

    const QImage dark = draw(SceneIllumination::phong, QVector3D(-50.0f, 0.0f, 0.0f));
    EXPECT_LT(globeGlBrightness(dark.pixelColor(32, 32)), 40);

    const QImage unlit = draw(SceneIllumination::none, QVector3D(-50.0f, 0.0f, 0.0f));
    EXPECT_TRUE(globeGlRed(unlit.pixelColor(32, 32)));
}

// A marker is drawn unscaled, its corner at the point's pixel plus the offset.
TEST_F(GlobeGlScene, pixmapMarkerIsDrawnUnscaledAtItsPoint)
{
    ScenePixmapMarkerData marker;
    marker.position = QVector3D(1.5f, 0.0f, 0.0f); // in front of the sphere, on the line of sight
    marker.xOffset = 4;
    marker.yOffset = -2;
    marker.pixmap = QImage(5, 3, QImage::Format_ARGB32);
    marker.pixmap.fill(Qt::green);
    const QImage image = draw(SceneIllumination::none, QVector3D(50.0f, 0.0f, 0.0f), &marker);
    EXPECT_TRUE(globeGlGreen(image.pixelColor(32 + 4, 32 - 2)));
    EXPECT_TRUE(globeGlGreen(image.pixelColor(32 + 8, 32)));
    EXPECT_FALSE(globeGlGreen(image.pixelColor(32 + 9, 32)));
    EXPECT_FALSE(globeGlGreen(image.pixelColor(32 + 4, 32 + 1)));
    EXPECT_TRUE(globeGlRed(image.pixelColor(32, 32)));
}

// A frame's markers go to GL in several draws once there are many: the
// last one at a point still covers the first, with hundreds between them.
TEST_F(GlobeGlScene, markersPastOneDrawKeepTheirOrder)
{
    const auto marker = [](const QVector3D &position, const QColor &colour) {
        ScenePixmapMarkerData data;
        data.position = position;
        data.pixmap = QImage(3, 3, QImage::Format_ARGB32);
        data.pixmap.fill(colour);
        return data;
    };
    const QVector3D point(1.5f, 0.0f, 0.0f);
    const QVector3D aside(1.5f, 0.5f, 0.5f);
    const ScenePixmapMarkerData first = marker(point, Qt::green);
    const ScenePixmapMarkerData between = marker(aside, Qt::blue);
    const ScenePixmapMarkerData last = marker(point, Qt::red);
    view.setLightGroup({});
    ASSERT_EQ(view.startRendering(renderer), sceneSuccess);
    view.submitIllumination(SceneIllumination::none);
    view.submitSubdivisionStyle({SceneSubdivisionMethod::constant, 40.0f, 80.0f});
    view.submitObject(earth);
    view.submitPixmapMarker(first);
    for (int i = 0; i < 1500; ++i)
        view.submitPixmapMarker(between);
    view.submitPixmapMarker(last);
    EXPECT_EQ(view.endRendering(), SceneViewStatus::done);
    const QImage image = fbo->toImage();
    const std::optional<QVector3D> atPoint = renderer.windowPoint(point);
    const std::optional<QVector3D> atAside = renderer.windowPoint(aside);
    ASSERT_TRUE(atPoint && atAside);
    const QPoint corner(int(std::floor(atPoint->x())) + 1, int(std::floor(atPoint->y())) + 1);
    EXPECT_EQ(image.pixelColor(corner), QColor(Qt::red)) << image.pixelColor(corner).name().toStdString();
    const QPoint besides(int(std::floor(atAside->x())) + 1, int(std::floor(atAside->y())) + 1);
    EXPECT_EQ(image.pixelColor(besides), QColor(Qt::blue)) << image.pixelColor(besides).name().toStdString();
}

// A ball is beyond the pane only when all of it lies past one edge by more
// than the margin (or behind the camera, where nothing shows either); across
// an edge, or around the camera, it is not.
TEST_F(GlobeGlScene, ballOutsidePaneOnlyWhenWhollyPastAnEdge)
{
    view.setLightGroup({});
    ASSERT_EQ(view.startRendering(renderer), sceneSuccess);
    // The camera at +x looks at the centre; the pane spans about 2.3 units
    // either side at the centre's distance.
    const struct
    {
        QVector3D centre;
        float radius;
        float margin;
        bool outside;
    } cases[] = {
        {{0.0f, 0.0f, 0.0f}, 0.1f, 0.0f, false},
        {{0.0f, 0.0f, 10.0f}, 1.0f, 0.0f, true},
        {{0.0f, 0.0f, -10.0f}, 1.0f, 0.0f, true},
        {{0.0f, 10.0f, 0.0f}, 1.0f, 0.0f, true},
        {{0.0f, -10.0f, 0.0f}, 1.0f, 0.0f, true},
        {{0.0f, 0.0f, 10.0f}, 8.0f, 0.0f, false},  // reaches back across the edge
        {{0.0f, 0.0f, 2.6f}, 0.1f, 0.0f, true},    // just past the edge
        {{0.0f, 0.0f, 2.6f}, 0.1f, 16.0f, false},  // within the margin
        {{10.0f, 0.0f, 0.0f}, 0.1f, 0.0f, true},   // behind the camera, on its axis
        {{5.0f, 0.0f, 0.0f}, 1.0f, 0.0f, false},   // around the camera
    };
    for (const auto &c : cases)
        EXPECT_EQ(renderer.outsidePane(c.centre, c.radius, c.margin), c.outside)
            << c.centre.x() << "," << c.centre.y() << "," << c.centre.z() << " r " << c.radius << " m " << c.margin;
    EXPECT_EQ(view.endRendering(), SceneViewStatus::done);
}

// A small circle's outline is drawn smoothed, a line width wide, in its
// colour; its middle and the space just outside show what lies behind.
TEST_F(GlobeGlScene, smallCircleShowsItsOutlineOnly)
{
    SceneEllipseData circle;
    circle.origin = QVector3D(1.5f, 0.0f, 0.0f); // in front of the sphere, facing the camera
    circle.majorRadius = QVector3D(0.0f, 0.0f, 0.3f);
    circle.minorRadius = QVector3D(0.0f, 0.3f, 0.0f);
    auto green = std::make_shared<SceneAttributeSet>();
    green->diffuseColour = QVector3D(0.0f, 1.0f, 0.0f);
    circle.attributes = green;
    view.setLightGroup({});
    ASSERT_EQ(view.startRendering(renderer), sceneSuccess);
    view.submitIllumination(SceneIllumination::none);
    view.submitSubdivisionStyle({SceneSubdivisionMethod::constant, 40.0f, 80.0f});
    view.submitObject(earth);
    view.submitLineWidth(0.9f);
    view.submitAntiAliasStyle(SceneAntiAlias{true, 1, 1.0f});
    view.submitSubdivisionStyle({SceneSubdivisionMethod::constant, 16.0f, 32.0f});
    EXPECT_EQ(view.submitEllipse(circle), sceneSuccess);
    EXPECT_EQ(view.endRendering(), SceneViewStatus::done);
    const QImage image = fbo->toImage();
    const std::optional<QVector3D> centre = renderer.windowPoint(circle.origin);
    const std::optional<QVector3D> top = renderer.windowPoint(circle.origin + circle.minorRadius);
    ASSERT_TRUE(centre && top);
    const int radius = qRound(centre->y() - top->y());
    ASSERT_GE(radius, 4) << "large enough to see its middle";
    const QPoint middle(int(centre->x()), int(centre->y()));
    const auto greenWithin = [&](QPoint from, QPoint step) {
        bool green = false;
        for (int i = -1; i <= 1; ++i)
            green = green || image.pixelColor(from + step * i).green() > 100;
        return green;
    };
    EXPECT_TRUE(greenWithin(middle - QPoint(0, radius), QPoint(0, 1)));
    EXPECT_TRUE(greenWithin(middle + QPoint(radius, 0), QPoint(1, 0)));
    EXPECT_TRUE(globeGlRed(image.pixelColor(middle)));
    EXPECT_TRUE(globeGlRed(image.pixelColor(middle + QPoint(radius + 3, 0))));
}

// The same sphere is drawn from the buffers of the frame before; another
// one, here a smaller, shows its own size.
TEST_F(GlobeGlScene, reshapedSphereIsDrawnAsItIsNow)
{
    const auto drawSphere = [&](float radius) {
        SceneEllipsoidData sphere = GlobeTextureLoader::unitSphere();
        sphere.orientation *= radius;
        sphere.majorRadius *= radius;
        sphere.minorRadius *= radius;
        auto red = std::make_shared<SceneAttributeSet>();
        red->diffuseColour = QVector3D(1.0f, 0.0f, 0.0f);
        sphere.attributes = red;
        view.setLightGroup({});
        EXPECT_EQ(view.startRendering(renderer), sceneSuccess);
        view.submitIllumination(SceneIllumination::none);
        view.submitSubdivisionStyle({SceneSubdivisionMethod::constant, 40.0f, 80.0f});
        EXPECT_EQ(view.submitEllipsoid(sphere), sceneSuccess);
        EXPECT_EQ(view.endRendering(), SceneViewStatus::done);
        return fbo->toImage();
    };
    drawSphere(1.0f);
    const std::optional<QVector3D> rim = renderer.windowPoint(QVector3D(0.0f, 0.8f, 0.0f));
    ASSERT_TRUE(rim);
    const QPoint nearRim(int(rim->x()), int(rim->y()));
    EXPECT_TRUE(globeGlRed(drawSphere(1.0f).pixelColor(nearRim)));
    EXPECT_EQ(globeGlBrightness(drawSphere(0.5f).pixelColor(nearRim)), 0);
    EXPECT_TRUE(globeGlRed(drawSphere(0.5f).pixelColor(32, 32)));
    EXPECT_TRUE(globeGlRed(drawSphere(1.0f).pixelColor(nearRim)));
}

namespace {

struct GlobeGlView : ::testing::Test
{
    void SetUp() override
    {
        QOpenGLContext probe;
        if (!probe.create())
            GTEST_SKIP() << "no OpenGL context can be made on this platform ("
                         << qPrintable(QGuiApplication::platformName()) << ")";
        for (const char *key : {"map_3D_resolution", "qcameraDistance", "ambient_light", "mouseDelta_x", "mouseDelta_y"})
            Preferences().remove(QString::fromLatin1(key));
        settings = std::make_unique<GlobeSettings>();
        panel = std::make_unique<Globe3DPanel>(host, globeHost, *settings, mapSettings);
        panel->resize(400, 300);
        panel->show();
    }

    // Noon of an equinox: the sun stands over longitude 0, which the
    // camera faces by default.
    ManualClock clock{QDateTime(QDate(2024, 3, 20), QTime(12, 0), Qt::UTC)};
    GlobeTestMapHost host;
    GlobeTestGlobeHost globeHost;
    MapSettings mapSettings;
    std::unique_ptr<GlobeSettings> settings;
    std::unique_ptr<Globe3DPanel> panel;
};

} // namespace

// Under the program's own view: started, made active, the texture arrives,
// a frame is drawn and read back as the snapshot's PNG.
TEST_F(GlobeGlView, activeGlobeDrawsTheLitEarthAndSnapsIt)
{
    Quesa3DView &view = panel->view();
    view.start3DMapController();
    view.makeMapActive();
    ASSERT_TRUE(TestWait::until([&] { return view.hasEarthModel() && view.glReady(); }));
    ASSERT_TRUE(view.hasTexture());
    view.update();
    ASSERT_TRUE(TestWait::until([&] { return view.framesDrawn() > 0; }));

    const QByteArray png = view.get3dPngData(1.0);
    const QImage image = QImage::fromData(png, "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), view.size() * view.devicePixelRatioF());
    const QPoint centre(image.width() / 2, image.height() / 2);
    EXPECT_GT(globeGlBrightness(image.pixelColor(centre)), 60) << "the sunlit earth faces the camera";
    EXPECT_EQ(globeGlBrightness(image.pixelColor(2, 2)), 0);

    QTemporaryDir folder;
    host.snapshots = folder.path();
    LogCapture log;
    view.snapShot3d(true);
    const QStringList files = QDir(folder.path()).entryList({QStringLiteral("*_3D.png")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(host.shutters, 1);
    EXPECT_FALSE(log.contains("openFileWithApp")) << "with Alt held the file is not opened";
    view.makeMapQuiet();
}

// Zoomed in all the way, the near plane cuts the earth's near half open
// and the inside of its far half shows through the hole: it is drawn then.
TEST_F(GlobeGlView, closestCameraSeesTheEarthsFarHalfThroughTheCut)
{
    settings->cameraDistance.set(1.05);
    Quesa3DView &view = panel->view();
    view.start3DMapController();
    view.makeMapActive();
    ASSERT_TRUE(TestWait::until([&] { return view.hasEarthModel() && view.glReady(); }));
    const int before = view.framesDrawn();
    view.update();
    ASSERT_TRUE(TestWait::until([&] { return view.framesDrawn() > before; }));
    const QImage image = QImage::fromData(view.get3dPngData(1.0), "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(globeGlBrightness(image.pixelColor(image.width() / 2, image.height() / 2)), 30);
    view.makeMapQuiet();
}

// The rotor beam leaves the station (here at the view centre) due north
// for azimuth 0 and is not drawn without a rotor.
TEST_F(GlobeGlView, rotorBeamPointsNorthOnlyWithARotor)
{
    Quesa3DView &view = panel->view();
    view.start3DMapController();
    view.makeMapActive();
    ASSERT_TRUE(TestWait::until([&] { return view.hasEarthModel() && view.glReady(); }));
    const auto greenAboveCentre = [&] {
        const int before = view.framesDrawn();
        view.update();
        EXPECT_TRUE(TestWait::until([&] { return view.framesDrawn() > before; }));
        const QImage image = QImage::fromData(view.get3dPngData(1.0), "PNG");
        const QPoint centre(image.width() / 2, image.height() / 2);
        int green = 0;
        for (int dy = 20; dy <= 60; dy += 10) {
            for (int dx = -2; dx <= 2; ++dx)
                green += globeGlGreen(image.pixelColor(centre.x() + dx, centre.y() - dy)) ? 1 : 0;
        }
        return green;
    };
    EXPECT_EQ(greenAboveCentre(), 0);
    host.rotor = 0.0;
    EXPECT_GE(greenAboveCentre(), 4);
    view.makeMapQuiet();
}

// The view's own OpenGL window: full screen, input and focus. The same
// page as the view's cases, a suite of its own so that ctest runs it apart.
using GlobeGlWindow = GlobeGlView;

namespace {

// A frame asked for and put on the screen (not only read back).
bool globeFrameSwapped(Quesa3DView &view)
{
    const int drawn = view.framesDrawn();
    const int swapped = view.surface()->framesSwapped();
    view.update();
    return TestWait::until(
        [&] { return view.framesDrawn() > drawn && view.surface()->framesSwapped() > swapped; });
}

void globeSendMouse(QObject *receiver, QEvent::Type type, QPointF local, QPointF global, Qt::MouseButton button,
                    Qt::MouseButtons buttons)
{
    QMouseEvent event(type, local, local, global, button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(receiver, &event);
}

} // namespace

// The view lent to the full-screen window and given back, or its page
// moved to another window and back, goes on drawing to the screen, and its
// snapshot still shows the earth.
TEST_F(GlobeGlWindow, fullScreenAndBackKeepsTheViewDrawing)
{
    Quesa3DView &view = panel->view();
    view.start3DMapController();
    view.makeMapActive();
    ASSERT_TRUE(TestWait::until([&] { return view.hasEarthModel() && view.glReady(); }));
    ASSERT_TRUE(globeFrameSwapped(view));

    view.enterFullScreenMapMode();
    ASSERT_TRUE(view.fullScreenWindowVisible());
    EXPECT_TRUE(globeFrameSwapped(view)) << "full screen";
    view.exitFullScreenMapMode();
    ASSERT_EQ(view.parentWidget(), panel.get());
    EXPECT_TRUE(globeFrameSwapped(view)) << "back on its page";
    // The page put into another window, as the detached maps window takes
    // it: its own native window goes.
    const WId pageWindow = panel->winId();
    QWidget detached;
    auto *layout = new QVBoxLayout(&detached);
    layout->addWidget(panel.get());
    detached.resize(400, 300);
    detached.show();
    ASSERT_NE(panel->window()->winId(), pageWindow);
    EXPECT_TRUE(globeFrameSwapped(view)) << "in another window";
    layout->removeWidget(panel.get());
    panel->setParent(nullptr);
    panel->show();
    EXPECT_TRUE(globeFrameSwapped(view)) << "in a window of its own again";

    const QImage image = QImage::fromData(view.get3dPngData(1.0), "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), view.size() * view.devicePixelRatioF());
    EXPECT_GT(globeGlBrightness(image.pixelColor(image.width() / 2, image.height() / 2)), 60);
    view.makeMapQuiet();
}

// A drag reaches the view's handlers whether the pointer comes through the
// page's window (the OpenGL window is transparent to it) or the platform
// gives it to the OpenGL window itself, which hands it on; keys too.
TEST_F(GlobeGlWindow, inputReachesTheViewAroundOrThroughItsWindow)
{
    Quesa3DView &view = panel->view();
    view.start3DMapController();
    GlobeSurfaceWindow *surface = view.surface();
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(surface->flags().testFlag(Qt::WindowTransparentForInput));
    ASSERT_TRUE(TestWait::until([&] { return surface->isExposed(); }));

    struct Path
    {
        const char *name;
        QObject *receiver;
        QPointF origin; // the view's top left in the receiver
    };
    const Path paths[] = {
        {"through the page's window", panel->windowHandle(), view.mapTo(panel.get(), QPoint(0, 0))},
        {"handed on by the OpenGL window", surface, QPointF(0, 0)},
    };
    for (const Path &path : paths) {
        SCOPED_TRACE(path.name);
        view.motion().runAnimation = false;
        view.motion().mouseDeltaX = 0.0;
        const qsizetype clicks = host.statusClicks.size();
        const QPointF press(view.width() / 2, view.height() / 2); // on the earth
        const QPointF dragged = press - QPointF(40, 0);
        globeSendMouse(path.receiver, QEvent::MouseButtonPress, path.origin + press, view.mapToGlobal(press),
                       Qt::LeftButton, Qt::LeftButton);
        globeSendMouse(path.receiver, QEvent::MouseMove, path.origin + dragged, view.mapToGlobal(dragged),
                       Qt::NoButton, Qt::LeftButton);
        globeSendMouse(path.receiver, QEvent::MouseButtonRelease, path.origin + dragged, view.mapToGlobal(dragged),
                       Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(host.statusClicks.size(), clicks + 1) << "the press shows the place under it";
        EXPECT_EQ(view.motion().mouseDeltaX.load(), 40.0) << "the drag spins the globe";
        EXPECT_TRUE(view.motion().runAnimation.load());
    }

    // The pointer gone from the OpenGL window asks nothing; back on it and
    // resting over the earth, it asks the status line about the place.
    const QPointF over(view.width() / 2 + 10, view.height() / 2);
    const auto hover = [&] {
        const qsizetype before = host.statusClicks.size();
        globeSendMouse(surface, QEvent::MouseMove, over, view.mapToGlobal(over), Qt::NoButton, Qt::NoButton);
        return host.statusClicks.size() > before;
    };
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(surface, &leave);
    EXPECT_FALSE(hover());
    QEnterEvent enter(over, over, view.mapToGlobal(over));
    QCoreApplication::sendEvent(surface, &enter);
    ASSERT_TRUE(hover());
    EXPECT_EQ(host.statusClicks.last().clicks, 0);

    view.motion().mouseDeltaX = 0.0;
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QCoreApplication::sendEvent(surface, &left);
    EXPECT_LT(view.motion().mouseDeltaX.load(), 0.0) << "a key the OpenGL window got turns the globe";

    int menus = 0;
    QObject::connect(&view, &QWidget::customContextMenuRequested, [&] { ++menus; });
    globeSendMouse(surface, QEvent::MouseButtonPress, QPointF(50, 50), view.mapToGlobal(QPoint(50, 50)),
                   Qt::RightButton, Qt::RightButton);
    globeSendMouse(surface, QEvent::MouseButtonRelease, QPointF(50, 50), view.mapToGlobal(QPoint(50, 50)),
                   Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(menus, 1) << "a right click on the OpenGL window opens the view's menu";
    panel->controls().map3DContextMenu->hide();
}

// The focus ring is drawn over the frame while the view has the focus, and
// taking or losing the focus draws a frame by itself.
TEST_F(GlobeGlWindow, focusRingFollowsTheFocus)
{
    Quesa3DView &view = panel->view();
    view.start3DMapController();
    view.makeMapActive();
    ASSERT_TRUE(TestWait::until([&] { return view.hasEarthModel() && view.glReady(); }));
    ASSERT_TRUE(globeFrameSwapped(view));
    QApplication::setActiveWindow(panel.get());
    ASSERT_TRUE(TestWait::until([&] { return panel->isActiveWindow(); }));
    const QColor highlight = view.palette().color(QPalette::Highlight);
    const auto edge = [&] { return QImage::fromData(view.get3dPngData(1.0), "PNG").pixelColor(1, 10); };

    int swapped = view.surface()->framesSwapped();
    view.setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(view.hasFocus());
    EXPECT_TRUE(TestWait::until([&] { return view.surface()->framesSwapped() > swapped; }));
    EXPECT_EQ(edge(), highlight);

    swapped = view.surface()->framesSwapped();
    view.clearFocus();
    EXPECT_TRUE(TestWait::until([&] { return view.surface()->framesSwapped() > swapped; }));
    EXPECT_EQ(globeGlBrightness(edge()), 0);
    view.makeMapQuiet();
}
