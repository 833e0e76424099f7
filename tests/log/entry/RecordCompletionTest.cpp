// Completing a contact from another record, and the quick geolocation of a
// spot from the reference lists in memory.

#include "core/GreatCircle.h"
#include "core/GridSquare.h"
#include "log/entry/EntryPanelSettings.h"
#include "log/entry/QsoObjectCompletion.h"
#include "log/entry/SpotQuickGeolocation.h"
#include "log/store/QSODataSource.h"
#include "records/QSOObject.h"
#include "platform/Preferences.h"
#include "records/DXSpotObject.h"
#include "tests/log/entry/FakeCompletionHost.h"
#include "tests/log/store/FakeLogStoreHost.h"

#include <QSettings>
#include <gtest/gtest.h>

namespace {

using Switch = EntryPanelSettings::Switch;

void clearPreferences()
{
    QSettings settings(QString::fromLatin1(Preferences::organisation), QString::fromLatin1(Preferences::application));
    settings.clear();
    settings.sync();
}

// Completes one record from another with faked hosts and real panel settings. The settings are
// created after the preferences are cleared, so the switches start from their defaults in each
// test.
class QsoCompletionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearPreferences();
        settings = std::make_unique<EntryPanelSettings>();
        log = std::make_unique<QSODataSource>(&storeHost);
        // The own station's position, from which bearingTo calculates the expected azimuth.
        host.stationLat = 41.7;
        host.stationLon = -72.7;
    }
    void TearDown() override
    {
        log.reset();
        settings.reset();
        clearPreferences();
    }

    // Builds a new completion object for each call, so what carries over between two calls is the
    // target and the state of host, log and settings.
    bool complete(QSOObject &target, const QSOObject &other)
    {
        return QsoObjectCompletion(host, log.get(), *settings).updateQsoObject(&target, &other);
    }
    // Takes latitude first, whereas bearing_Distance wants longitude first for both points. The
    // distance is a required output that is not used here.
    double bearingTo(double latitude, double longitude) const
    {
        double bearing = 0.0, distance = 0.0;
        bearing_Distance(bearing, distance, host.stationLon, host.stationLat, longitude, latitude);
        return bearing;
    }

    FakeCompletionHost host;
    FakeLogStoreHost storeHost;
    std::unique_ptr<QSODataSource> log;
    std::unique_ptr<EntryPanelSettings> settings;
};

TEST_F(QsoCompletionTest, MissingRecordGivesNoAndTouchesNothing)
{
    QSOObject target;
    target.setCall(QStringLiteral("K1ABC"));
    // Both fill-ins are switched on, so the two refusals below, with my_call still empty, show
    // that a missing record stops the work before the station data is filled in.
    host.fillsBand = host.fillsStation = true;
    QsoObjectCompletion completion(host, log.get(), *settings);
    EXPECT_FALSE(completion.updateQsoObject(&target, nullptr));
    EXPECT_FALSE(completion.updateQsoObject(nullptr, &target));
    EXPECT_TRUE(target.my_call().isEmpty());
}

TEST_F(QsoCompletionTest, EmptyFieldsTakeTheOtherTextsAsTheyAreAndFilledOnesStay)
{
    QSOObject target;
    target.setCall(QStringLiteral("K1ABC"));
    target.setFirst_name(QStringLiteral("Anna"));
    target.setEmail(QStringLiteral("anna@example.org"));
    QSOObject other;
    other.setFirst_name(QStringLiteral("Bert"));
    other.setLast_name(QStringLiteral(" smith "));
    other.setExt_val_3(QStringLiteral("CT"));
    other.setTen_ten(QStringLiteral("1234"));
    other.setEmail(QStringLiteral("bert@example.org"));
    other.setQsl_via(QStringLiteral("via bureau"));
    // Just the number is set, not a country. The target takes 291 from the other record, and the
    // country name then comes from the host's entity list.
    other.setDxcc_id(291);
    host.entityNames.insert(291, QStringLiteral("UNITED STATES OF AMERICA"));

    EXPECT_TRUE(complete(target, other));
    EXPECT_EQ(target.first_name(), QStringLiteral("Anna"));
    EXPECT_EQ(target.last_name(), QStringLiteral(" smith ")) << "copied texts are never trimmed";
    EXPECT_EQ(target.ext_val_3(), QStringLiteral("CT"));
    EXPECT_EQ(target.ten_ten(), QStringLiteral("1234"));
    EXPECT_EQ(target.email(), QStringLiteral("anna@example.org"));
    EXPECT_EQ(target.qsl_via(), QStringLiteral("via bureau"));
    EXPECT_EQ(target.dxcc_id(), 291);
    EXPECT_EQ(target.dxcc_country(), QStringLiteral("UNITED STATES OF AMERICA"));
}

