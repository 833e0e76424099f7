/*
 * Checks the web map from its separate rules up to the working view. The first tests call the
 * address builders, the propagation page reader, the spot rule and the sandbox check with plain
 * values and need no web view. The last two drive a whole controller on a fake host, once with an
 * engine reported as unable to start and once against a local map service. There, loading is
 * asynchronous: a test changes settings or gives a spot, then waits on a signal count or a log
 * line before the next step.
 */
#include "maps/MapViewHost.h"
#include "maps/web/WebEngineSandbox.h"
#include "maps/web/WebMapAddresses.h"
#include "maps/web/WebMapPage.h"
#include "maps/web/WebMapSpotRule.h"
#include "maps/web/WkWebMapController.h"
#include "records/DXSpotObject.h"

#include "tests/support/FakeSecretStore.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PythonTestServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace {

// The engine's sandbox cannot start for root: the tests, like the program,
// turn it off then.
const bool webMapSandboxChecked = [] {
    // Runs while the program's static objects are set up, so the sandbox is settled before a test
    // body can make a web view. The bool exists to give the call a place to run.
    WebEngineSandbox::prepareForThisUser();
    return true;
}();

// The 600 by 400 view stays within 640 on both sides, so a static map is asked for at scale 1.
// Style and marker keep their defaults, which the first expected address shows to be roadmap and
// marker on. Tests change single fields of this request.
WebMapAddresses::Request webMapRequest()
{
    WebMapAddresses::Request request;
    request.latitude = 51.5;
    request.longitude = -0.25;
    request.zoom = 6;
    request.viewSize = QSizeF(600, 400);
    request.endpoint = QStringLiteral("https://maps.example/maps/embed/v1/");
    request.key = QStringLiteral("KEY");
    return request;
}

// The position and time are what WebMapSpotRule judges by, along with the call, so they are
// parameters. The pointer is to a non-const spot so that a test can set further fields, such as
// the skimmer flag.
std::shared_ptr<DXSpotObject> webMapSpot(const QString &call, double latitude, double longitude, const QDateTime &when)
{
    auto spot = std::make_shared<DXSpotObject>();
    spot->combinedCallsign = call;
    spot->latitude = latitude;
    spot->longitude = longitude;
    spot->timestamp = when;
    return spot;
}

} // namespace

TEST(WebMapAddresses, EmbeddedMapModesAndMapTypes)
{
    WebMapAddresses::Request request = webMapRequest();
    EXPECT_EQ(WebMapAddresses::embeddedMapAddress(request),
              QStringLiteral("https://maps.example/maps/embed/v1/place?key=KEY&maptype=roadmap&center=51.500000,-0.250000"
                             "&q=51.500000,-0.250000&zoom=6"));
    // Without a marker the mode changes from place to view, and the q parameter gives way to a
    // second center with the same value.
    request.showMarker = false;
    request.style = 3; // terrain exists only as a picture: the embedded map shows satellite
    EXPECT_EQ(WebMapAddresses::embeddedMapAddress(request),
              QStringLiteral("https://maps.example/maps/embed/v1/view?key=KEY&maptype=satellite&center=51.500000,-0.250000"
                             "&center=51.500000,-0.250000&zoom=6"));
}

