/*
 * Checks how edits of the station's call, grid, position and references are cleaned, stored and
 * passed on to the rest of the program. Values go from the edited field or profile through
 * StationLocation into StationSettings and the preference store, while a fake host records each
 * notification, beep and update. Grid and position are tied together: changing one derives the
 * other, and the tests fix which of them wins. The preference store is emptied around each test,
 * since settings written by one would otherwise be read by the next.
 */
#include "station/StationLocation.h"
#include "station/StationLocationHost.h"
#include "station/StationSettings.h"
#include "core/user_location.h"
#include "platform/Preferences.h"

#include <QSettings>
#include <gtest/gtest.h>

namespace {

// Records calls instead of acting on them. Counters add up over the whole test unless the test
// resets them, and the other fields keep the last value given.
class FakeLocationHost : public StationLocationHost
{
public:
    void showNotification(const QString &title, const QString &text) override { notifications.append({title, text}); }
    void beep() override { ++beeps; }
    void savePrefs() override { ++saves; }
    void unitsChanged() override { ++unitChanges; }
    void updateStationDXCC() override { ++dxccUpdates; }
    void showOwnCall(const QString &call) override { ownCall = call; }
    void showPositionFields(const QString &latitude, const QString &longitude) override
    {
        fields = {latitude, longitude};
    }
    void setStationPosition(double latitude, double longitude) override { position = {latitude, longitude}; }
    void moveStationSpot(double latitude, double longitude) override { spot = {latitude, longitude}; }
    void redrawMapsOnScreen() override { ++redraws; }
    void setUploadIdentities(const UploadIdentities &given) override { identities = given; }
    QString summitName(const QString &reference) override
    {
        // The comparison is case-sensitive, and any other reference gets an empty name. The summit
        // test relies on both.
        return reference == QLatin1String("W1/HA-001") ? QStringLiteral("Mount Washington") : QString();
    }
    void setSotaToolTip(const QString &tip) override { sotaToolTip = tip; }
    void stationToolTips() override { ++toolTipRefreshes; }

    QList<std::pair<QString, QString>> notifications;
    int beeps = 0;
    int saves = 0;
    int unitChanges = 0;
    int dxccUpdates = 0;
    QString ownCall;
    std::pair<QString, QString> fields;
    // Optional, so that a position never set differs from one set to 0.0, 0.0, which is a value
    // the tests expect.
    std::optional<std::pair<double, double>> position;
    std::optional<std::pair<double, double>> spot;
    int redraws = 0;
    std::optional<UploadIdentities> identities;
    QString sotaToolTip;
    int toolTipRefreshes = 0;
};

class StationLocationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The store has to be empty before the settings object is made, so that it finds no old
        // values whenever it reads them.
        clearStore();
        m_settings = std::make_unique<StationSettings>();
        m_location = std::make_unique<StationLocation>(*m_settings, m_host);
    }
    void TearDown() override { clearStore(); }

    // Empties the whole user-scope store of this application, not just the keys used here. sync
    // writes the change out at once instead of leaving it to a later moment.
    static void clearStore()
    {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("quenbrysoftware"),
                           QStringLiteral("Vellumar"));
        settings.clear();
        settings.sync();
    }
    // Reads past the settings object, straight from the store. The default text makes a key that
    // was never written differ from one holding an empty value.
    static QString stored(const QString &key) { return Preferences().stringValue(key, QStringLiteral("<none>")); }

    FakeLocationHost m_host;
    std::unique_ptr<StationSettings> m_settings;
    std::unique_ptr<StationLocation> m_location;
};

