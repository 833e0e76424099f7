/*
 * Tests the text shown for a station's weather or local time, using a recording host, a geocoder
 * that answers at once, a clock set by hand and a local Python server. A lookup first puts up
 * "...", and a usable cache entry or reply then replaces it. The server picks its reply by the
 * latitude asked for, so the coordinates in a test choose between a good, truncated, oversized or
 * refused answer. The clock has to move between requests or the throttle holds them back. Other
 * tests call the parse and display methods directly, with no server involved.
 */
#include "core/CacheFiles.h"
#include "log/entry/LookupCounters.h"
#include "lookup/LookupService.h"
#include "lookup/StationLocalTime.h"
#include "lookup/StationTimeHost.h"
#include "platform/Clock.h"
#include "platform/URLSession.h"
#include "records/DXSpotObject.h"
#include "station/GeoCoder.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PythonTestServer.h"
#include "tests/support/TestWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

class StationTimeTestHost : public StationTimeHost
{
public:
    explicit StationTimeTestHost(const QString &folder)
        : folder(folder)
    {
    }
    QString folder;
    // Selects which kind of text lookupLocalTimeOrWeather produces. Tests that need another kind
    // change it before the lookup.
    QString choice = QStringLiteral("Local Weather");
    bool weatherAllowed = true;
    bool metric = true;
    QString address = QStringLiteral("http://127.0.0.1:9");
    QHash<qint64, QString> keys;
    // The texts in the order shown, placeholders included, so a test can tell a lookup that showed
    // nothing from one stuck at "...".
    QStringList shown;
    int lastService = 0;

    QString timeZoneChoice() const override { return choice; }
    bool allowLocalWeather() const override { return weatherAllowed; }
    void showLocalTime(const QString &text) override { shown.append(text); }
    bool metricTemperatures() const override { return metric; }
    bool kmDistance() const override { return metric; }
    void setLastWeatherService(int service) override { lastService = service; }
    // The service number is part of the name, so replies from two services for the same call do
    // not overwrite each other. The position is not part of it.
    QString cacheFilePath(qint64 service, const QString &call) const override
    {
        return folder + QStringLiteral("/%1_").arg(service) + CacheFiles::cacheFileName(call);
    }
    QString placemarkPath(const QString &call) const override
    {
        return folder + QStringLiteral("/placemark_") + CacheFiles::cacheFileName(call);
    }
    QString serviceAddress(qint64) const override { return address; }
    // Gives an empty string for a service missing from the table, which takes that service off the
    // candidate list.
    QString serviceKey(qint64 service) const override { return keys.value(service); }
    // On an empty list the index is -1, for which value() returns an empty string where operator[]
    // would be out of range.
    QString last() const { return shown.value(shown.size() - 1); }
};

class StationTimeTestGeoCoder : public GeoCoder
{
public:
    int requests = 0;
    GeoCoderAnswer answer;
    // Ignores the position and completes before returning, on the caller's thread. A test
    // therefore sets the answer before the lookup and can check the request count straight after
    // it.
    void reverseGeocodeLocation(double, double, Completion completion) override
    {
        ++requests;
        completion(answer);
    }
};

// Members are built in the order written: the host needs the folder, and localTime refers to the
// five members between the folder and itself. It is therefore last, and is destroyed before
// anything it uses.
struct StationTimeFixture
{
    QTemporaryDir folder;
    StationTimeTestHost host{folder.path()};
    DispatchQueuePtr queue =
        DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_lookup_station_time_test_queue"));
    URLSession session{QStringLiteral("station-time-test"),
                       URLSession::Configuration{std::chrono::seconds(10), std::chrono::seconds(15), QByteArray()}};
    LookupCounters counters;
    StationTimeTestGeoCoder geoCoder;
    StationLocalTime localTime{host, StationTimeServices{queue, &session, &counters, &geoCoder}};

    StationTimeFixture()
    {
        // Fixes the choice among several candidates, so a run gives the same result every time.
        localTime.weather().setPicker([](int) { return 0; });
        host.keys = {{LookupService::OpenWeather, QStringLiteral("0123456789abcdef0123456789abcdef")}};
    }
    // Waits for blocks already on the serial queue. They may still use localTime or the host,
    // whose destruction starts as soon as this body ends.
    ~StationTimeFixture() { queue->sync([] {}); }

