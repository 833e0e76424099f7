/*
 * Checks how a station's state and time offset are found from cached files, a geocoder and a few
 * fallbacks, and how the network geocoder turns a service's replies into placemarks or errors. The
 * fixture gives each test an empty cache folder, a geocoder that answers from memory and a host
 * with canned station data. Most tests follow the same path: a request writes a placemark file,
 * and a later lookup reads that file instead of asking again. The last test uses the real network
 * class against a local server process and therefore has to wait for its answers.
 */
#include "core/CacheFolderIndex.h"
#include "station/NetworkGeoCoder.h"
#include "station/StationGeolocation.h"
#include "station/StationGeolocationHost.h"
#include "records/DXSpotObject.h"

#include "tests/support/PythonTestServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// Answers each request at once with what the test set, and counts them.
class FakeGeoCoder : public GeoCoder
{
public:
    void reverseGeocodeLocation(double latitude, double longitude, Completion completion) override
    {
        requests.append({latitude, longitude});
        completion(answer);
    }
    // Read at each request, so a test can switch from an error to a placemark between two calls on
    // the same object.
    GeoCoderAnswer answer;
    QList<std::pair<double, double>> requests;
};

// Keeps the cache files in the test's own folder, answers offsets from two tables the test fills,
// and collects the station spots handed over for storing. The station itself is fixed: K1ABC at
// 40.5, -75.0 in FN20.
class FakeGeolocationHost : public StationGeolocationHost
{
public:
    explicit FakeGeolocationHost(QString folder) : m_folder(std::move(folder)) {}

    QString fullApplePlaceMarkPath(const QString &call) const override
    {
        // Upper case makes the file name independent of how the call is typed. An empty call gives
        // an empty path, not a file named only by its extension.
        return call.isEmpty() ? QString() : m_folder + QLatin1Char('/') + call.toUpper() + QStringLiteral(".plist");
    }
    QString fullGeonamesTimeZonePath(const QString &call) const override
    {
        return call.isEmpty() ? QString() : m_folder + QLatin1Char('/') + call.toUpper() + QStringLiteral(".json");
    }
    std::optional<qint16> exactGeolocOffset(const QString &call) override
    {
        // Noted even when there is no answer, so a test can tell a lookup that found nothing from
        // one that was never made.
        exactAsked.append(call);
        return exact.contains(call) ? std::optional<qint16>(exact.value(call)) : std::nullopt;
    }
    std::optional<qint16> bestMatchGeolocOffset(const QString &call) override
    {
        return bestMatch.contains(call) ? std::optional<qint16>(bestMatch.value(call)) : std::nullopt;
    }
    QString stationCallSign() const override { return QStringLiteral("K1ABC"); }
    QString stationName() const override { return QStringLiteral("Alice"); }
    QString stationGridSquare() const override { return QStringLiteral("FN20"); }
    double stationLatitude() const override { return 40.5; }
    double stationLongitude() const override { return -75.0; }
    QDateTime startupTime() const override { return QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC); }
    void splitCallAndGetDXCC(DXSpotObject &spot, const QString &call) override
    {
        spot.loadSpotWithCall(call);
        spot.dxcc_country = QStringLiteral("United States");
    }
    bool resolveStationEntity(DXSpotObject &spot) override
    {
        spot.dxcc_id = 291;
        return true;
    }
    void fillFrequencyAndMode(DXSpotObject &spot) override { spot.megahertz = 14.074; }
    quint32 fastContinentStatus(const DXSpotObject &) const override { return 3; }
    void storeStationSpot(const std::shared_ptr<DXSpotObject> &spot) override { stored.append(spot); }

    // In both offset tables a missing key means no answer, while a key holding unknownOffset is an
    // answer in its own right. The lookup treats the two differently.
    QHash<QString, qint16> exact;
    QHash<QString, qint16> bestMatch;
    QStringList exactAsked;
    QList<std::shared_ptr<DXSpotObject>> stored;

private:
    QString m_folder;
};

class StationGeolocationTest : public ::testing::Test
{
protected:
    // The folder name carries a new UUID for each test. The folder index is shared, so a reused
    // name could bring in what it remembers of another test's files.
    void SetUp() override
    {
        m_folder = TestEnvironment::home() + QStringLiteral("/geo-") + QUuid::createUuid().toString(QUuid::Id128);
        QDir().mkpath(m_folder);
        m_host = std::make_unique<FakeGeolocationHost>(m_folder);
        m_geo = std::make_unique<StationGeolocation>(*m_host, m_coder);
    }
    void TearDown() override { QDir(m_folder).removeRecursively(); }