TEST(WebMapAddresses, StaticMapSizeScaleAndMarker)
{
    WebMapAddresses::Request request = webMapRequest();
    request.endpoint = QStringLiteral("https://maps.example/maps/api/staticmap");
    request.style = 2;
    EXPECT_EQ(WebMapAddresses::staticMapAddress(request),
              QStringLiteral("https://maps.example/maps/api/staticmap?maptype=hybrid&size=600x400&scale=1&zoom=6"
                             "&center=51.500000,-0.250000&markers=size:tiny%7Ccolor:red%7C51.500000,-0.250000&key=KEY"));
    // 700.5 is wider than 640, so the scale becomes 2 and the size doubles: 1401 by 600.4, written
    // as 1401x600.
    request.viewSize = QSizeF(700.5, 300.2);
    request.showMarker = false;
    // A style outside the known ones falls back to roadmap. With the marker off its part of the
    // address is empty, which leaves the two ampersands before the key in the expected text.
    request.style = 9;
    EXPECT_EQ(WebMapAddresses::staticMapAddress(request),
              QStringLiteral("https://maps.example/maps/api/staticmap?maptype=roadmap&size=1401x600&scale=2&zoom=6"
                             "&center=51.500000,-0.250000&&key=KEY"));
    // One side over 640 is enough for scale 2, whichever it is; exactly 640 still counts as
    // fitting.
    EXPECT_DOUBLE_EQ(WebMapAddresses::mapScale(QSizeF(640, 641)), 2.0);
    EXPECT_DOUBLE_EQ(WebMapAddresses::mapScale(QSizeF(640, 640)), 1.0);
    EXPECT_DOUBLE_EQ(WebMapAddresses::mapZoomLevel(QSizeF(800, 400)), 2.0);
    // A default QSizeF is invalid, −1 by −1, and must still yield a usable zoom.
    EXPECT_DOUBLE_EQ(WebMapAddresses::mapZoomLevel(QSizeF()), 1.0);
}