// The call is checked before anything is changed. The old call stays, the profile's grid is not
// taken over, nothing is saved and no upload identities are handed out.
TEST_F(StationLocationTest, AProfileWithoutACallIsRefused)
{
    m_settings->callSign.set(QStringLiteral("W1AW"));
    user_location profile;
    profile.grid = QStringLiteral("FN20");
    EXPECT_FALSE(m_location->changeLocation(profile));
    ASSERT_EQ(m_host.notifications.size(), 1);
    EXPECT_EQ(m_host.notifications.first(),
              std::make_pair(QStringLiteral("Change Location"), QStringLiteral("Missing call sign")));
    EXPECT_EQ(m_settings->callSign.value(), QStringLiteral("W1AW"));
    EXPECT_EQ(m_settings->gridSquare.value(), QString());
    EXPECT_EQ(m_host.saves, 0);
    EXPECT_FALSE(m_host.identities.has_value());
}

// The grid wins over the profile's own 10.0, 20.0. FN20 starts at longitude -180 + 5 * 20 + 2 * 2
// = -76 and is 2 degrees wide, so its centre is -75; its latitude starts at -90 + 13 * 10 + 0 = 40
// and is 1 degree high, so the centre is 40.5. Both are stored with four decimals.
TEST_F(StationLocationTest, AProfileTakesItsPositionFromTheGridAndTheCallForAnEmptyEqslUser)
{
    m_settings->sota.set(QStringLiteral("W1/HA-001"));
    user_location profile;
    profile.call_sign = QStringLiteral("K1ABC");
    profile.grid = QStringLiteral("FN20");
    profile.latitude = 10.0;
    profile.longitude = 20.0;
    profile.city = QStringLiteral("Philadelphia");
    profile.location_name = QStringLiteral("Home");
    profile.qrz_upload_key = QStringLiteral("KEY");
    ASSERT_TRUE(m_location->changeLocation(profile));
    EXPECT_EQ(m_settings->callSign.value(), QStringLiteral("K1ABC"));
    EXPECT_EQ(stored(QStringLiteral("appcontroller_station_latitude")), QStringLiteral("40.5000"));
    EXPECT_EQ(stored(QStringLiteral("appcontroller_station_longitude")), QStringLiteral("-75.0000"));
    EXPECT_EQ(stored(QStringLiteral("appcontroller_station_gridsquare")), QStringLiteral("FN20"));
    EXPECT_EQ(m_host.fields, std::make_pair(QStringLiteral("40.5000"), QStringLiteral("-75.0000")));
    EXPECT_EQ(m_host.position, std::make_pair(40.5, -75.0));
    EXPECT_FALSE(m_host.spot.has_value()) << "a grid edit does not move the station spot";
    EXPECT_EQ(m_settings->city.value(), QStringLiteral("Philadelphia"));
    EXPECT_EQ(m_settings->sota.value(), QStringLiteral("W1/HA-001")) << "references stay";
    ASSERT_TRUE(m_host.identities.has_value());
    // The profile leaves this name empty, so the call sign takes its place.
    EXPECT_EQ(m_host.identities->eqsl_username, QStringLiteral("K1ABC"));
    EXPECT_EQ(m_host.identities->location_name, QStringLiteral("Home"));
    EXPECT_EQ(m_host.identities->qrz_upload_key, QStringLiteral("KEY"));
    EXPECT_EQ(m_host.saves, 1);
    EXPECT_EQ(m_host.ownCall, QStringLiteral("K1ABC"));
}

// With both coordinates at 0.0 the profile counts as having no position. As soon as one differs
// from 0.0, both are used, so longitude 10.0 brings latitude 0.0 with it and replaces the old
// 51.5.
TEST_F(StationLocationTest, AProfileWithoutAGridUsesItsPositionWhenEitherCoordinateIsSet)
{
    m_settings->latitude.set(QStringLiteral("51.5"));
    user_location profile;
    profile.call_sign = QStringLiteral("G0ABC");
    ASSERT_TRUE(m_location->changeLocation(profile));
    EXPECT_EQ(m_settings->latitude.value(), QStringLiteral("51.5")) << "both 0.0: the old position stays";
    profile.longitude = 10.0;
    ASSERT_TRUE(m_location->changeLocation(profile));
    EXPECT_DOUBLE_EQ(m_settings->latitudeDegrees(), 0.0);
    EXPECT_DOUBLE_EQ(m_settings->longitudeDegrees(), 10.0);
    EXPECT_EQ(m_host.spot, std::make_pair(0.0, 10.0));
    // The grid is derived from the position: longitude 10 + 180 = 190 gives J (9 * 20) and 5 (5 *
    // 2), latitude 90 gives J and 0, and nothing remains for the last pair, hence aa.
    EXPECT_EQ(m_settings->gridSquare.value(), QStringLiteral("JJ50aa"));
}

