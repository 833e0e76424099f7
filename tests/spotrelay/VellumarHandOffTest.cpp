// How spots and cluster lines reach the main program, and how they echo.

#include "spotrelay/VellumarHandOff.h"
#include "spotrelay/VellumarLink.h"
#include "tests/support/LogCapture.h"

#include "tests/spotrelay/SignalRecorder.h"
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Stands in for the link to the main program and keeps what would have been sent, so the hand-off
// can be tested alone. A web spot becomes an echo and a notification with named fields. A cluster
// line first asks the link whether the program runs and in which version, then goes out either as
// a notification or through the script. The tests change the link's public fields between calls to
// steer that choice.
class FakeLink : public VellumarLink
{
public:
    bool running = true;
    QString version = QStringLiteral("6.5");
    QString scriptError;
    QList<std::pair<QString, QVariantMap>> posted;
    QStringList scripted;

    // The version is filled in even while running is false, and a caller that does not want it may
    // pass null.
    bool appIsRunning(QString *versionText) override
    {
        if (versionText)
            *versionText = version;
        return running;
    }
    void postNotification(const QString &name, const QVariantMap &userInfo) override
    {
        posted.append({name, userInfo});
    }
    // The returned text is the script's error; an empty one stands for success.
    QString processSpot(const QString &line) override
    {
        scripted.append(line);
        return scriptError;
    }
};

// Fills in the spot's own position but leaves the spotter's unset, so that a test can check that
// de_latitude is left out.
WebSpot potaSpot()
{
    WebSpot spot;
    spot.call = QStringLiteral("K1ABC");
    spot.spotter = QStringLiteral("W3LPL-#12345");
    spot.source = QStringLiteral("POTA");
    spot.timestamp = QDateTime(QDate(2024, 3, 1), QTime(18, 4, 30), QTimeZone::utc());
    spot.megahertz = 14.0745;
    spot.mode = QStringLiteral("FT8");
    spot.grid = QStringLiteral("FN42aa");
    spot.latitude = 42.5;
    spot.longitude = -71.25;
    spot.potaRef = QStringLiteral("K-0001");
    spot.comment = QStringLiteral("tnx");
    spot.service = QStringLiteral("pota");
    return spot;
}

// Holds the characters that the script path replaces: two double quotes, an apostrophe and a
// backslash.
const QString escapedSpotLine = QStringLiteral("DX de W3LPL:     14025.0  K1ABC        \"up 2\" it's \\ here          1200Z");

} // namespace