// The address cannot break out of the attribute, and the tag is closed.
TEST(WebMapAddresses, IframePageEscapesTheAddressAndClosesTheTag)
{
    // The frame is 16 smaller than the view in both directions: 416 by 316 gives 400 by 300. The
    // address holds an ampersand, a quote and angle brackets, the characters that could end the
    // attribute or open a tag.
    const QString page = WebMapAddresses::iframePage(QStringLiteral("https://x/?a=1&b=\"><script>"), QSizeF(416, 316));
    EXPECT_TRUE(page.contains(QStringLiteral("width=\"400\" height=\"300\"")));
    EXPECT_TRUE(page.contains(QStringLiteral("src=\"https://x/?a=1&amp;b=&quot;&gt;&lt;script&gt;\"")));
    EXPECT_FALSE(page.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(page.endsWith(QStringLiteral("allowfullscreen></iframe></body></html>")));
}

TEST(WebMapAddresses, OnlyWebPagesAreNavigated)
{
    // QUrl turns the scheme into lower case, so the capital letters of the third address make no
    // difference.
    for (const char *address : {"http://a.example/", "https://a.example/x", "HTTPS://A.EXAMPLE/"})
        EXPECT_TRUE(WebMapAddresses::isAllowedNavigation(QUrl(QString::fromLatin1(address)))) << address;
    // The empty string gives a URL without a scheme, which is refused like the foreign schemes.
    for (const char *address : {"file:///etc/passwd", "javascript:alert(1)", "ftp://a.example/", "vlmr://x", ""})
        EXPECT_FALSE(WebMapAddresses::isAllowedNavigation(QUrl(QString::fromLatin1(address)))) << address;

    // The capture has to exist before the status is judged, since the refusal is checked through
    // the line it logs.
    LogCapture log;
    EXPECT_TRUE(WebMapPage::acceptsResponseStatus(399));
    EXPECT_FALSE(WebMapPage::acceptsResponseStatus(404));
    EXPECT_TRUE(log.contains(
        QStringLiteral("decidePolicyForNavigationResponse:Blocking navigation due to HTTP error status code: 404")));
}

TEST(WebMapAddresses, PropagationPagesFromTheFirstReadableFile)
{
    const QString data = TestEnvironment::makeTempDir(QStringLiteral("webmap-data"));
    const QString shipped = TestEnvironment::makeTempDir(QStringLiteral("webmap-shipped"));
    // An ASSERT in here leaves the lambda, not the test; it also requires the lambda to return
    // nothing.
    const auto write = [](const QString &folder, const QByteArray &text) {
        QFile file(folder + QStringLiteral("/propagation.dat"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    // The blank line, the comments and the commented-out address give no page, and the spaces
    // around the second address are trimmed.
    write(shipped, "// pages\n\nhttps://a.example/one\n  https://a.example/two  \n//https://a.example/off\n");
    WebMapAddresses::PropagationPages pages = WebMapAddresses::readPropagationPages({data, shipped});
    EXPECT_EQ(pages.addresses, (QStringList{QStringLiteral("https://a.example/one"), QStringLiteral("https://a.example/two")}));
    // Five lines end in a newline, and the empty rest after the last newline is counted too, which
    // makes six.
    EXPECT_EQ(pages.linesRead, 6);

    // A file with nothing but comments is a valid answer. It wins over the shipped copy, so a user
    // can have an empty list of pages.
    write(data, "// nothing but a comment\n");
    pages = WebMapAddresses::readPropagationPages({data, shipped});
    EXPECT_TRUE(pages.addresses.isEmpty());
    EXPECT_EQ(pages.file, data + QStringLiteral("/propagation.dat"));

    // An error page or junk in the data folder gives way to the shipped copy.
    for (const QByteArray &damaged : {QByteArray("<html><body>502 Bad Gateway</body></html>\n"),
                                      QByteArray("https://a.example/one\n\x01\x02garbage\n"),
                                      QByteArray("file:///etc/passwd\n")}) {
        // A single bad line refuses the whole file: the second sample starts with a good address,
        // yet none of it is used. The next folder's file is read instead, and one refusal names
        // the file passed over.
        write(data, damaged);
        pages = WebMapAddresses::readPropagationPages({data, shipped});
        EXPECT_EQ(pages.file, shipped + QStringLiteral("/propagation.dat")) << damaged.constData();
        EXPECT_EQ(pages.addresses.size(), 2) << damaged.constData();
        ASSERT_EQ(pages.refused.size(), 1);
        EXPECT_TRUE(pages.refused.first().startsWith(data + QStringLiteral("/propagation.dat refused: line")));
    }

    // A missing file is no error: file and addresses simply stay empty.
    pages = WebMapAddresses::readPropagationPages({data + QStringLiteral("/none")});
    EXPECT_TRUE(pages.file.isEmpty());
    EXPECT_TRUE(pages.addresses.isEmpty());
}

TEST(WebMapSpotRule, DuplicatesQuietMapsAndPositionlessSpots)
{
    const QDateTime t0(QDate(2026, 5, 1), QTime(12, 0), QTimeZone::utc());
    const auto last = webMapSpot(QStringLiteral("K1ABC"), 42.0, -71.0, t0);
    // One millisecond inside the three second window; the next spot lies exactly on its end and
    // counts as new.
    const auto soon = webMapSpot(QStringLiteral("K1ABC"), 42.0, -71.0, t0.addMSecs(2999));
    const auto later = webMapSpot(QStringLiteral("K1ABC"), 42.0, -71.0, t0.addSecs(3));
    const auto other = webMapSpot(QStringLiteral("G3XYZ"), 51.0, -1.0, t0.addSecs(1));
    // A latitude or a longitude of exactly zero, even alone, is taken as no position, so this spot
    // and the next are not shown although their other coordinate is set.
    const auto equator = webMapSpot(QStringLiteral("5Z4A"), 0.0, 37.0, t0);
    const auto greenwich = webMapSpot(QStringLiteral("G4A"), 51.0, 0.0, t0);
    auto skimmer = webMapSpot(QStringLiteral("DL1A"), 50.0, 8.0, t0);
    skimmer->dxde_skimmer = true;

    using O = WebMapSpotRule::Outcome;
    // In order: whether the map is active, the chosen page with 0 for the map itself, whether
    // skimmer spots are shown, and the last spot. The state holds a raw pointer, so the shared
    // pointers above must outlive the cases.
    const WebMapSpotRule::State active{true, 0, false, last.get()};
    struct Case
    {
        const char *name;
        WebMapSpotRule::State state;
        const DXSpotObject *spot;
        bool duplicate;
        O expected;
    };
    // Asking for a duplicate lifts the three second rule but nothing else: a quiet map, a page in
    // the map's place or a missing spot is still ignored with the flag set. ReplacedOnly is kept
    // apart from Ignored because the repeated spot does count as the latest one, without a new
    // load.
    const Case cases[] = {
        {"same call within 3 s", active, soon.get(), false, O::ReplacedOnly},
        {"same call, duplicate asked for", active, soon.get(), true, O::Show},
        {"same call after 3 s", active, later.get(), false, O::Show},
        {"another call", active, other.get(), false, O::Show},
        {"on the equator", active, equator.get(), false, O::NoPosition},
        {"on the prime meridian", active, greenwich.get(), false, O::NoPosition},
        {"skimmers hidden", active, skimmer.get(), false, O::Ignored},
        {"skimmers shown", {true, 0, true, last.get()}, skimmer.get(), false, O::Show},
        {"map quiet", {false, 0, true, last.get()}, other.get(), true, O::Ignored},
        {"a page shown", {true, 2, true, last.get()}, other.get(), true, O::Ignored},
        {"no spot", active, nullptr, true, O::Ignored},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WebMapSpotRule::decide(c.state, c.spot, c.duplicate), c.expected) << c.name;
}

namespace {

// Gives the controller a host with neutral answers, so that what a test sees comes from the
// controller and the settings the test makes. Beeps are counted, as they are the one effect on the
// host that a test checks.
struct WebMapFakeHost : MapViewHost
{
    bool showMapStatusClicks(int, double, double) override { return false; }
    bool mapPanelActive(int map) const override { return map == 2; }
    bool mapsDetached() const override { return false; }
    double stationLongitude() const override { return 0.0; }
    bool shuttingDown() const override { return false; }
    void beep() override { ++beeps; }
    void fullScreenMenu(bool) override {}
    void enableAllDetachedMenus(bool) override {}
    int qualifiedSpotsCount() const override { return 3; }
    int fullSpotsCount() const override { return 7; }
    QString snapShotPath() const override { return {}; }
    void playCameraShutterSound() override {}
    void showSnapshotStatus(const QString &) override {}
    QString mapImagesFolder() const override { return {}; }
    SpotsArray allMapSpots() const override { return {}; }
    std::shared_ptr<const QSOList> shownLog() const override { return nullptr; }
    bool dataBaseBusy() const override { return false; }
    // With no last spot from the host, what showLastSpot loads again in the test below has to be
    // the spot given to showWebSpot.
    std::shared_ptr<const DXSpotObject> lastSpot() const override { return nullptr; }
    double stationLatitude() const override { return 0.0; }
    QColor spotAge5Color() const override { return Qt::red; }
    QColor spotAge30Color() const override { return Qt::yellow; }
    QColor spotLogColor() const override { return Qt::cyan; }
    QString currentBand() const override { return {}; }
    double rotorReadbackAzimuth() const override { return 2147483647.0; }
    QString distanceString(double) const override { return {}; }
    QString countryBoundaryFile() const override { return {}; }
    void setCountryBoundaries(QList<QPolygonF>) override {}
    std::shared_ptr<const QList<QPolygonF>> countryBoundaries() const override { return nullptr; }
    QList<CountryName> countryNames() const override { return {}; }
    std::optional<QList<VuccSquare>> vuccSquares() const override { return QList<VuccSquare>{}; }

    int beeps = 0;
};

} // namespace

// Root without the sandbox turned off would end the process at the first
// view; anyone else, or root with the switch or the flag, starts it.
TEST(WebEngineSandbox, OnlyRootWithTheSandboxOnIsRefused)
{
    struct Case
    {
        const char *name;
        WebEngineSandbox::Environment environment;
        bool refused;
    };
    // The environment holds the user id, with 0 for root, the switch and the engine's flags. The
    // flag must match as a whole word: --no-sandboxes contains --no-sandbox but does not turn the
    // sandbox off.
    const Case cases[] = {
        {"an ordinary user", {1000, false, {}}, false},
        {"root, nothing set", {0, false, {}}, true},
        {"root, the switch set", {0, true, {}}, false},
        {"root, the engine's flag", {0, false, "--disable-gpu --no-sandbox"}, false},
        {"root, another flag", {0, false, "--no-sandboxes"}, true},
    };
    // The refusal is a text for the user, and an empty one means the engine may start.
    for (const Case &c : cases)
        EXPECT_EQ(!WebEngineSandbox::startRefusal(c.environment).isEmpty(), c.refused) << c.name;
    EXPECT_TRUE(WebEngineSandbox::needsSandboxOff(0));
    EXPECT_FALSE(WebEngineSandbox::needsSandboxOff(1000));
    // This test program prepared itself as the program does: the engine can start.
    EXPECT_TRUE(WebEngineSandbox::startRefusal(WebEngineSandbox::current()).isEmpty());
}

// An engine that cannot start: no view is made, the tab says why, and the
// map's commands go on without one.
TEST(WebMap, AnEngineThatCannotStartLeavesAMessageInItsPlace)
{
    WebMapFakeHost host;
    WkWebMapController map(host, [] { return QStringList(); });
    const QString refusal = QStringLiteral("The web map cannot start");
    // Set before the map is started and made active, since making it active is the step that would
    // create the view.
    map.setEngineCheck([refusal] { return refusal; });
    map.resize(600, 400);
    map.startMapController();
    map.makeMapActive();
    EXPECT_EQ(map.webMap(), nullptr);
    EXPECT_EQ(map.unavailableText(), refusal);
    // No view exists for these three calls, so they must cope with a null one. Nothing needs to
    // listen at the address.
    map.loadURL(QStringLiteral("http://127.0.0.1:1/page"));
    map.loadIFrame(QStringLiteral("http://127.0.0.1:1/embed"));
    map.enterFullScreenMapMode();
    EXPECT_FALSE(map.fullScreenWindowVisible());
    // One beep in all since the host was made, and no full screen window.
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(map.webMap(), nullptr);
    // The label is found by its object name, so renaming it in the controller breaks this test.
    auto *label = map.findChild<QLabel *>(QStringLiteral("webMapUnavailable"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), refusal);
}

// The web map against a map service on 127.0.0.1: the static picture of a
// spot at scale 2 in a wide view, an error answer refused and never shown,
// and propagation pages of other schemes never loaded.
TEST(WebMap, LoadsFromTheMapServiceAndRefusesErrorsAndOtherSchemes)
{
#if defined(VELLUMAR_ADDRESS_SANITIZER)
    // The engine's Chromium frees objects through a base of another size,
    // which the address sanitizer stops at; it is not ours to mend.
    GTEST_SKIP() << "Qt WebEngine does not run under the address sanitizer";
#endif
    PythonTestServer service(QStringLiteral("maps/web/fake_map_service.py"));
    ASSERT_TRUE(service.isRunning());
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(service.port());
    const QString data = TestEnvironment::makeTempDir(QStringLiteral("webmap-pages"));
    {
        QFile file(data + QStringLiteral("/propagation.dat"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write((base + QStringLiteral("/page\n")).toUtf8());
    }

    // Declared before the controller, which is handed the host, so the host is destroyed after it.
    WebMapFakeHost host;
    WkWebMapController map(host, [data] { return QStringList{data}; });
    // The endpoints point at the local service before the map starts, so that no request of this
    // test goes to a public one.
    map.settings().staticEndpoint.set(base + QStringLiteral("/maps/api/staticmap"));
    map.settings().embedEndpoint.set(base + QStringLiteral("/maps/embed/v1/"));
    map.settings().staticMaps.set(true);
    map.settings().gotoUrlPopup.set(0);
    map.resize(900, 600);
    map.show();
    map.setAllowStaticMaps(true);
    // Created before startMapController because propagation.dat is read there.
    LogCapture log;
    map.startMapController();
    EXPECT_TRUE(log.contains(QStringLiteral("2 lines read from propagation.dat")));
    // The file holds one address, and the popup has one entry besides it. The two lines in the log
    // are that address and the empty rest after its newline.
    ASSERT_EQ(map.controls().gotoURLPopup->count(), 2);
    EXPECT_TRUE(map.controls().staticMap->isChecked());
    EXPECT_EQ(map.webMap(), nullptr); // the engine waits for the map to be shown
    map.makeMapActive();
    ASSERT_NE(map.webMap(), nullptr);
    // The layout settles in the event loop. Only a view wider than 640 gives the scale of 2
    // expected below, so the spot must wait for it.
    ASSERT_TRUE(TestWait::until([&] { return map.webMap()->width() > 640; }));

    // Running totals over the whole test: shown counts pages revealed, hidden counts loads that
    // ended without one. The waits below compare with exact totals, so a load added in between
    // shifts the later numbers.
    int shown = 0;
    int hidden = 0;
    QObject::connect(&map, &WkWebMapController::pageShown, [&](bool revealed) { ++(revealed ? shown : hidden); });
    const QDateTime now = QDateTime::currentDateTimeUtc();
    map.showWebSpot(webMapSpot(QStringLiteral("K1ABC"), 42.5, -71.25, now), false);
    // The address is set during the call, while the page itself is revealed later, hence the wait
    // that follows.
    EXPECT_TRUE(map.lastLoadedAddress().startsWith(base + QStringLiteral("/maps/api/staticmap?maptype=roadmap&size=")));
    EXPECT_TRUE(map.lastLoadedAddress().contains(QStringLiteral("&scale=2&")));
    ASSERT_TRUE(TestWait::until([&] { return shown == 1; }));
    EXPECT_TRUE(map.mapRevealed());

    // The same call a second later is not loaded again; shown again it is.
    map.showWebSpot(webMapSpot(QStringLiteral("K1ABC"), 42.5, -71.25, now.addSecs(1)), false);
    // Asks for the last spot outright, which gets round the three second rule that held back the
    // repeated call.
    map.showLastSpot();
    ASSERT_TRUE(TestWait::until([&] { return shown == 2; }));

    // The embedded map: its page holds the address, with the centre twice
    // while the marker is off; shown half a second after it loaded.
    // The operator's own key goes out in place of the placeholder.
    FakeSecretStore keyring;
    // The fake store is put in place first, so the key is written there and not to the user's own
    // keychain.
    map.keys().setOwnEmbedKey(QStringLiteral("AIzaOwn_Key-1"));
    map.controls().staticMap->setChecked(false);
    map.controls().showMarker->setChecked(false);
    map.showLastSpot();
    // For the embedded map the last address is the whole iframe page, so its ampersands appear in
    // escaped form.
    EXPECT_TRUE(map.lastLoadedAddress().contains(
        QStringLiteral("src=\"%1/maps/embed/v1/view?key=AIzaOwn_Key-1&amp;").arg(base)));
    EXPECT_TRUE(map.lastLoadedAddress().contains(QStringLiteral("&amp;center=42.500000,-71.250000&amp;center=")));
    ASSERT_TRUE(TestWait::until([&] { return shown == 3; }));
    // Back to the static map, because the error below is provoked through the static endpoint.
    map.controls().staticMap->setChecked(true);

    // An error answer: logged, and the view stays behind the spinner.
    map.settings().staticEndpoint.set(base + QStringLiteral("/missing"));
    // Another call than before, so the three second rule does not stop the load and the request
    // reaches the missing path.
    map.showWebSpot(webMapSpot(QStringLiteral("G3XYZ"), 51.5, -1.5, now), false);
    ASSERT_TRUE(TestWait::until([&] { return hidden == 1; }));
    EXPECT_TRUE(log.contains(
        QStringLiteral("decidePolicyForNavigationResponse:Blocking navigation due to HTTP error status code: 404")));
    EXPECT_FALSE(map.mapRevealed());

    // An address naming a file is refused (a propagation.dat holding one is
    // passed over when read); a web page is loaded.
    map.loadURL(QStringLiteral("file:///etc/passwd"));
    // The refusal comes from the view's navigation check after loadURL has returned, so the log
    // has to be polled.
    ASSERT_TRUE(TestWait::until([&] { return log.contains(QStringLiteral("decidePolicyForNavigationAction:refused")); }));
    map.loadURL(base + QStringLiteral("/page"));
    ASSERT_TRUE(TestWait::until([&] { return shown == 4; }));

    // The bracket opens an IPv6 host that is never closed, so the URL is invalid. This is noticed
    // within loadURL, and the log can be checked without waiting.
    map.loadURL(QStringLiteral("http://[bad"));
    EXPECT_TRUE(log.contains(QStringLiteral("loadURL bad URL:[http://[bad]")));
}