// Bearings, distances and the compass start from the station: with only its
// grid square given, from that square's centre rather than 0°, 0°.
TEST_F(StationLocationTest, TheStationIsAtItsGridSquaresCentreWhenNoPositionIsGiven)
{
    const struct
    {
        const char *grid, *latitude, *longitude;
        double expectedLatitude, expectedLongitude;
    } cases[] = {
        {"FN31pr", "", "", 41.729167, -72.708333},
        {"JO31", "", "", 51.5, 7.0},
        {"JO31", "50.0", "", 50.0, 0.0},   // a position given is the position
        {"JO31", "50.0", "8.25", 50.0, 8.25},
        {"", "", "", 0.0, 0.0},
        {"not a grid", "", "", 0.0, 0.0},
    };
    // The same settings object serves all cases, so all three values are set each time, the empty
    // ones included. Otherwise a position from one case would override the grid of the next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.grid);
        m_settings->gridSquare.set(QString::fromLatin1(c.grid));
        m_settings->latitude.set(QString::fromLatin1(c.latitude));
        m_settings->longitude.set(QString::fromLatin1(c.longitude));
        EXPECT_NEAR(m_settings->latitudeDegrees(), c.expectedLatitude, 1e-5);
        EXPECT_NEAR(m_settings->longitudeDegrees(), c.expectedLongitude, 1e-5);
        // The snapshot must apply the same fallback to the grid as the direct getters.
        EXPECT_NEAR(m_settings->snapshot().latitude, c.expectedLatitude, 1e-5);
    }
}

// Each coordinate is limited on its own, with one beep for each that was out of range; -91 and 181
// therefore beep twice. Values within range keep their text as typed, so 40.5 does not become
// 40.5000.
TEST_F(StationLocationTest, PositionsBeyondTheGlobeBeepAndShowTheBound)
{
    const struct
    {
        QString latitude, longitude, shownLatitude, shownLongitude;
        int beeps;
    } cases[] = {
        {QStringLiteral("95"), QStringLiteral("10"), QStringLiteral("90"), QStringLiteral("10"), 1},
        {QStringLiteral("10"), QStringLiteral("-200"), QStringLiteral("10"), QStringLiteral("-180"), 1},
        {QStringLiteral("-91"), QStringLiteral("181"), QStringLiteral("-90"), QStringLiteral("180"), 2},
        {QStringLiteral("40.5"), QStringLiteral("-75"), QStringLiteral("40.5"), QStringLiteral("-75"), 0},
    };
    for (const auto &c : cases) {
        m_host.beeps = 0;
        m_location->latLonChanged(c.latitude, c.longitude);
        EXPECT_EQ(m_host.beeps, c.beeps) << c.latitude.toStdString();
        EXPECT_EQ(m_host.fields, std::make_pair(c.shownLatitude, c.shownLongitude));
        EXPECT_EQ(m_settings->latitude.value(), c.shownLatitude);
        EXPECT_EQ(m_settings->longitude.value(), c.shownLongitude);
    }
    // These checks see the state after the last case. From 40.5, -75 the square is FN20, and the
    // remaining 0.5 degrees of latitude and 1 degree of longitude are each 12 subsquares, which is
    // the letter m. The redraw count was not reset, so it shows one redraw for each of the four
    // cases.
    EXPECT_EQ(m_settings->gridSquare.value(), QStringLiteral("FN20mm"));
    EXPECT_EQ(m_host.spot, std::make_pair(40.5, -75.0));
    EXPECT_EQ(m_host.redraws, 4);
}

