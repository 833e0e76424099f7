/*
 * Checks the status line under the map, from the pointer's position to the text shown and the
 * actions taken. SpotFinder picks the nearest spot or logged contact, MapStatusText words it, and
 * MapStatusLine joins the two through a host that supplies the data and receives the results. The
 * finder is tested on plain lists, the text with a fixed time, and the line with a fake host that
 * records what it is told. The last tests cover which copy of the spots and of the log is searched
 * while a newer one is unavailable or still being ordered.
 */
#include "maps/MapStatusHost.h"
#include "maps/MapStatusLine.h"
#include "maps/MapStatusText.h"
#include "maps/SpotFinder.h"
#include "core/GreatCircle.h"
#include "core/ModeAndBandTables.h"
#include "platform/Clock.h"
#include "platform/DispatchQueue.h"
#include "records/DXSpotObject.h"

#include <QTimeZone>
#include <cmath>
#include <gtest/gtest.h>

namespace {

std::shared_ptr<DXSpotObject> spotAt(const QString &call, double latitude, double longitude)
{
    auto spot = std::make_shared<DXSpotObject>();
    spot->loadSpotWithCall(call);
    spot->latitude = latitude;
    spot->longitude = longitude;
    return spot;
}

// The contact is moved into the record, and the tests may go on filling in its fields through the
// returned handle.
QSORecord contactAt(const QString &call, double latitude, double longitude)
{
    QSOObject qso;
    qso.setCall(call);
    qso.setLatitude(latitude);
    qso.setLongitude(longitude);
    return makeQSORecord(std::move(qso));
}

double distanceKm(double lat1, double lon1, double lat2, double lon2)
{
    double bearing = 0.0;
    double distance = 0.0;
    // This function takes longitude before latitude, the reverse of the helper's own order, and
    // hands back both results through its first two arguments.
    bearing_Distance(bearing, distance, lon1, lat1, lon2, lat2);
    return distance;
}

// A latitude north of the point whose computed distance is exactly the
// kilometres given: the smallest steps around the estimate, below and above.
double latitudeAtExactly(double kilometres, double latitude, double longitude)
{
    // The divisor is the length of one degree of latitude, about 111.2 km, so 50 km is some 0.45
    // degrees. Rounding leaves the estimate close to the wanted value but seldom on it.
    const double estimate = latitude + kilometres / (earthRadiusKm * degreesToRadians);
    // The first pass climbs from the estimate toward 90, the second starts at the estimate again
    // and goes down.
    for (double direction : {90.0, -90.0}) {
        double candidate = estimate;
        for (int step = 0; step < 2000; ++step) {
            if (distanceKm(latitude, longitude, candidate, longitude) == kilometres)
                return candidate;
            // Moves to the neighbouring double, the smallest change there is, so no candidate in
            // between is passed over.
            candidate = std::nextafter(candidate, direction);
        }
    }
    // For some points no double gives exactly the distance asked for; NaN tells the caller to try
    // another point.
    return std::nan("");
}

// For tests in which the mode number does not matter.
const SpotFinder::ModeNumber noModes = [](const QString &) { return 0; };
const QSOList *const noLog = nullptr;

} // namespace