    // The position and the locator are set after the call is loaded, so they hold whatever loading
    // did to those fields.
    static DXSpotObject spot(const QString &call, double latitude, double longitude, qint16 locator)
    {
        DXSpotObject made;
        made.loadSpotWithCall(call);
        made.latitude = latitude;
        made.longitude = longitude;
        made.locator = locator;
        return made;
    }
    static Placemark placemark(const QString &area, const QString &zone)
    {
        Placemark made;
        made.administrativeArea = area;
        made.timeZone = zone;
        return made;
    }
    // Must return void, because ASSERT_TRUE leaves the function with a plain return. A failed open
    // therefore ends only this helper, not the test that called it.
    void writeGeonames(const QString &call, const QByteArray &body, int ageDays = 0)
    {
        const QString path = m_host->fullGeonamesTimeZonePath(call);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(body);
        // setFileTime works only while the file is open, so it has to come before the file object
        // goes out of scope.
        file.setFileTime(QDateTime::currentDateTime().addDays(-ageDays), QFileDevice::FileModificationTime);
        // Noted as the program's own writer notes its files: the folder index
        // sees what others put there only when it looks at the folder again.
        CacheFolderIndex::shared().noteWritten(path);
    }
    static qint16 offsetOf(const char *zone) { return StationGeolocation::offsetOfZoneName(QString::fromLatin1(zone)); }

    QString m_folder;
    FakeGeoCoder m_coder;
    // The host and the coder are declared before m_geo, which uses both by reference. Members are
    // destroyed in reverse order, so m_geo goes first.
    std::unique_ptr<FakeGeolocationHost> m_host;
    std::unique_ptr<StationGeolocation> m_geo;
};

// A zero in either coordinate counts as no position, and latitude 95 and NaN are refused as well.
// Of the locator values tried, 3 alone leads to a request: the same 40.0, -75.0 is skipped with 4,
// 2 and 0.
TEST_F(StationGeolocationTest, OnlyUsablePositionsOfTheRightSourceAreGeocoded)
{
    m_coder.answer.placemarks = {placemark(QStringLiteral("Pennsylvania"), QStringLiteral("America/New_York"))};
    const struct
    {
        double latitude, longitude;
        qint16 locator;
        bool asked;
    } cases[] = {
        {0.0, 25.0, 3, false}, {25.0, 0.0, 3, false}, {40.0, -75.0, 4, false}, {40.0, -75.0, 2, false},
        {40.0, -75.0, 0, false}, {95.0, -75.0, 3, false}, {qQNaN(), -75.0, 3, false}, {40.0, -75.0, 3, true},
    };
    for (const auto &c : cases) {
        m_coder.requests.clear();
        DXSpotObject s = spot(QStringLiteral("W3XYZ"), c.latitude, c.longitude, c.locator);
        m_geo->reverseGeolocateStateSynchronous(s);
        EXPECT_EQ(!m_coder.requests.isEmpty(), c.asked) << c.latitude << " " << c.longitude << " " << c.locator;
        // The fake coder has already answered here, yet the state stays empty: the answer goes to
        // the cache file, and a later call takes the state from there.
        EXPECT_TRUE(s.state.isEmpty()) << "the first request sets no state";
        // Without this removal, a file written by one case would answer the next one and hide
        // whether it asks the geocoder.
        QFile::remove(m_host->fullApplePlaceMarkPath(QStringLiteral("W3XYZ")));
    }
    // Once the answer is cached, the state comes from it without a request.
    DXSpotObject s = spot(QStringLiteral("W3XYZ"), 40.0, -75.0, 3);
    // The loop removed the cached file, so this call has to ask again and write it anew. The
    // request list is cleared afterwards so that the second call is judged alone.
    m_geo->reverseGeolocateStateSynchronous(s);
    m_coder.requests.clear();
    m_geo->reverseGeolocateStateSynchronous(s);
    EXPECT_TRUE(m_coder.requests.isEmpty());
    EXPECT_EQ(s.state, QStringLiteral("Pennsylvania"));
    EXPECT_EQ(s.postal_state, QStringLiteral("Pennsylvania"));
}