    // A spot with a fixed call, so lookups within one test share their cache file and placemark
    // whatever position they ask about.
    static std::shared_ptr<DXSpotObject> spotAt(double latitude, double longitude)
    {
        auto spot = std::make_shared<DXSpotObject>();
        spot->combinedCallsign = QStringLiteral("JA1XYZ");
        spot->latitude = latitude;
        spot->longitude = longitude;
        return spot;
    }
    // Matches a whole entry and not a part of one, so "9:00 PM +0900" is not satisfied by the same
    // text with a full stop.
    bool waitForShown(const QString &text)
    {
        return TestWait::until([&] { return host.shown.contains(text); });
    }
};

// ---- Choice of service ----

TEST(StationTimeWeather, CandidatesFollowTheDarkSkyCutOffKeysAndParseErrors)
{
    StationTimeFixture f;
    f.host.keys.insert(LookupService::DarkSky, QStringLiteral("dark"));
    f.host.keys.insert(LookupService::WeatherAPI, QStringLiteral("api"));
    // The limit itself is already too late: one second before midnight UTC Dark Sky is offered,
    // and at midnight it is gone.
    const QDateTime cutOff(QDate(2023, 3, 31), QTime(0, 0), QTimeZone::utc());
    // The clock is not handed to the fixture. Creating it is enough to govern the time the lookup
    // code reads.
    ManualClock clock(cutOff.addSecs(-1));
    EXPECT_EQ(f.localTime.weather().candidates(),
              (QList<qint64>{LookupService::DarkSky, LookupService::OpenWeather, LookupService::WeatherAPI}));
    clock.set(cutOff);
    EXPECT_EQ(f.localTime.weather().candidates(), (QList<qint64>{LookupService::OpenWeather, LookupService::WeatherAPI}));
    f.host.keys.remove(LookupService::WeatherAPI);
    EXPECT_EQ(f.localTime.weather().candidates(), QList<qint64>{LookupService::OpenWeather})
        << "a service without a key is no candidate";
}

TEST(StationTimeWeather, TwentyParseErrorsDropAServiceAndNoneLeftIsLogged)
{
    PythonTestServer server(QStringLiteral("lookup/fake_weather_server.py"));
    ASSERT_TRUE(server.isRunning());
    StationTimeFixture f;
    f.host.address = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
    ManualClock clock(QDateTime(QDate(2026, 6, 1), QTime(12, 0), QTimeZone::utc()));
    LogCapture log;
    for (int attempt = 1; attempt <= 20; ++attempt) {
        clock.advanceSeconds(1); // past the throttle
        f.localTime.weather().lookupWeather(f.spotAt(20, 5), false); // truncated XML
        // Waiting for the count to reach this attempt keeps the requests from overlapping, so the
        // twentieth error is certain to be in before the candidates are checked.
        ASSERT_TRUE(TestWait::until([&] { return f.localTime.weather().parseErrors(LookupService::OpenWeather) == attempt; }));
    }
    EXPECT_TRUE(log.contains(QStringLiteral("lookupWeather: 20 OpenWeather:parse errors")));
    // OpenWeather is the one service with a key here, so dropping it leaves nothing to ask.
    EXPECT_TRUE(f.localTime.weather().candidates().isEmpty());
    // Latitude 10 would get a good reply, but no request goes out: the lookup is logged as having
    // no server and the count below stays at 20.
    f.localTime.weather().lookupWeather(f.spotAt(10, 5), false);
    EXPECT_TRUE(log.contains(QStringLiteral("lookupWeather:no working weather servers")));
    EXPECT_EQ(f.counters.internetWeatherLookups.load(), 20u);
}

TEST(StationTimeWeather, UnknownPositionAsksNobody)
{
    StationTimeFixture f;
    // Position 0/0 stands for an unknown place. Neither the weather service nor the geocoder is
    // asked, and the placeholder remains.
    for (const char *choice : {"Local Weather", "Local Time Zone"}) {
        f.host.choice = QLatin1String(choice);
        f.localTime.lookupLocalTimeOrWeather(f.spotAt(0, 0), false);
    }
    EXPECT_EQ(f.counters.internetWeatherLookups.load(), 0u);
    EXPECT_EQ(f.geoCoder.requests, 0);
    EXPECT_EQ(f.host.last(), QStringLiteral("..."));
}

// ---- Requests against the stand-in ----