TEST(SpotFinder, SearchRadiusIsExclusiveAndEarlierSpotWinsTies)
{
    // A point from which some position lies at exactly 50.0 km as computed.
    double pointLat = 0.0;
    const double pointLon = 20.0;
    double exactly50 = std::nan("");
    // The step of 1.0 also runs after the round that succeeded, so the latitude is one too far
    // when the loop ends and is set back below. If latitude 0 succeeds, the loop leaves 1.0 and
    // the correction restores 0.
    for (; pointLat < 60.0 && std::isnan(exactly50); pointLat += 1.0)
        exactly50 = latitudeAtExactly(50.0, pointLat, pointLon);
    pointLat -= 1.0;
    ASSERT_FALSE(std::isnan(exactly50));
    // Makes sure that the corrected latitude and the position found belong together; the check of
    // the limit means nothing unless the distance is exactly 50.0.
    ASSERT_EQ(distanceKm(pointLat, pointLon, exactly50, pointLon), 50.0);
    // A spot at exactly the radius is outside it, so nothing is found.
    EXPECT_EQ(SpotFinder::findSpotByLatitude(pointLat, pointLon, {spotAt("K1AAA", exactly50, pointLon)}, noLog,
                                             noModes),
              nullptr);

    const double at49_9 = pointLat + 49.9 / (earthRadiusKm * degreesToRadians);
    ASSERT_LT(distanceKm(pointLat, pointLon, at49_9, pointLon), 50.0);
    auto near = spotAt("K1BBB", at49_9, pointLon);
    // The spot on the limit comes first in the list but is still passed over for the one at 49.9
    // km.
    EXPECT_EQ(SpotFinder::findSpotByLatitude(pointLat, pointLon, {spotAt("K1AAA", exactly50, pointLon), near},
                                             noLog, noModes),
              near);

    // On the equator a step north and the same step south are equally far.
    auto north = spotAt("K1NNN", 0.2, 0.0);
    auto south = spotAt("K1SSS", -0.2, 0.0);
    // The two distances must be equal to the last bit, or the next checks would compare distances
    // and not the order in the list.
    ASSERT_EQ(distanceKm(0, 0, 0.2, 0), distanceKm(0, 0, -0.2, 0));
    EXPECT_EQ(SpotFinder::findSpotByLatitude(0.0, 0.0, {north, south}, noLog, noModes), north);
    EXPECT_EQ(SpotFinder::findSpotByLatitude(0.0, 0.0, {south, north}, noLog, noModes), south);
    // A nearer spot later in the array still wins.
    auto nearer = spotAt("K1CCC", 0.1, 0.0);
    EXPECT_EQ(SpotFinder::findSpotByLatitude(0.0, 0.0, {north, nearer}, noLog, noModes), nearer);
}

TEST(SpotFinder, LoggedContactsWithoutPositionAreNeverOffered)
{
    // A contact exactly under the pointer, but at latitude 0.0 (or longitude
    // 0.0): it has no position.
    const QSOList log{contactAt("K1ZERO", 0.0, 5.0), contactAt("K2ZERO", 5.0, 0.0)};
    EXPECT_EQ(SpotFinder::findSpotByLatitude(0.0, 5.0, {}, &log, noModes), nullptr);
    EXPECT_EQ(SpotFinder::findSpotByLatitude(5.0, 0.0, {}, &log, noModes), nullptr);

    // Of two equally near contacts the one earlier in the log; a contact as
    // near as a spot leaves the spot.
    const QSOList northFirst{contactAt("K1NNN", 0.2, 1.0), contactAt("K1SSS", -0.2, 1.0)};
    // The same two records in reverse, so the result can change only through their order.
    const QSOList southFirst{northFirst.at(1), northFirst.at(0)};
    ASSERT_NE(SpotFinder::findSpotByLatitude(0.0, 1.0, {}, &northFirst, noModes), nullptr);
    EXPECT_EQ(SpotFinder::findSpotByLatitude(0.0, 1.0, {}, &northFirst, noModes)->combinedCallsign, "K1NNN");
    EXPECT_EQ(SpotFinder::findSpotByLatitude(0.0, 1.0, {}, &southFirst, noModes)->combinedCallsign, "K1SSS");
    // This spot is as far to the south as the first contact is to the north, which makes it a tie
    // between spot and log.
    auto spot = spotAt("K1SPOT", -0.2, 1.0);
    EXPECT_EQ(SpotFinder::findSpotByLatitude(0.0, 1.0, {spot}, &northFirst, noModes), spot);
}