TEST_F(QsoCompletionTest, AFullTargetChangesOnlyThroughTheDelegatesFillIns)
{
    QSOObject full;
    full.setCall(QStringLiteral("K1ABC"));
    // Going through the text fields by index means that a field added later is covered without
    // changing this test.
    for (int field = 0; field < QSOObject::textFieldCount; ++field)
        full.setText(QSOObject::TextField(field), QStringLiteral("x"));
    // Nonzero values, so that position, bearing, distance and entity do not count as missing and
    // get filled.
    full.setLatitude(1.0);
    full.setLongitude(2.0);
    full.setAzimuth(3.0);
    full.setDistance(4.0);
    full.setDxcc_id(5);
    QSOObject other = full.copy();
    for (int field = 0; field < QSOObject::textFieldCount; ++field)
        other.setText(QSOObject::TextField(field), QStringLiteral("y"));
    other.setLatitude(10.0);

    QSOObject target = full.copy();
    EXPECT_FALSE(complete(target, other));
    EXPECT_EQ(target.first_name(), QStringLiteral("x"));
    EXPECT_EQ(target.latitude(), 1.0);
    // The same target is completed again. Its fields already proved closed to the other record, so
    // the true result now comes from the station fill-in.
    host.fillsStation = true;
    EXPECT_TRUE(complete(target, other));
}

TEST_F(QsoCompletionTest, FourCharacterGridTakesTheSameSquaresSixCharacterGridAndPosition)
{
    struct Case
    {
        QString target, other;
        bool upgraded;
    };
    // The upgrade needs a four-character target that matches the start of the other grid exactly.
    // FN31 becomes FN31pr; fn31 fails on letter case, FN32ab is another square, and a target that
    // already has six characters is not replaced by FN31ab.
    for (const Case &test : {Case{QStringLiteral("FN31"), QStringLiteral("FN31pr"), true},
                             Case{QStringLiteral("fn31"), QStringLiteral("FN31pr"), false},
                             Case{QStringLiteral("FN31"), QStringLiteral("FN32ab"), false},
                             Case{QStringLiteral("FN31pr"), QStringLiteral("FN31ab"), false}}) {
        SCOPED_TRACE((test.target + QLatin1Char(' ') + test.other).toStdString());
        QSOObject target;
        target.setGrid(test.target);
        // The target already has a position, so the usual filling of empty fields cannot explain a
        // change. Its coordinates move only together with the grid.
        target.setLatitude(40.0);
        target.setLongitude(-70.0);
        QSOObject other;
        other.setGrid(test.other);
        other.setLatitude(41.7);
        other.setLongitude(-72.8);
        complete(target, other);
        EXPECT_EQ(target.grid(), test.upgraded ? test.other : test.target);
        EXPECT_DOUBLE_EQ(target.latitude(), test.upgraded ? 41.7 : 40.0);
        EXPECT_DOUBLE_EQ(target.longitude(), test.upgraded ? -72.8 : -70.0);
        // The bearing follows the other's position either way (step 6).
        EXPECT_NEAR(target.azimuth(), bearingTo(41.7, -72.8), 1e-9);
    }
}