TEST_F(StationLocationTest, GridEdits)
{
    m_settings->latitude.set(QStringLiteral("51.5"));
    // The list is stored as typed, in lower case, while the position comes from its first square:
    // 40.5 belongs to FN20, and the centre of FN21 would be 41.5.
    m_location->gridChanged(QStringLiteral("fn20,fn21"));
    EXPECT_EQ(m_settings->gridSquare.value(), QStringLiteral("fn20,fn21"));
    EXPECT_EQ(m_settings->latitude.value(), QStringLiteral("40.5000"));
    EXPECT_EQ(m_settings->longitude.value(), QStringLiteral("-75.0000"));
    EXPECT_EQ(m_host.beeps, 0);

    // ZZ99 has the form of a grid, but its letters lie beyond R, the last one in use. All three
    // texts are still stored as the grid; fields and host position go to zero, while the stored
    // position keeps the value from the readable grid.
    for (const QString &unreadable : {QString(), QStringLiteral("ZZ99"), QStringLiteral("1")}) {
        m_host.beeps = 0;
        m_location->gridChanged(unreadable);
        EXPECT_EQ(m_host.beeps, 1) << unreadable.toStdString();
        EXPECT_EQ(m_host.fields, std::make_pair(QStringLiteral("0.0"), QStringLiteral("0.0")));
        EXPECT_EQ(m_host.position, std::make_pair(0.0, 0.0));
        EXPECT_EQ(m_settings->gridSquare.value(), unreadable);
        EXPECT_EQ(stored(QStringLiteral("appcontroller_station_latitude")), QStringLiteral("40.5000"))
            << "an unreadable grid does not store the position";
    }
}

TEST_F(StationLocationTest, TheCallIsCleanedAndTheReferencesKeptAsTheirKinds)
{
    // The blanks and lower case are put into the settings directly, so stationPrefsChanged has to
    // clean a value that is already there and write it back.
    m_settings->callSign.set(QStringLiteral(" k1abc "));
    m_location->stationPrefsChanged();
    EXPECT_EQ(m_settings->callSign.value(), QStringLiteral("K1ABC"));
    EXPECT_EQ(m_host.ownCall, QStringLiteral("K1ABC"));
    EXPECT_EQ(m_host.dxccUpdates, 1);
    EXPECT_EQ(m_host.unitChanges, 1);

    m_location->potaChanged(QStringLiteral("k-0001"));
    EXPECT_EQ(stored(QStringLiteral("appcontroller_station_pota")), QStringLiteral("K-0001"));
    m_location->wwffChanged(QStringLiteral("kff-0001"));
    EXPECT_EQ(stored(QStringLiteral("appcontroller_station_wwff")), QStringLiteral("KFF-0001"));
    EXPECT_EQ(m_host.toolTipRefreshes, 2);

    // Unlike the two references above, a summit is stored as typed, without a change to upper
    // case. The lower-case entry therefore finds no name in the fake host, and an empty one gets
    // the general text instead of the unknown one.
    const std::pair<QString, QString> summits[] = {
        {QStringLiteral("w1/ha-001"), QStringLiteral("Unknown SOTA")},
        {QStringLiteral("W1/HA-001"), QStringLiteral("Mount Washington")},
        {QString(), QStringLiteral("My SOTA")},
    };
    for (const auto &[typed, tip] : summits) {
        m_location->sotaChanged(typed);
        EXPECT_EQ(stored(QStringLiteral("appcontroller_station_sota")), typed);
        EXPECT_EQ(m_host.sotaToolTip, tip);
    }
}

} // namespace