TEST(StationTimeWeather, OnlineReplyIsShownCachedAndThrottled)
{
    PythonTestServer server(QStringLiteral("lookup/fake_weather_server.py"));
    ASSERT_TRUE(server.isRunning());
    StationTimeFixture f;
    f.host.address = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
    ManualClock clock(QDateTime(QDate(2026, 6, 1), QTime(12, 0), QTimeZone::utc()));
    f.localTime.weather().lookupWeather(f.spotAt(10, 139), false);
    ASSERT_TRUE(f.waitForShown(QStringLiteral("27°C clear sky")));
    EXPECT_EQ(f.host.lastService, int(LookupService::OpenWeather));
    EXPECT_TRUE(QFile::exists(f.host.cacheFilePath(LookupService::OpenWeather, QStringLiteral("JA1XYZ"))));

    // The manual clock has not moved since the first request, so no time has passed for the
    // throttle and this request is held back.
    f.localTime.weather().lookupWeather(f.spotAt(10, 139), false);
    EXPECT_EQ(f.host.last(), QStringLiteral("...")) << "a second request within 0.25 s waits";
    EXPECT_EQ(f.counters.internetWeatherLookups.load(), 1u);

    // With the cache allowed the stored reply answers without a request.
    f.host.shown.clear();
    // The clock still stands still, so this also shows that a cached answer is not subject to the
    // throttle. It is displayed before the call returns, so no wait is needed.
    f.localTime.lookupLocalTimeOrWeather(f.spotAt(10, 139), true);
    EXPECT_EQ(f.host.last(), QStringLiteral("27°C clear sky"));
    EXPECT_EQ(f.counters.cachedWeatherLookups.load(), 1u);
}

TEST(StationTimeWeather, BadRepliesAreCountedLoggedAndLeaveThePlaceholder)
{
    PythonTestServer server(QStringLiteral("lookup/fake_weather_server.py"));
    ASSERT_TRUE(server.isRunning());
    StationTimeFixture f;
    f.host.address = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
    ManualClock clock(QDateTime(QDate(2026, 6, 1), QTime(12, 0), QTimeZone::utc()));
    LogCapture log;
    // Truncated XML, a 10 MB body, the temperature as text.
    for (double latitude : {20.0, 30.0, 40.0}) {
        // Moves past the 0.25 s throttle. Without this the second and third requests would not be
        // sent and their errors would not be counted.
        clock.advanceSeconds(1);
        // Read anew for each reply, so the wait checks that this very reply added exactly one
        // error.
        const qint64 before = f.localTime.weather().parseErrors(LookupService::OpenWeather);
        f.localTime.lookupLocalTimeOrWeather(f.spotAt(latitude, 5), false);
        EXPECT_TRUE(TestWait::until(
            [&] { return f.localTime.weather().parseErrors(LookupService::OpenWeather) == before + 1; }))
            << latitude;
    }
    EXPECT_TRUE(log.contains(QStringLiteral("bytes refused")));
    // Three lookups, three placeholders: a bad reply neither replaces the text nor adds another.
    EXPECT_EQ(f.host.shown, QStringList(3, QStringLiteral("...")));
    // A reply is cached only if it could be used. Otherwise the bad one would be served again
    // while the cache lasts.
    EXPECT_FALSE(QFile::exists(f.host.cacheFilePath(LookupService::OpenWeather, QStringLiteral("JA1XYZ"))));

    // An error status: logged without the key.
    clock.advanceSeconds(1);
    f.localTime.weather().lookupWeather(f.spotAt(50, 5), false);
    ASSERT_TRUE(TestWait::until([&] { return log.contains(QStringLiteral("lookupWeather:[JA1XYZ] requested URL:[")); }));
    // The line waited for quotes the requested address, which contains the key, so the key has to
    // be masked before logging.
    EXPECT_EQ(log.count(QStringLiteral("0123456789abcdef0123456789abcdef")), 0);
}

// ---- Parse entries and texts ----