TEST_F(QsoCompletionTest, EachCoordinateIsFilledByItselfAndTheDistanceFollows)
{
    // The store's station has the same grid as the target's my_grid, which gives the distance its
    // starting point.
    storeHost.setStation(QStringLiteral("FN31pr"), 41.7, -72.7);
    QSOObject target;
    target.setLongitude(12.5);
    target.setMy_grid(QStringLiteral("FN31pr"));
    QSOObject other;
    other.setLatitude(48.1);
    other.setLongitude(11.6);
    EXPECT_TRUE(complete(target, other));
    // Latitude was missing and comes from the other record, while the target's own 12.5 stays even
    // though the other has 11.6. The resulting position mixes both records, and the distance is
    // calculated after that.
    EXPECT_DOUBLE_EQ(target.latitude(), 48.1);
    EXPECT_DOUBLE_EQ(target.longitude(), 12.5);
    EXPECT_GT(target.distance(), 6000.0);
}

TEST_F(QsoCompletionTest, ZoneSuggestionsFollowTheirSwitchesAndTheGridWins)
{
    // The call suggests CQ zone 5 and the grid suggests 4, so the result tells which source was
    // used. ITU has an entry by grid but none by call.
    host.cqByCall.insert(QStringLiteral("K1ABC"), QStringLiteral("5"));
    host.cqByGrid.insert(QStringLiteral("FN31"), QStringLiteral("4"));
    host.ituByGrid.insert(QStringLiteral("FN31"), QStringLiteral("8"));
    struct Case
    {
        bool suggestCq, suggestItu;
        QString grid, otherCq, cq, itu;
    };
    // First row: the grid's 4 beats the call's 5, and ITU stays empty because its switch is off.
    // Second: without a grid the call gives 5, and nothing suggests an ITU zone. Third: the CQ
    // switch is off. Fourth: the 3 from the other record is taken before suggestions are
    // considered, while ITU still gets 8 from the grid.
    for (const Case &test : {Case{true, false, QStringLiteral("FN31"), QString(), QStringLiteral("4"), QString()},
                             Case{true, true, QString(), QString(), QStringLiteral("5"), QString()},
                             Case{false, true, QStringLiteral("FN31"), QString(), QString(), QStringLiteral("8")},
                             Case{true, true, QStringLiteral("FN31"), QStringLiteral("3"), QStringLiteral("3"),
                                  QStringLiteral("8")}}) {
        SCOPED_TRACE(test.grid.toStdString() + " " + test.otherCq.toStdString());
        // Both switches are set for each row, because the settings object is shared and would
        // otherwise keep the previous row's state.
        settings->setOn(Switch::suggestCQ, test.suggestCq);
        settings->setOn(Switch::suggestItu, test.suggestItu);
        QSOObject target;
        target.setCall(QStringLiteral("K1ABC"));
        target.setGrid(test.grid);
        QSOObject other;
        other.setCq_zone(test.otherCq);
        complete(target, other);
        EXPECT_EQ(target.cq_zone(), test.cq);
        EXPECT_EQ(target.itu(), test.itu);
    }
}

TEST_F(QsoCompletionTest, UnknownEntityNumberStillNamesTheCountry)
{
    QSOObject target;
    // The host has no name for 999, so the placeholder text is stored as the country. That alone
    // counts as a change, although the other record is empty.
    target.setDxcc_id(999);
    EXPECT_TRUE(complete(target, QSOObject()));
    EXPECT_EQ(target.dxcc_country(), QStringLiteral("Unknown DXCC"));
}

TEST_F(QsoCompletionTest, QrzXmlLookupRequestIsNeverCopiedAsTheAddress)
{
    for (const auto &[url, copied] :
         {std::pair{QStringLiteral("https://xmldata.qrz.com/xml/current/?s=abc;callsign=K1ABC"), false},
          std::pair{QStringLiteral("https://XMLDATA.QRZ.COM/xml/current/?s=abc"), true},
          std::pair{QStringLiteral("https://www.qrz.com/db/K1ABC"), true}}) {
        SCOPED_TRACE(url.toStdString());
        QSOObject target;
        QSOObject other;
        other.setUrl(url);
        complete(target, other);
        // The target starts without an address, so one that is held back shows as an empty string.
        EXPECT_EQ(target.url(), copied ? url : QString());
    }
}