// The placemark is put into the cache beforehand. Its area "12" is rejected as a state, but the
// file still counts as the answer, so no request follows.
TEST_F(StationGeolocationTest, ADigitsOnlyAreaIsNoState)
{
    ASSERT_TRUE(placemark(QStringLiteral("12"), QString()).writeFile(m_host->fullApplePlaceMarkPath(QStringLiteral("PY1AA"))));
    DXSpotObject s = spot(QStringLiteral("PY1AA"), -22.9, -43.2, 3);
    m_geo->reverseGeolocateStateSynchronous(s);
    EXPECT_TRUE(s.state.isEmpty());
    EXPECT_TRUE(m_coder.requests.isEmpty());
}

// If a failure left a file behind, later lookups would take it for a cached answer.
TEST_F(StationGeolocationTest, GeocoderErrorsAreLoggedAndCacheNothing)
{
    LogCapture log;
    m_coder.answer.error = QStringLiteral("service down");
    m_geo->requestNewPlacemark(QStringLiteral("W3XYZ"), 40.0, -75.0);
    EXPECT_TRUE(log.contains(QStringLiteral("requestNewPlacemark:call:[W3XYZ] error:[service down]")));
    EXPECT_FALSE(QFile::exists(m_host->fullApplePlaceMarkPath(QStringLiteral("W3XYZ"))));
}

// The folder index in front of the file check: a placemark written after a
// miss is read at once.
TEST_F(StationGeolocationTest, APlacemarkWrittenAfterAMissIsReadAtOnce)
{
    const QString path = m_host->fullApplePlaceMarkPath(QStringLiteral("DL1XYZ"));
    // This miss has to come before the write. It makes the lookup see the folder without the file,
    // which is the situation the test is about.
    EXPECT_FALSE(m_geo->readAppleGeoCache(path, 14.0));
    ASSERT_TRUE(placemark(QString(), QStringLiteral("Europe/Berlin")).writeFile(path));
    EXPECT_TRUE(m_geo->readAppleGeoCache(path, 14.0));
}

// The lookup asks its sources in a fixed order: exact geolocation, placemark file, GeoNames file,
// best prefix match and last the longitude. Each block below provides one source and leaves out
// those before it, so the result shows which one answered.
TEST_F(StationGeolocationTest, CacheOnlyTimeLookupTakesTheFirstAnswerOfTheChain)
{
    // New York changes its offset with daylight saving time, so the expected value comes from the
    // same function instead of a constant. Tokyo has no such change and can be checked as 9 * 60 =
    // 540.
    const qint16 newYork = offsetOf("America/New_York");
    const qint16 tokyo = offsetOf("Asia/Tokyo");
    EXPECT_EQ(tokyo, 540);
    EXPECT_EQ(offsetOf("Not/AZone"), StationGeolocation::unknownOffset);

    // The exact geolocation answers first, except for a portable station.
    m_host->exact.insert(QStringLiteral("JA1ABC"), 555);
    // This placemark deliberately contradicts the exact value: 555 matches neither New York nor
    // the 540 that longitude 139.0 would give, so the three sources cannot be confused.
    ASSERT_TRUE(placemark(QString(), QStringLiteral("America/New_York"))
                    .writeFile(m_host->fullApplePlaceMarkPath(QStringLiteral("JA1ABC"))));
    DXSpotObject exact = spot(QStringLiteral("JA1ABC"), 35.0, 139.0, 3);
    EXPECT_EQ(m_geo->cacheOnlyTimeLookup(exact), 555);
    exact.portable = true;
    // The first lookup left its entry in exactAsked. With the list emptied, the check below proves
    // that a portable station does not even ask for the exact value.
    m_host->exactAsked.clear();
    EXPECT_EQ(m_geo->cacheOnlyTimeLookup(exact), newYork);
    EXPECT_TRUE(m_host->exactAsked.isEmpty());

    // GeoNames files: fresh and known, eight days old, no object, unknown zone.
    writeGeonames(QStringLiteral("JA2AAA"), R"({"timezoneId":"Asia/Tokyo"})");
    writeGeonames(QStringLiteral("JA3AAA"), R"({"timezoneId":"Asia/Tokyo"})", 8);
    writeGeonames(QStringLiteral("JA4AAA"), R"(["Asia/Tokyo"])");
    writeGeonames(QStringLiteral("JA5AAA"), R"({"timezoneId":"Mars/Olympus"})");
    LogCapture log;
    EXPECT_EQ(m_geo->cacheOnlyTimeLookup(spot(QStringLiteral("JA2AAA"), 35.0, 139.0, 0)), tokyo);
    // None of these files gives an offset, so the longitude decides: 139.0 / 15 is 9.27, cut to 9
    // hours, which is 540 minutes.
    for (const char *call : {"JA3AAA", "JA4AAA", "JA5AAA"})
        EXPECT_EQ(m_geo->cacheOnlyTimeLookup(spot(QString::fromLatin1(call), 35.0, 139.0, 0)), 540) << call;
    EXPECT_TRUE(log.contains(QStringLiteral("is no JSON object")));
    EXPECT_TRUE(log.contains(QStringLiteral("names no known time zone:[Mars/Olympus]")));
    // The same fresh file that answered above is not used for a spot at 0.0, 0.0, because that
    // counts as having no position.
    EXPECT_EQ(m_geo->readGeonamesCache(spot(QStringLiteral("JA2AAA"), 0.0, 0.0, 0), 7.0),
              StationGeolocation::unknownOffset);

    // The best prefix match answers as stored, then the longitude.
    m_host->bestMatch.insert(QStringLiteral("VK2ABC"), StationGeolocation::unknownOffset);
    // The stored unknownOffset is returned as it is. Had the chain gone on, longitude 151.2 would
    // have given 600.
    EXPECT_EQ(m_geo->cacheOnlyTimeLookup(spot(QStringLiteral("VK2ABC"), -33.9, 151.2, 4)),
              StationGeolocation::unknownOffset);
    // Fifteen degrees make one hour, and the fraction is cut toward zero, not rounded. So -7.6 /
    // 15 = -0.51 gives 0 and not -60, while -75.5 / 15 = -5.03 gives -5 hours, or -300 minutes.
    const std::pair<double, qint16> longitudes[] = {{7.4, 0}, {-7.6, 0}, {151.2, 600}, {-75.5, -300}};
    for (const auto &[longitude, minutes] : longitudes)
        EXPECT_EQ(m_geo->cacheOnlyTimeLookup(spot(QStringLiteral("ZZ9ZZ"), 10.0, longitude, 4)), minutes) << longitude;
}