TEST(SpotFinder, NearerLoggedContactBecomesALogSpot)
{
    // The tables are built before the search, whose result has to carry a number for the 20M band.
    buildModeAndBandTables();
    auto spot = spotAt("K1SPOT", 40.2, -70.0);
    // From latitude 40.0 this contact is 0.1 degrees away, about 11 km, and the spot 0.2 degrees,
    // about 22 km, so the contact wins once the log is searched. K9FAR, five degrees off, is far
    // outside the radius.
    QSORecord logged = contactAt("DL1ABC", 40.1, -70.0);
    logged->setFirst_name(QStringLiteral("Hans"));
    logged->setGrid(QStringLiteral("FN40"));
    logged->setRx_frequency(14.025);
    logged->setBand_rx(QStringLiteral("20M"));
    logged->setMode(QStringLiteral("CW"));
    logged->setDxcc_country(QStringLiteral("Germany"));
    logged->setDxcc_id(230);
    logged->setComments(QStringLiteral("nice"));
    const QDateTime start(QDate(2024, 5, 1), QTime(12, 30), QTimeZone::utc());
    logged->setQso_start(start);
    const QSOList log{contactAt("K9FAR", 45.0, -70.0), logged};

    // Without the log only the spot is offered.
    EXPECT_EQ(SpotFinder::findSpotByLatitude(40.0, -70.0, {spot}, noLog, noModes), spot);

    // The function answers 3 for CW and 12 for anything else, so a mode number of 3 in the result
    // shows that it was asked with the contact's own mode.
    const auto found = SpotFinder::findSpotByLatitude(40.0, -70.0, {spot}, &log,
                                                      [](const QString &mode) { return mode == "CW" ? 3 : 12; });
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->origin, DXSpotObject::OriginLoggedContact);
    EXPECT_EQ(found->dxde, QStringLiteral("Log"));
    EXPECT_EQ(found->combinedCallsign, QStringLiteral("DL1ABC"));
    EXPECT_EQ(found->baseCall, QStringLiteral("DL1ABC"));
    EXPECT_EQ(found->locator, 9);
    EXPECT_EQ(found->first_name, QStringLiteral("Hans"));
    EXPECT_DOUBLE_EQ(found->latitude, 40.1);
    EXPECT_DOUBLE_EQ(found->megahertz, 14.025);
    EXPECT_EQ(found->band, QStringLiteral("20M"));
    EXPECT_EQ(found->band_numeric, 12u);
    EXPECT_EQ(found->native_numeric_mode, 3u);
    EXPECT_EQ(found->dxcc_id, 230);
    EXPECT_EQ(found->dxcc_country, QStringLiteral("Germany"));
    // The start of the contact becomes the time of the spot.
    EXPECT_EQ(found->timestamp, start);
    EXPECT_EQ(found->comments, QStringLiteral("nice"));
    EXPECT_FALSE(found->bandsLabelVisible);
}

TEST(MapStatusText, TimeShowsDateAndUtcOnlyBeyondTwelveHours)
{
    const QDateTime now(QDate(2024, 5, 2), QTime(20, 15), QTimeZone::utc());
    // What counts is the age and not the calendar day: 07:15 is on the same date as now, yet 13
    // hours back brings the long form.
    EXPECT_EQ(MapStatusText::timeText(now.addSecs(-13 * 3600), now), QStringLiteral("2024-05-02 07:15 UTC"));
    EXPECT_EQ(MapStatusText::timeText(now.addSecs(-11 * 3600), now), QStringLiteral("09:15"));
    // 43200 seconds are exactly twelve hours, which still gives the short form.
    EXPECT_EQ(MapStatusText::timeText(now.addSecs(-43200), now), QStringLiteral("08:15"));
    // An invalid time gives an empty text, not a placeholder.
    EXPECT_EQ(MapStatusText::timeText(QDateTime(), now), QString());
}