TEST_F(QsoCompletionTest, CommentsAndCwopsNumberOnlyWithTheirSwitch)
{
    host.cwops.insert(QStringLiteral("K1ABC"), 1234);
    QSOObject other;
    other.setComments(QStringLiteral("QSL via bureau"));

    QSOObject target;
    // The membership list holds K1ABC without the suffix; the number can be found only if /P is
    // removed before asking.
    target.setCall(QStringLiteral("K1ABC/P"));
    complete(target, other);
    EXPECT_TRUE(target.comments().isEmpty()) << "switch off";

    // The call above left the comments empty, so this pass copies the other record's text. The
    // number is added only to comments that were already there when the pass began.
    settings->setOn(Switch::includeCommentsButton, true);
    EXPECT_TRUE(complete(target, other));
    EXPECT_EQ(target.comments(), QStringLiteral("QSL via bureau")) << "copied, no number in the same call";

    target.setComments(QStringLiteral("Hello"));
    EXPECT_TRUE(complete(target, other));
    EXPECT_EQ(target.comments(), QStringLiteral("CWop:1234, Hello"));
    EXPECT_TRUE(host.asked.contains(QStringLiteral("cwop:K1ABC"))) << "asked by the base call";
    // A repeated pass finds the number in place and does not put it in front again. With nothing
    // left to change, the result is false.
    EXPECT_FALSE(complete(target, other));
    EXPECT_EQ(target.comments(), QStringLiteral("CWop:1234, Hello"));

    target.setCall(QStringLiteral("G3XYZ"));
    target.setComments(QStringLiteral("Hello"));
    complete(target, other);
    EXPECT_EQ(target.comments(), QStringLiteral("Hello")) << "not a member";
}

// ---- Quick geolocation ----

class QuickGeolocationTest : public ::testing::Test
{
protected:
    // The three forms of the call start out equal; a test for a portable station changes the
    // prefix form afterwards. The attached QSO record is needed because a name that is found is
    // written there as well.
    DXSpotObject spot(const QString &call, qint32 entity = 0)
    {
        DXSpotObject made;
        made.combinedCallsign = made.baseCall = made.prefixCall = call;
        made.dxcc_id = entity;
        made.spot_qso = std::make_shared<QSOObject>();
        return made;
    }
    bool locate(DXSpotObject &spot, const QString &zip = QString(), const QString &city = QString(),
                const QString &state = QString(), const QString &country = QString())
    {
        return SpotQuickGeolocation(host).fastGeoLocateSpot(spot, zip, city, state, country);
    }

    FakeCompletionHost host;
};

TEST_F(QuickGeolocationTest, TrustedOwnGridGivesItsCentreOnlyToASpotWithoutPosition)
{
    double longitude = 0.0, latitude = 0.0;
    // Longitude is the first output here, latitude the second. The grid is given in capitals while
    // the spot below carries FN31pr, and both are expected to mean the same centre.
    ASSERT_TRUE(Grid2LatLon(QStringLiteral("FN31PR"), &longitude, &latitude));
    DXSpotObject station = spot(QStringLiteral("K1ABC"));
    station.grid = QStringLiteral("FN31pr");
    station.first_name = QStringLiteral("Ann");
    // A preset value that has to survive, since a position taken from the spot's own grid does not
    // set the locator.
    station.locator = 12;
    EXPECT_TRUE(locate(station));
    EXPECT_DOUBLE_EQ(station.latitude, latitude);
    EXPECT_DOUBLE_EQ(station.longitude, longitude);
    EXPECT_EQ(station.grid, QStringLiteral("FN31pr"));
    EXPECT_EQ(station.locator, 12);
    // An empty list of questions shows that a trusted grid ends the search before a reference list
    // is consulted.
    EXPECT_TRUE(host.asked.isEmpty());

    // A position that is already there wins, even though 10/20 lies far outside FN31. The result
    // is still true, because the spot counts as located.
    station.latitude = 10.0;
    station.longitude = 20.0;
    EXPECT_TRUE(locate(station));
    EXPECT_DOUBLE_EQ(station.latitude, 10.0);
}