// The geocoder contributes only the time offset. All other fields come from the host, so an error
// must not keep the spot from being stored.
TEST_F(StationGeolocationTest, TheStationSpotIsStoredEvenWhenTheGeocoderFails)
{
    LogCapture log;
    m_coder.answer.error = QStringLiteral("offline");
    m_geo->showMyStation();
    ASSERT_EQ(m_host->stored.size(), 1);
    // Refers to the spot itself, which the list keeps alive through its shared pointer, not to a
    // place in the list.
    const DXSpotObject &failed = *m_host->stored.first();
    EXPECT_TRUE(log.contains(QStringLiteral("showMyStation:reverseGeocodeDate:error:[offline]")));
    EXPECT_EQ(failed.minutesFromGMT, DXSpotObject::unknownTimeOffset);
    EXPECT_EQ(failed.combinedCallsign, QStringLiteral("K1ABC"));
    EXPECT_EQ(failed.dxde, QStringLiteral("K1ABC"));
    EXPECT_TRUE(failed.dxde_vlmr_customer);
    EXPECT_EQ(failed.first_name, QStringLiteral("Alice"));
    EXPECT_DOUBLE_EQ(failed.latitude, 40.5);
    EXPECT_DOUBLE_EQ(failed.reportingLongitude, -75.0);
    EXPECT_EQ(failed.grid, QStringLiteral("FN20"));
    EXPECT_EQ(failed.origin, DXSpotObject::OriginOwnStation);
    EXPECT_EQ(failed.locator, 1);
    EXPECT_EQ(failed.comments, QStringLiteral("QTH"));
    EXPECT_EQ(failed.source, QStringLiteral("Station"));
    EXPECT_EQ(failed.dxcc_id, 291);
    EXPECT_EQ(failed.reportingCountry, QStringLiteral("United States"));
    EXPECT_EQ(failed.continentStatus, 3u);
    EXPECT_EQ(failed.timestamp, m_host->startupTime());

    m_coder.answer = GeoCoderAnswer{};
    m_coder.answer.placemarks = {placemark(QStringLiteral("Pennsylvania"), QStringLiteral("America/New_York"))};
    // A second run stores another spot instead of changing the first. This time it has an offset,
    // and the placemark is cached under the station's own call.
    m_geo->showMyStation();
    ASSERT_EQ(m_host->stored.size(), 2);
    EXPECT_EQ(m_host->stored.last()->minutesFromGMT, offsetOf("America/New_York"));
    EXPECT_TRUE(QFile::exists(m_host->fullApplePlaceMarkPath(QStringLiteral("K1ABC"))));
}