TEST(MapStatusText, SpotLineNamesTheSpotterOnlyInAWideField)
{
    DXSpotObject spot;
    spot.origin = DXSpotObject::OriginTelnet;
    spot.loadSpotWithCall(QStringLiteral("K1ABC"));
    spot.dxcc_country = QStringLiteral("United States");
    spot.dxde = QStringLiteral("W3LPL");
    spot.megahertz = 14.025;
    spot.mode = QStringLiteral("CW");
    // The context keeps its default station, and the expected text fits a station at 0, 0: ten
    // degrees along the equator are 1112 km, due east at 90, with 270 for the way back.
    spot.latitude = 0.0;
    spot.longitude = 10.0;
    const QDateTime now(QDate(2024, 5, 2), QTime(20, 15), QTimeZone::utc());
    spot.timestamp = now.addSecs(-600);

    MapStatusText::Context context;
    // The caller supplies the wording of distances. This one rounds to whole kilometres, so the
    // expected text does not depend on a unit setting.
    context.distanceString = [](double km) { return QStringLiteral("%1 km").arg(qRound(km)); };
    context.now = now;
    // This is the ring above, U+02DA. The line for a bare point uses the degree sign U+00B0, which
    // looks much the same, so the two must not be merged.
    const QChar ring(0x02DA);

    // The spotter needs more than 500: this width still gives the short line and 501 the long one.
    context.fieldWidth = 500.0;
    const MapStatusText::StyledText narrow = MapStatusText::spotStatus(spot, context);
    EXPECT_EQ(narrow.text, QStringLiteral("DXSpot: K1ABC United States 20:05, 14.0250 MHz CW, 1112 km, 90.0") + ring
                               + QStringLiteral("/270.0") + ring);

    context.fieldWidth = 501.0;
    const MapStatusText::StyledText wide = MapStatusText::spotStatus(spot, context);
    EXPECT_EQ(wide.text, QStringLiteral("DXSpot: K1ABC United States DX de W3LPL, 20:05, 14.0250 MHz CW, 1112 km, 90.0")
                             + ring + QStringLiteral("/270.0") + ring);
    // The call, the entity and the frequency are bold.
    ASSERT_EQ(wide.bold.size(), 3);
    // The bold ranges count characters in the plain text, so cutting the text at a range must give
    // exactly the bold word.
    EXPECT_EQ(wide.text.mid(wide.bold[0].location, wide.bold[0].length), QStringLiteral("K1ABC"));
    EXPECT_EQ(wide.text.mid(wide.bold[2].location, wide.bold[2].length), QStringLiteral("14.0250"));
    const QString html = wide.richText();
    EXPECT_TRUE(html.startsWith(QStringLiteral("<span style=\"font-size:12pt\">DXSpot: <b>K1ABC</b> <b>United "
                                               "States</b> DX de W3LPL")));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>14.0250</b> MHz")));

    // Without a spotter the wide field shows the short line too; an unknown
    // origin is labelled as such; markup in a call is shown as text.
    spot.dxde.clear();
    spot.origin = 42;
    spot.combinedCallsign = QStringLiteral("<i>X");
    const MapStatusText::StyledText plain = MapStatusText::spotStatus(spot, context);
    EXPECT_TRUE(plain.text.startsWith(QStringLiteral("Unknown: <i>X United States 20:05,")));
    // The plain text keeps the call as it is and the markup is escaped only in the rich form. The
    // ranges therefore have to be applied to the unescaped text, since escaping makes it longer.
    EXPECT_TRUE(plain.richText().contains(QStringLiteral("<b>&lt;i&gt;X</b>")));
}

TEST(MapStatusText, BarePointUsesTheDegreeSign)
{
    MapStatusText::Context context;
    context.distanceString = [](double km) { return QStringLiteral("%1 km").arg(qRound(km)); };
    const QChar degree(0x00B0);
    EXPECT_EQ(MapStatusText::locationStatus(0.0, -10.0, context),
              QStringLiteral("Latitude: 0.0, Longitude: -10.0, Grid: IJ50aa, Distance: 1112 km, Bearing: 270.0") + degree
                  + QStringLiteral("/90.0") + degree);
}