TEST_F(QuickGeolocationTest, UntrustedGridsRunTheSources)
{
    host.addStation(host.exact, QStringLiteral("K1ABC"), 42.0, -71.0, -300, QStringLiteral("Hiram"));
    struct Case
    {
        QString grid, name;
    };
    // The grids fail in the first, second and fourth rows. The third has the very grid that was
    // trusted above but no first name, so both are needed before the lists can be skipped.
    for (const Case &test : {Case{QStringLiteral("JJ00"), QStringLiteral("Ann")},
                             Case{QStringLiteral("AA00aa"), QStringLiteral("Ann")},
                             Case{QStringLiteral("FN31pr"), QString()}, Case{QStringLiteral("FN3"), QStringLiteral("Ann")}}) {
        SCOPED_TRACE(test.grid.toStdString());
        DXSpotObject station = spot(QStringLiteral("K1ABC"));
        station.grid = test.grid;
        station.first_name = test.name;
        EXPECT_TRUE(locate(station));
        EXPECT_EQ(station.locator, SpotQuickGeolocation::exactCall);
        // The grid is calculated anew from the position found, so the untrusted one does not
        // remain next to coordinates it does not match.
        EXPECT_EQ(station.grid, LatLon2Grid(42.0, -71.0));
        EXPECT_EQ(station.minutesFromGMT, -300);
        // The exact entry's name replaces an existing one: Ann becomes Hiram, in the spot and in
        // its QSO record.
        EXPECT_EQ(station.first_name, QStringLiteral("Hiram"));
        EXPECT_EQ(station.spot_qso->first_name(), QStringLiteral("Hiram"));
    }
}

TEST_F(QuickGeolocationTest, UnusableExactEntryIsPassedOverAndAnUnknownOffsetKept)
{
    // Three positions that cannot be used: 0/0, a latitude beyond 90 and a longitude beyond -180.
    // In each pass the search has to move on to the best match at 50/8.
    for (const auto &[latitude, longitude] : {std::pair{0.0, 0.0}, std::pair{91.0, 10.0}, std::pair{10.0, -180.5}}) {
        host.addStation(host.exact, QStringLiteral("DL1ABC"), latitude, longitude, 60, QStringLiteral("Hans"));
        host.addStation(host.best, QStringLiteral("DL1ABC"), 50.0, 8.0, 60, QStringLiteral("Fritz"));
        DXSpotObject station = spot(QStringLiteral("DL1ABC"));
        EXPECT_TRUE(locate(station));
        EXPECT_EQ(station.locator, SpotQuickGeolocation::bestMatch);
        EXPECT_DOUBLE_EQ(station.latitude, 50.0);
        EXPECT_EQ(station.minutesFromGMT, DXSpotObject::unknownTimeOffset) << "a best match gives no offset";
        EXPECT_TRUE(station.first_name.isEmpty()) << "nor a name";
    }
    // This exact entry has a usable position but is given no offset, so the spot's own 120 minutes
    // must not be overwritten.
    host.addStation(host.exact, QStringLiteral("DL1ABC"), 50.1, 8.1);
    DXSpotObject station = spot(QStringLiteral("DL1ABC"));
    station.minutesFromGMT = 120;
    EXPECT_TRUE(locate(station));
    EXPECT_EQ(station.locator, SpotQuickGeolocation::exactCall);
    EXPECT_EQ(station.minutesFromGMT, 120);
}