// The program's geocoder, against a stand-in of the service on 127.0.0.1.
TEST(NetworkGeoCoderTest, AnswersPlacesAndErrorsOfTheService)
{
    PythonTestServer server(QStringLiteral("station/fake_geonames_server.py"));
    ASSERT_TRUE(server.isRunning());
    NetworkGeoCoder::Service service{QString(), QStringLiteral("tester")};
    // The coder gets a function, not a fixed service, so changes to the local variable between
    // requests take effect on the same coder.
    NetworkGeoCoder coder([&service] { return service; });
    const auto ask = [&](const QString &mode, double latitude = 40.0, double longitude = -75.0) {
        service.server = QStringLiteral("http://127.0.0.1:%1/%2/findNearbyPlaceNameJSON").arg(server.port()).arg(mode);
        std::optional<GeoCoderAnswer> answer;
        coder.reverseGeocodeLocation(latitude, longitude, [&](const GeoCoderAnswer &given) { answer = given; });
        EXPECT_TRUE(TestWait::until([&] { return answer.has_value(); }));
        return answer.value_or(GeoCoderAnswer{});
    };

    const GeoCoderAnswer place = ask(QStringLiteral("place"));
    EXPECT_TRUE(place.error.isEmpty()) << place.error.toStdString();
    ASSERT_EQ(place.placemarks.size(), 1);
    EXPECT_EQ(place.placemarks.first().administrativeArea, QStringLiteral("Pennsylvania"));
    EXPECT_EQ(place.placemarks.first().timeZone, QStringLiteral("America/New_York"));
    EXPECT_EQ(place.placemarks.first().isoCountryCode, QStringLiteral("US"));
    // County and postal code from the postal code request beside it.
    EXPECT_EQ(place.placemarks.first().subAdministrativeArea, QStringLiteral("Philadelphia"));
    EXPECT_EQ(place.placemarks.first().postalCode, QStringLiteral("19103"));
    // The place's own county is kept; a failed postal code request leaves the place.
    const GeoCoderAnswer county = ask(QStringLiteral("county"));
    EXPECT_TRUE(county.error.isEmpty()) << county.error.toStdString();
    ASSERT_EQ(county.placemarks.size(), 1);
    EXPECT_EQ(county.placemarks.first().subAdministrativeArea, QStringLiteral("Philadelphia County"));
    EXPECT_TRUE(county.placemarks.first().postalCode.isEmpty());
    // Both survive the placemark cache.
    const QString cached = TestEnvironment::makeTempDir(QStringLiteral("placemark")) + QStringLiteral("/K1ABC");
    // Written and read back through a file because county and postal code would otherwise be lost
    // for every lookup that is answered from the cache.
    ASSERT_TRUE(place.placemarks.first().writeFile(cached));
    const std::optional<Placemark> read = Placemark::readFile(cached);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->subAdministrativeArea, QStringLiteral("Philadelphia"));
    EXPECT_EQ(read->postalCode, QStringLiteral("19103"));

    // Finding no place is a valid result: both the error and the list are empty, so callers cannot
    // take an empty list as a sign of failure.
    const GeoCoderAnswer none = ask(QStringLiteral("none"));
    EXPECT_TRUE(none.error.isEmpty());
    EXPECT_TRUE(none.placemarks.isEmpty());

    // A refusal by the service arrives as its own message. For replies that cannot be read, the
    // next check asks only that some error is set.
    EXPECT_EQ(ask(QStringLiteral("refused")).error, QStringLiteral("user account not enabled"));
    for (const char *mode : {"array", "garbage", "missing"})
        EXPECT_FALSE(ask(QString::fromLatin1(mode)).error.isEmpty()) << mode;
    // The mode is "place", which would give a good answer, so the error can only come from the
    // check of the position. NaN needs care there, since every ordered comparison with it is
    // false.
    for (const auto &[latitude, longitude] : {std::pair{qQNaN(), 0.0}, std::pair{91.0, 0.0}, std::pair{0.0, -181.0}})
        EXPECT_EQ(ask(QStringLiteral("place"), latitude, longitude).error, QStringLiteral("Position out of range"));
    // ask sets only the server, so the user name stays empty for the next request. Without an
    // account the answer is empty and is not reported as an error.
    service.username.clear();
    const GeoCoderAnswer withoutAccount = ask(QStringLiteral("place"));
    EXPECT_TRUE(withoutAccount.error.isEmpty());
    EXPECT_TRUE(withoutAccount.placemarks.isEmpty());
}

} // namespace