namespace {

// Gives fixed answers and keeps the last value passed to each setter, so a test can change the
// data between calls and read the outcome. The station sits at 0, 0 and the field is 800 wide,
// enough for the long spot line.
class FakeMapStatusHost : public MapStatusHost
{
public:
    std::optional<SpotsArray> tryGetFullSpotsArraySnapShot() override { return storeAnswer; }
    bool showLogOnMap() const override { return showLog; }
    std::shared_ptr<const QSOList> shownLog() const override { return log; }
    double stationLatitude() const override { return 0.0; }
    double stationLongitude() const override { return 0.0; }
    QString distanceString(double kilometres) const override { return QStringLiteral("%1 km").arg(qRound(kilometres)); }
    int modeStringToNum(const QString &) const override { return 12; }
    double mapStatusFieldWidth() const override { return 800.0; }
    void setMapStatusText(const QString &text, bool richText) override
    {
        status = text;
        statusRich = richText;
    }
    void setEntryCallFields(const QString &call) override { entryCall = call; }
    void lookupSpot(const std::shared_ptr<DXSpotObject> &spot, bool allowCache) override
    {
        lookedUp = spot;
        lookupAllowedCache = allowCache;
    }
    void queueTuneWithSpot(const std::shared_ptr<DXSpotObject> &spot) override { tuned = spot; }
    void setMainStatusText(const QString &text) override { mainStatus = text; }

    // Without a value this means that the store is busy; a value holding an empty list means that
    // the store has no spots.
    std::optional<SpotsArray> storeAnswer;
    bool showLog = false;
    std::shared_ptr<const QSOList> log;
    QString status;
    bool statusRich = false;
    QString entryCall;
    std::shared_ptr<DXSpotObject> lookedUp;
    // Starts as true, so a false seen later can only have come from a lookup call.
    bool lookupAllowedCache = true;
    std::shared_ptr<DXSpotObject> tuned;
    QString mainStatus;
};

} // namespace

TEST(MapStatusLine, PointerReportDescribesLooksUpAndTunes)
{
    // The line works on this host by reference, so the host is declared first and outlives it.
    FakeMapStatusHost host;
    MapStatusLine line(host);
    auto spot = spotAt("K1ABC", 0.0, 10.0);
    host.storeAnswer = SpotsArray{spot};

    // Nothing near: the bare point, plain.
    EXPECT_FALSE(line.showMapStatusClicks(0, 30.0, 30.0));
    EXPECT_FALSE(host.statusRich);
    EXPECT_TRUE(host.status.startsWith(QStringLiteral("Latitude: 30.0")));

    // A move over the spot describes it and does nothing else.
    EXPECT_TRUE(line.showMapStatusClicks(0, 0.0, 10.1));
    EXPECT_TRUE(host.statusRich);
    EXPECT_TRUE(host.status.contains(QStringLiteral("<b>K1ABC</b>")));
    EXPECT_TRUE(host.entryCall.isEmpty());
    EXPECT_EQ(host.lookedUp, nullptr);

    // One click: the call into the panel and a lookup without the cache, of
    // a copy (the store's spot is not handed out).
    EXPECT_TRUE(line.showMapStatusClicks(1, 0.0, 10.1));
    EXPECT_EQ(host.entryCall, QStringLiteral("K1ABC"));
    ASSERT_NE(host.lookedUp, nullptr);
    // A different object with the same call: what the lookup writes into it does not reach the
    // spot in the store.
    EXPECT_NE(host.lookedUp, spot);
    EXPECT_EQ(host.lookedUp->combinedCallsign, QStringLiteral("K1ABC"));
    EXPECT_FALSE(host.lookupAllowedCache);
    EXPECT_EQ(host.tuned, nullptr);

    // Two clicks: also tuned, and said so.
    EXPECT_TRUE(line.showMapStatusClicks(2, 0.0, 10.1));
    // Tuning receives the found spot itself, unlike the lookup, which works on a copy.
    EXPECT_EQ(host.tuned, spot);
    EXPECT_EQ(host.mainStatus, QStringLiteral("Map has tuned to K1ABC"));
}