TEST_F(QuickGeolocationTest, ZipCodesOnlyForUsEntitiesAndCitiesOfSixLettersOrMore)
{
    // The list stores floats. The expected values below are widened from the same floats, since
    // 42.8 written as a double would not be equal.
    host.addZip(QStringLiteral("12345"), 42.8f, -73.9f);
    // The key is city, state and country joined by bars; an empty state leaves two bars side by
    // side, as in the entry for Rome.
    host.addCity(QStringLiteral("Madrid|MD|Spain"), 40.4, -3.7);
    host.addCity(QStringLiteral("Rome||Italy"), 41.9, 12.5);

    DXSpotObject american = spot(QStringLiteral("K1ABC"), 291);
    // The zip code already answers for entity 291, so the city is not asked, although its name is
    // long enough.
    EXPECT_TRUE(locate(american, QStringLiteral("12345"), QStringLiteral("Schenectady")));
    EXPECT_EQ(american.locator, SpotQuickGeolocation::zipList);
    EXPECT_DOUBLE_EQ(american.latitude, double(42.8f));
    EXPECT_EQ(american.grid, LatLon2Grid(double(42.8f), double(-73.9f)));
    EXPECT_FALSE(host.asked.join(QLatin1Char(' ')).contains(QLatin1String("city:")));

    host.asked.clear();
    DXSpotObject spanish = spot(QStringLiteral("EA4XYZ"), 281);
    EXPECT_TRUE(locate(spanish, QStringLiteral("12345"), QStringLiteral("Madrid"), QStringLiteral("MD"),
                       QStringLiteral("Spain")));
    EXPECT_EQ(spanish.locator, SpotQuickGeolocation::cityList);
    // The zip code 12345 is in the list, yet no question for it appears: with entity 281 it is
    // ignored. Madrid has six letters and so just reaches the minimum length for a city search.
    EXPECT_EQ(host.asked, (QStringList{QStringLiteral("exact:EA4XYZ"), QStringLiteral("city:Madrid|MD|Spain")}));

    host.asked.clear();
    DXSpotObject italian = spot(QStringLiteral("I0ABC"), 248);
    // Rome is in the list but has four letters, so the city step is skipped. The search goes on to
    // best match and bearing, which have nothing for this call, and ends with false.
    EXPECT_FALSE(locate(italian, QString(), QStringLiteral("Rome"), QString(), QStringLiteral("Italy")));
    EXPECT_EQ(host.asked,
              (QStringList{QStringLiteral("exact:I0ABC"), QStringLiteral("best:I0ABC"), QStringLiteral("bearing:I0ABC")}));
}

TEST_F(QuickGeolocationTest, PortableSpotAsksOnlyBestMatchAndBearingsByItsPrefix)
{
    // This entry would answer at once if the base call were asked. It makes sure that a portable
    // spot is not placed at the station's home position.
    host.addStation(host.exact, QStringLiteral("K1ABC"), 42.0, -71.0);
    host.addBearing(QStringLiteral("VP2E"), 18.2f, -63.1f);
    DXSpotObject station = spot(QStringLiteral("K1ABC"), 291);
    station.prefixCall = QStringLiteral("VP2E");
    station.portable = true;
    // A US entity with zip code and city is passed on purpose; neither may be asked for a portable
    // spot.
    EXPECT_TRUE(locate(station, QStringLiteral("12345"), QStringLiteral("Schenectady")));
    EXPECT_EQ(station.locator, SpotQuickGeolocation::bearingList);
    EXPECT_DOUBLE_EQ(station.latitude, double(18.2f));
    EXPECT_EQ(host.asked, (QStringList{QStringLiteral("best:VP2E"), QStringLiteral("bearing:VP2E")}));
}

TEST_F(QuickGeolocationTest, CallNoListKnowsLeavesTheSpotUnchanged)
{
    DXSpotObject station = spot(QStringLiteral("ZZ9ZZ"), 291);
    // A grid that is not trusted, together with preset locator and offset, so that a failed search
    // which resets one of them would be noticed.
    station.grid = QStringLiteral("JJ00aa");
    station.locator = 8;
    station.minutesFromGMT = 60;
    // The encoded form is compared as a whole, which covers the encoded fields without naming them
    // one by one.
    const QCborMap before = station.encodeWithCoder();
    EXPECT_FALSE(locate(station, QStringLiteral("99999"), QStringLiteral("Nowhereville")));
    EXPECT_EQ(station.encodeWithCoder(), before);
}

} // namespace