TEST(VellumarHandOff, EchoesAWebSpotInColumnsAndPostsItsFields)
{
    FakeLink link;
    VellumarHandOff handOff(link);
    SignalRecorder echoes(&handOff, &VellumarHandOff::echo);
    handOff.sendSpot(potaSpot());

    ASSERT_EQ(echoes.size(), 1);
    // The spotter is cut to 9 in the echo, whole in dxde_call.
    EXPECT_EQ(echoes.at(0).at(0).toString(),
              QStringLiteral("pota DX de W3LPL-#12  14074.5  K1ABC        tnx                            1804Z K-0001"));
    ASSERT_EQ(link.posted.size(), 1);
    EXPECT_EQ(link.posted.at(0).first, QStringLiteral("spotrelay_spot"));
    const QVariantMap fields = link.posted.at(0).second;
    EXPECT_EQ(fields.value(QStringLiteral("dxde_call")).toString(), QStringLiteral("W3LPL-#12345"));
    // Unlike the echo, the field keeps the date and the seconds.
    EXPECT_EQ(fields.value(QStringLiteral("timestamp")).toString(), QStringLiteral("2024-03-01 18:04:30"));
    EXPECT_EQ(fields.value(QStringLiteral("megahertz")).metaType().id(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(fields.value(QStringLiteral("longitude")).toDouble(), -71.25);
    EXPECT_EQ(fields.value(QStringLiteral("pota_ref")).toString(), QStringLiteral("K-0001"));
    EXPECT_FALSE(fields.contains(QStringLiteral("de_latitude")));
}

TEST(VellumarHandOff, LeavesOutWhatASpotDoesNotHave)
{
    FakeLink link;
    VellumarHandOff handOff(link);
    SignalRecorder echoes(&handOff, &VellumarHandOff::echo);
    WebSpot spot;
    spot.call = QStringLiteral("DL1ABC");
    spot.megahertz = 7.0386;
    spot.comment = QStringLiteral("WSPRnet");
    spot.source = QStringLiteral("WSPRnet");
    spot.service = QStringLiteral("wspr");
    handOff.sendSpot(spot);

    // Without a time, (null) stands in its column, and nothing follows it for the missing
    // reference. The empty spotter still takes up its width, which keeps the later columns in
    // line.
    EXPECT_EQ(echoes.at(0).at(0).toString(),
              QStringLiteral("wspr DX de             7038.6  DL1ABC       WSPRnet                        (null)"));
    const QVariantMap fields = link.posted.at(0).second;
    // A missing value means a missing key, not a key with an empty value, so receivers can test
    // for its presence.
    for (const char *absent : {"timestamp", "pota_ref", "mode", "grid", "latitude", "longitude"})
        EXPECT_FALSE(fields.contains(QLatin1String(absent))) << absent;
    // The spotter goes even when empty.
    EXPECT_TRUE(fields.contains(QStringLiteral("dxde_call")));
}

TEST(VellumarHandOff, ReadsVersionsAsDecimalNumbers)
{
    // The text is read as one decimal, not part by part: 6.10 is 6.1 and so counts as older than
    // 6.5. Reading stops at a second point, which makes 0.1.0 equal to 0.1.
    EXPECT_DOUBLE_EQ(VellumarHandOff::versionNumber(QStringLiteral("6.10")), 6.1);
    EXPECT_DOUBLE_EQ(VellumarHandOff::versionNumber(QStringLiteral("6.5")), 6.5);
    EXPECT_DOUBLE_EQ(VellumarHandOff::versionNumber(QStringLiteral("0.1.0")), 0.1);
    EXPECT_DOUBLE_EQ(VellumarHandOff::versionNumber(QString()), 0.0);
    // Every version of this system receives the notifications.
    EXPECT_LE(VellumarHandOff::firstVersionWithNotifications(),
              VellumarHandOff::versionNumber(QStringLiteral(VELLUMAR_VERSION)));
}

TEST(VellumarHandOff, ChoosesSignalOrScriptByTheMainProgramsVersion)
{
    FakeLink link;
    VellumarHandOff handOff(link);
    SignalRecorder running(&handOff, &VellumarHandOff::vellumarRunning);

    handOff.sendSpotLineToVellumar(escapedSpotLine, QStringLiteral("dxc.example.net"));
    ASSERT_EQ(link.posted.size(), 1);
    EXPECT_EQ(link.posted.at(0).first, QStringLiteral("spotrelay_line"));
    // A notification carries the line unchanged, quotes and backslash included.
    EXPECT_EQ(link.posted.at(0).second.value(QStringLiteral("line")).toString(), escapedSpotLine);
    EXPECT_EQ(link.posted.at(0).second.value(QStringLiteral("source")).toString(), QStringLiteral("dxc.example.net"));

    // Older than the first version with the receivers, or no answer at all.
    for (const char *older : {"0.0.9", ""}) {
        // Both read as 0.0, the first because 0.0.9 ends at its second point, the second because
        // it is empty.
        link.version = QLatin1String(older);
        link.scripted.clear();
        handOff.sendSpotLineToVellumar(escapedSpotLine, QStringLiteral("dxc.example.net"));
        ASSERT_EQ(link.scripted.size(), 1) << older;
        // Each of the four characters becomes one dot, so the line keeps its length and its
        // columns.
        EXPECT_EQ(link.scripted.at(0),
                  QStringLiteral("DX de W3LPL:     14025.0  K1ABC        .up 2. it.s . here          1200Z"));
    }
    EXPECT_EQ(link.posted.size(), 1);
    // One report per line sent: the first by notification, the two others by script.
    EXPECT_EQ(running.size(), 3);
    EXPECT_TRUE(running.last().at(0).toBool());

    // An empty line is dropped before the link is asked, so no further report comes out.
    handOff.sendSpotLineToVellumar(QString(), QStringLiteral("dxc.example.net"));
    EXPECT_EQ(running.size(), 3);
}

TEST(VellumarHandOff, ShowsAScriptErrorAndDropsALineWhileTheMainProgramIsAway)
{
    FakeLink link;
    // Version 0 forces the script path, the one that can return an error.
    link.version = QStringLiteral("0");
    link.scriptError = QStringLiteral("Vellumar got an error");
    VellumarHandOff handOff(link);
    SignalRecorder echoes(&handOff, &VellumarHandOff::echo);
    SignalRecorder running(&handOff, &VellumarHandOff::vellumarRunning);
    LogCapture log;

    handOff.sendSpotLineToVellumar(escapedSpotLine, QStringLiteral("node"));
    ASSERT_EQ(echoes.size(), 1);
    EXPECT_EQ(echoes.at(0).at(0).toString(), QStringLiteral("AppleScript Error:Vellumar got an error"));
    EXPECT_TRUE(log.contains(QStringLiteral("AppleScript Error:Vellumar got an error")));

    link.running = false;
    link.scripted.clear();
    handOff.sendSpotLineToVellumar(escapedSpotLine, QStringLiteral("node"));
    EXPECT_TRUE(link.scripted.isEmpty());
    EXPECT_TRUE(link.posted.isEmpty());
    // The state is reported even though the line itself is dropped, so a display can follow it.
    EXPECT_FALSE(running.last().at(0).toBool());
    EXPECT_TRUE(log.contains(QStringLiteral("Vellumar is not running")));
}