TEST(MapStatusLine, BusyStoreLeavesTheLastSnapshotInUse)
{
    FakeMapStatusHost host;
    MapStatusLine line(host);
    auto spot = spotAt("K1ABC", 0.0, 10.0);
    host.storeAnswer = SpotsArray{spot};
    // This search also takes the snapshot that the next one relies on when the store gives no
    // answer.
    EXPECT_EQ(line.findSpotByLatitude(0.0, 10.0), spot);
    // The lock is held elsewhere now: the line keeps searching its copy.
    host.storeAnswer.reset();
    EXPECT_EQ(line.findSpotByLatitude(0.0, 10.0), spot);
    // Free again with an empty store: nothing is found any more.
    host.storeAnswer = SpotsArray{};
    EXPECT_EQ(line.findSpotByLatitude(0.0, 10.0), nullptr);

    // The log counts only while the map shows it.
    host.log = std::make_shared<const QSOList>(QSOList{contactAt("DL1ABC", 0.0001, 10.0)});
    EXPECT_EQ(line.findSpotByLatitude(0.0, 10.0), nullptr);
    host.showLog = true;
    ASSERT_NE(line.findSpotByLatitude(0.0, 10.0), nullptr);
    EXPECT_EQ(line.findSpotByLatitude(0.0, 10.0)->combinedCallsign, QStringLiteral("DL1ABC"));
    // A new copy of the shown log (a search) is searched from then on.
    host.log = std::make_shared<const QSOList>(QSOList{contactAt("JA1XYZ", 0.0002, 10.0)});
    // This line was made without a queue, so the new log is ready within the same call.
    EXPECT_EQ(line.findSpotByLatitude(0.0, 10.0)->combinedCallsign, QStringLiteral("JA1XYZ"));
}

TEST(MapStatusLine, LogPositionsAreOrderedOffTheGuiThread)
{
    FakeMapStatusHost host;
    host.storeAnswer = SpotsArray{};
    host.showLog = true;
    host.log = std::make_shared<const QSOList>(QSOList{contactAt("DL1ABC", 0.0001, 10.0)});
    // Passing a queue to the line moves the ordering of log positions onto it; the tests above
    // leave it out and get their results at once.
    const DispatchQueuePtr background = DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.test_positions"));
    MapStatusLine line(host, background);
    // Until the ordered copy arrives there is none to search.
    EXPECT_EQ(line.findSpotByLatitude(0.0, 10.0), nullptr);
    // The order of the two drains matters. The first lets the ordering finish, the second lets the
    // main queue take over the result; the other way round the result would still be waiting.
    ASSERT_TRUE(background->drain());
    ASSERT_TRUE(DispatchQueue::main()->drain());
    ASSERT_NE(line.findSpotByLatitude(0.0, 10.0), nullptr);

    // A newer copy: the last ordered one is searched until it arrives.
    host.log = std::make_shared<const QSOList>(QSOList{contactAt("JA1XYZ", 0.0001, 10.0)});
    // This search also starts the ordering of the newer copy, which the drains below then bring
    // in.
    EXPECT_EQ(line.findSpotByLatitude(0.0, 10.0)->combinedCallsign, QStringLiteral("DL1ABC"));
    ASSERT_TRUE(background->drain());
    ASSERT_TRUE(DispatchQueue::main()->drain());
    EXPECT_EQ(line.findSpotByLatitude(0.0, 10.0)->combinedCallsign, QStringLiteral("JA1XYZ"));
}