TEST(StationTimeWeather, TemperaturesFollowTheMeasurementSystem)
{
    // 300 is in kelvin: 300 - 273.15 = 26.85, shown as 27°C, and 26.85 × 1.8 + 32 = 80.33, shown
    // as 80°F.
    const QByteArray openWeather = "<current><temperature value='300'/><weather value='clear sky'/></current>";
    // Dark Sky's 50 is in Fahrenheit, so the metric text needs converting: (50 - 32) × 5 / 9 = 10.
    const QByteArray darkSky = R"({"timezone":"Europe/Paris","currently":{"summary":"Drizzle","temperature":50}})";
    // This service sends both scales, so nothing is converted: one is picked and rounded, 26.9 to
    // 27 or 80.4 to 80.
    const QByteArray weatherApi = R"({"current":{"temp_c":26.9,"temp_f":80.4,"condition":{"text":"Sunny"}}})";
    const QByteArray openJson = R"({"main":{"temp":300},"weather":[{"description":"clear sky"}]})";
    const QByteArray worldWeather =
        "<data><current_condition><temp_C>27</temp_C><temp_F>80</temp_F><weatherDesc>Sunny</weatherDesc>"
        "</current_condition></data>";
    struct Case
    {
        bool metric;
        // Takes the weather object as an argument, so a row can be written once and run on its own
        // fixture. The replies are captured by reference and outlive the table.
        std::function<bool(WeatherLookups &)> parse;
        const char *expected;
    };
    const Case cases[] = {
        {true, [&](WeatherLookups &w) { return w.parseAndDisplayOpenWeatherDataXML(openWeather, "K1A"); }, "27°C clear sky"},
        {false, [&](WeatherLookups &w) { return w.parseAndDisplayOpenWeatherDataXML(openWeather, "K1A"); }, "80°F clear sky"},
        {true, [&](WeatherLookups &w) { return w.parseAndDisplayDarkSkyWeatherData(darkSky, "K1A", true); }, "10°C Drizzle"},
        {false, [&](WeatherLookups &w) { return w.parseAndDisplayDarkSkyWeatherData(darkSky, "K1A", true); }, "50°F Drizzle"},
        {true, [&](WeatherLookups &w) { return w.parseAndDisplayWeatherAPIData(weatherApi, "K1A"); }, "27°C Sunny"},
        {false, [&](WeatherLookups &w) { return w.parseAndDisplayWeatherAPIData(weatherApi, "K1A"); }, "80°F Sunny"},
        {true, [&](WeatherLookups &w) { return w.parseAndDisplayOpenWeatherDataJSON(openJson, "K1A"); }, "27°C clear sky"},
        {false, [&](WeatherLookups &w) { return w.parseAndDisplayWorldWeatherData(worldWeather, "K1A"); }, "80°F Sunny"},
    };
    for (const Case &c : cases) {
        StationTimeFixture f;
        f.host.metric = c.metric;
        EXPECT_TRUE(c.parse(f.localTime.weather())) << c.expected;
        EXPECT_EQ(f.host.last(), QString::fromUtf8(c.expected));
    }

    // Online, Dark Sky adds the station's local time.
    StationTimeFixture f;
    ManualClock clock(QDateTime(QDate(2026, 1, 10), QTime(12, 0), QTimeZone::utc()));
    EXPECT_TRUE(f.localTime.weather().parseAndDisplayDarkSkyWeatherData(darkSky, "K1A", false));
    // Paris is one hour ahead of UTC in January, so noon becomes 1:00 PM +0100. With true as the
    // last argument, as in the table, the time is left out.
    EXPECT_EQ(f.host.last(), QStringLiteral("10°C Drizzle, 1:00 PM +0100."));
}

TEST(StationTimeWeather, BadRepliesAreRefusedWithTheirLogLines)
{
    StationTimeFixture f;
    LogCapture log;
    WeatherLookups &w = f.localTime.weather();
    EXPECT_FALSE(w.parseAndDisplayDarkSkyWeatherData("not json", "K1A", true));
    EXPECT_TRUE(log.contains(QStringLiteral("parseAndDisplayDarkSkyWeatherData:Jason Error:[")));
    // The weather part is complete, but the zone name does not exist, and that alone is enough to
    // refuse the reply.
    EXPECT_FALSE(w.parseAndDisplayDarkSkyWeatherData(R"({"timezone":"Mars/Olympus","currently":{"summary":"x","temperature":1}})", "K1A", true));
    EXPECT_FALSE(w.parseAndDisplayDarkSkyWeatherData(R"({"timezone":"UTC"})", "K1A", true));
    EXPECT_TRUE(log.contains(QStringLiteral("parseAndDisplayDarkSkyWeatherData: currently or time_zone object not found")));
    EXPECT_FALSE(w.parseAndDisplayWeatherAPIData(R"({"location":{}})", "K1A"));
    EXPECT_TRUE(log.contains(QStringLiteral("parseAndDisplayWeatherAPIData: current object not found")));
    // A temperature sent as text is refused, not read as 0, which would look like a real reading.
    EXPECT_FALSE(w.parseAndDisplayWeatherAPIData(R"({"current":{"temp_c":"warm","temp_f":1}})", "K1A"));
    EXPECT_FALSE(w.parseAndDisplayWorldWeatherData("<data><current_condition>", "K1A"));
    EXPECT_TRUE(log.contains(QStringLiteral("parseAndDisplayWorldWeatherData:XMLParser: Error:[")));
    EXPECT_FALSE(w.parseAndDisplayOpenWeatherDataXML(QByteArray(), "K1A"));
    // The parse methods do not put up a placeholder themselves, so after refused replies nothing
    // at all has been shown.
    EXPECT_TRUE(f.host.shown.isEmpty());
}

TEST(StationTimeWeather, CacheServesForTwelveHours)
{
    StationTimeFixture f;
    const QString path = f.host.cacheFilePath(LookupService::OpenWeather, QStringLiteral("JA1XYZ"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<current><temperature value='300'/><weather value='clear sky'/></current>");
    // Closing flushes the data, so the modification time read next is the final one.
    file.close();
    // The file's age is measured from its modification time, which comes from the real system
    // clock, so the manual clock is set relative to it. Eleven hours is inside the limit and
    // thirteen is past it.
    const QDateTime written = QFileInfo(path).lastModified();
    ManualClock clock(written.addSecs(11 * 3600));
    EXPECT_TRUE(f.localTime.weather().cacheOnlyWeather(*f.spotAt(10, 5)));
    clock.set(written.addSecs(13 * 3600));
    EXPECT_FALSE(f.localTime.weather().cacheOnlyWeather(*f.spotAt(10, 5)));
}

// ---- Local time ----

TEST(StationTimeLocal, LongitudeEstimateCutsTowardZero)
{
    StationTimeFixture f;
    const QDateTime noon(QDate(2026, 1, 10), QTime(12, 0), QTimeZone::utc());
    // Fifteen degrees make one hour: 100.5 / 15 = 6.7, cut to 6, so noon UTC gives 6:00 PM.
    f.localTime.displayLocalTimeFromLongitude(noon, 100.5);
    EXPECT_EQ(f.host.last(), QStringLiteral("6:00 PM +0600."));
    // -7.9 / 15 is about -0.53, which is cut to 0. Rounding down or to the nearest hour would both
    // give -1.
    f.localTime.displayLocalTimeFromLongitude(noon, -7.9);
    EXPECT_EQ(f.host.last(), QStringLiteral("12:00 PM +0000."));
}

TEST(StationTimeLocal, SunriseSunsetShowsTheNextEventOnlyWithoutCache)
{
    StationTimeFixture f;
    f.host.choice = QStringLiteral("Sunrise/Sunset");
    ManualClock clock(QDateTime(QDate(2026, 3, 20), QTime(9, 0), QTimeZone::utc()));
    // Both patterns are anchored at each end, so the plain one fails if the time to the next event
    // is appended. They check the form of the text and not the computed times.
    const QRegularExpression plain(QStringLiteral("^↑\\d\\d:\\d\\d ↓\\d\\d:\\d\\d z (Light|Dark)$"));
    const QRegularExpression withEvent(
        QStringLiteral("^↑\\d\\d:\\d\\d ↓\\d\\d:\\d\\d z (Light|Dark), \\d\\d:\\d\\d to (Sunrise|Sunset)\\.$"));
    f.localTime.lookupLocalTimeOrWeather(f.spotAt(51.5, -0.1), false);
    EXPECT_TRUE(withEvent.match(f.host.last()).hasMatch()) << f.host.last().toStdString();
    f.localTime.lookupLocalTimeOrWeather(f.spotAt(51.5, -0.1), true);
    EXPECT_TRUE(plain.match(f.host.last()).hasMatch()) << f.host.last().toStdString();
    // The event text can also be had from the spot alone, without a host or a fixture.
    EXPECT_FALSE(StationLocalTime::diurnalEventStringForSpot(*f.spotAt(51.5, -0.1)).isEmpty());
}

TEST(StationTimeLocal, ReverseGeocoderZoneOrTheLongitudeEstimate)
{
    StationTimeFixture f;
    f.host.choice = QStringLiteral("Local Time Zone");
    ManualClock clock(QDateTime(QDate(2026, 1, 10), QTime(12, 0), QTimeZone::utc()));
    Placemark tokyo;
    tokyo.timeZone = QStringLiteral("Asia/Tokyo");
    f.geoCoder.answer.placemarks = {tokyo};
    auto spot = f.spotAt(35.7, 139.7);
    f.localTime.lookupLocalTimeOrWeather(spot, false);
    ASSERT_TRUE(f.waitForShown(QStringLiteral("9:00 PM +0900")));
    // Tokyo is nine hours ahead, 9 × 60 = 540. The lookup writes this offset into the spot as well
    // as showing the time.
    EXPECT_EQ(spot->minutesFromGMT, 540);
    EXPECT_TRUE(QFile::exists(f.host.placemarkPath(QStringLiteral("JA1XYZ"))));
    // The cached placemark answers next time.
    f.localTime.lookupLocalTimeOrWeather(f.spotAt(35.7, 139.7), true);
    EXPECT_EQ(f.geoCoder.requests, 1);

    LogCapture log;
    f.geoCoder.answer = GeoCoderAnswer{QStringLiteral("no network"), {}};
    // The cache must be off here, because the placemark stored above for the same call would
    // otherwise answer with Tokyo. With the geocoder failing, the longitude decides: 100.5 gives
    // six hours.
    f.localTime.appleReverseGeocodeTimeZone(f.spotAt(35.7, 100.5), false);
    // The closing full stop marks the longitude estimate, whereas a time taken from a real zone is
    // shown without it.
    ASSERT_TRUE(f.waitForShown(QStringLiteral("6:00 PM +0600.")));
    EXPECT_TRUE(log.contains(QStringLiteral("appleReverseGeocode:call:[JA1XYZ] error:[no network]")));
}

TEST(StationTimeLocal, GeoNamesZoneRawOffsetAndBadReplies)
{
    PythonTestServer server(QStringLiteral("lookup/fake_weather_server.py"));
    ASSERT_TRUE(server.isRunning());
    StationTimeFixture f;
    f.host.choice = QStringLiteral("GeoNames");
    f.host.address = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
    // For GeoNames the key is an account name, which is sent as the username parameter in the
    // address checked below.
    f.host.keys.insert(LookupService::GeoNames, QStringLiteral("operator"));
    ManualClock clock(QDateTime(QDate(2026, 1, 10), QTime(12, 0), QTimeZone::utc()));
    f.localTime.lookupLocalTimeOrWeather(f.spotAt(10, 139), false);
    // The estimate for longitude 139 would also be nine hours but would end in a full stop, so
    // this text proves that the zone came from the reply.
    ASSERT_TRUE(f.waitForShown(QStringLiteral("9:00 PM +0900")));
    EXPECT_TRUE(QFile::exists(f.host.cacheFilePath(LookupService::GeoNames, QStringLiteral("JA1XYZ"))));
    EXPECT_TRUE(f.localTime.geonamesRequestUrl(10, 139).toString().contains(QStringLiteral("/timezoneJSON?lat=10.000000&lng=139.000000&username=operator")));

    // The cached reply answers with the cache allowed: no geocoder, no request.
    f.host.shown.clear();
    // Asks about latitude 11 although the stored reply was for 10: the cache goes by call, so the
    // entry still answers.
    f.localTime.geonameLookup(f.spotAt(11, 139), true);
    EXPECT_EQ(f.host.last(), QStringLiteral("9:00 PM +0900"));

    // Only "rawOffset": YES, and the reverse geocoder gives the zone.
    Placemark berlin;
    berlin.timeZone = QStringLiteral("Europe/Berlin");
    f.geoCoder.answer.placemarks = {berlin};
    EXPECT_TRUE(f.localTime.parseAndDisplayGeonamesTimeZoneData(R"({"rawOffset": 2})", f.spotAt(20, 13)));
    EXPECT_EQ(f.geoCoder.requests, 1);

    LogCapture log;
    // A reply that cannot be read returns false but still turns to the geocoder for the zone,
    // which raises its request count to 2.
    EXPECT_FALSE(f.localTime.parseAndDisplayGeonamesTimeZoneData("{not json", f.spotAt(30, 13)));
    EXPECT_TRUE(log.contains(QStringLiteral("parseAndDisplayGeonamesTimeZoneData:Call:[JA1XYZ] Error:[")));
    EXPECT_EQ(f.geoCoder.requests, 2);
    // Well-formed JSON with a zone name that does not exist is refused too, and it has a log line
    // of its own.
    EXPECT_FALSE(f.localTime.parseAndDisplayGeonamesTimeZoneData(R"({"timezoneId":"Nowhere/Land"})", f.spotAt(30, 13)));
    EXPECT_TRUE(log.contains(QStringLiteral("parseAndDisplayGeonamesTimeZoneData:call:[JA1XYZ] Error:[")));
}

} // namespace
