/*
 * Drives SdrSpotsController and the PanadapterSpotFormat functions against a fake host and
 * compares what they send with literal expected text. One recorder stands behind both the TCI link
 * and the SmartSDR radio, so its list holds the lines of both in sending order, while
 * notifications collect in the host. A test sets the host's fields, calls the controller, then
 * reads what was recorded. Reloads and spot-by-spot deletes finish later, so tests wait for the
 * expected count before comparing; single sends and clears are checked straight after the call.
 * Ages are exact because clock and spot timestamps start from the same fixed time.
 */
#include "platform/Clock.h"
#include "platform/DispatchQueue.h"
#include "records/DXSpotObject.h"
#include "sdr/radio/PanadapterSpotFormat.h"
#include "sdr/radio/SdrSpotFeedPeers.h"
#include "sdr/radio/SdrSpotsController.h"
#include "sdr/radio/SdrSpotsHost.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <mutex>

namespace {

const QDateTime sdrFeedNow(QDate(2026, 12, 15), QTime(9, 0), QTimeZone::utc());

// Age is given in seconds before the fixed time: 59 becomes -59000 milliseconds, a timestamp of
// 08:59:01 UTC. The cast comes after the multiplication, so fractions of a second survive down to
// the millisecond.
std::shared_ptr<DXSpotObject> sdrFeedSpot(const QString &call, double megahertz, double secondsOld = 0,
                                          qint16 origin = DXSpotObject::OriginTelnet)
{
    auto spot = std::make_shared<DXSpotObject>();
    spot->loadSpotWithCall(call);
    spot->megahertz = megahertz;
    spot->mode = QStringLiteral("CW");
    spot->dxde = QStringLiteral("W3LPL");
    spot->origin = origin;
    spot->timestamp = sdrFeedNow.addMSecs(qint64(-secondsOld * 1000));
    return spot;
}

// Plays both peers at once. Lines may be appended from the controller's queues while the test
// thread polls, so record() and lines() share a mutex.
struct SdrFeedRecorder : TciSpotLink, SpotCommandRadio
{
    mutable std::mutex mutex;
    QStringList sent;
    // The lowest firmware the Flex check accepts, so a test has to change it to see a refusal.
    double firmware = 2.3;
    // Chooses how a TCI reset goes out: one clear command when true, one delete per spot when
    // false.
    bool canClear = true;

    void record(const QString &line)
    {
        std::lock_guard lock(mutex);
        sent.append(line);
    }
    // Returns a copy made under the lock, so the caller can compare it without holding up a
    // sender.
    QStringList lines() const
    {
        std::lock_guard lock(mutex);
        return sent;
    }
    bool webSocketConnected() const override { return true; }
    bool sunCanClear() const override { return canClear; }
    // Joins the parts as they would stand on the wire, so a stray separator inside an argument
    // shows up in the compared line. Without arguments the colon meets the semicolon, as in
    // "spot_clear:;".
    void sendWebSocketMessage(const QString &command, const QStringList &args) override
    {
        record(command + QLatin1Char(':') + args.join(QLatin1Char(',')) + QLatin1Char(';'));
    }
    void spotCommand(const QString &command) override { record(QStringLiteral("spot ") + command); }
    double fversion() const override { return firmware; }
};

struct SdrFeedHost : SdrSpotsHost
{
    SpotsArray shown;
    bool skimmers = false;
    bool radioPresent = true;
    // Just one port type counts as open at a time. Tests of the Flex check set 2, and that closes
    // the SunSDR feed.
    int openPortType = 3;
    QList<BandPlan> plan;
    SdrFeedRecorder peer;
    mutable std::mutex mutex;
    QList<QPair<QString, QVariantMap>> notifications;

    bool shuttingDown() const override { return false; }
    std::optional<SpotsArray> getQualifiedSpotsArraySnapShot() override { return shown; }
    qsizetype getFullSpotsArrayCount() const override { return shown.size(); }
    bool showSkimmers() const override { return skimmers; }
    double ageHours() const override { return 0.5; }
    bool rigDebug() const override { return false; }
    bool rigPortOpen(int portType) const override { return portType == openPortType; }
    std::shared_ptr<SpotCommandRadio> openRadio() const override
    {
        // The recorder is the host's own: shared without an owner.
        if (!radioPresent)
            return nullptr;
        // Aliasing an empty shared_ptr gives a non-null pointer with a use count of zero, so
        // letting go of it does not delete the member. It is valid only while this host lives. The
        // cast is needed because the method is const but the peer has to record.
        return std::shared_ptr<SpotCommandRadio>(std::shared_ptr<void>(), const_cast<SdrFeedRecorder *>(&peer));
    }
    TciSpotLink *tciLink() const override { return const_cast<SdrFeedRecorder *>(&peer); }
    bool quenbrySdrSpots() const override { return true; }
    bool quenbrySDRRunning() const override { return true; }
    QList<BandPlan> bandPlanArray() const override { return plan; }
    // The same six edges for any band name. The zeros at the end check that an absent segment is
    // still reported as 0.0.
    SubBands subBands(const QString &) const override { return {14.0, 14.07, 14.07, 14.1, 0, 0}; }
    void postNotification(const QString &name, const QVariantMap &userInfo) override
    {
        std::lock_guard lock(mutex);
        notifications.append({name, userInfo});
    }
    qsizetype notificationCount() const
    {
        std::lock_guard lock(mutex);
        return notifications.size();
    }
};

class SdrSpotsControllerTest : public ::testing::Test
{
protected:
    ManualClock clock{sdrFeedNow};
    SdrFeedHost host;
    // Declared after the host, so it is destroyed first and does not outlive the object it was
    // built on. Serial queues keep jobs in the order they were queued, which the comparisons by
    // position rely on.
    SdrSpotsController feeds{host,
                             {DispatchQueue::createSerial(QStringLiteral("sdr_feed_test_qbsdr")),
                              DispatchQueue::createSerial(QStringLiteral("sdr_feed_test_sunsdr")),
                              DispatchQueue::createSerial(QStringLiteral("sdr_feed_test_low")), nullptr}};
};

// Compares the whole command, so a changed field order or number format fails as well as a wrong
// value.
TEST_F(SdrSpotsControllerTest, SmartSdrCommandCarriesAgeClassQsxAndSpacedComment)
{
    auto spot = sdrFeedSpot(QStringLiteral("K1ABC"), 14.195, 59);
    spot->qsx_megahertz = 14.205;
    spot->comments = QStringLiteral("up 10");
    feeds.smartSDRNewSpot(spot);
    // The host's 0.5 hours become 1800 seconds of lifetime, and an age of 59 seconds gives magenta
    // and priority 1. The QSX frequency goes out as tx_freq. The space in "up 10" is sent as 0x7F,
    // because a plain space would end the field.
    const QString expected = QStringLiteral("spot add callsign=K1ABC rx_freq=14.195000 tx_freq=14.205000 mode=CW "
                                            "color=magenta source=vlmr spotter_callsign=W3LPL timestamp=%1 "
                                            "lifetime_seconds=1800 priority=1 trigger_action=tune comment=up")
                                 .arg(spot->timestamp.toSecsSinceEpoch())
                             + QChar(0x7F) + QStringLiteral("10");
    ASSERT_EQ(host.peer.lines(), QStringList{expected});

    // At 1800 seconds the spot is exactly as old as its lifetime and gets gray and priority 4. It
    // has no QSX frequency, so tx_freq repeats the spot's own.
    const QString old = PanadapterSpotFormat::smartSdrAddCommand(*sdrFeedSpot(QStringLiteral("K1ABC"), 7.0, 1800),
                                                                 sdrFeedNow, 0.5);
    EXPECT_TRUE(old.contains(QStringLiteral(" tx_freq=7.000000 ")));
    EXPECT_TRUE(old.contains(QStringLiteral(" color=gray ")));
    EXPECT_TRUE(old.contains(QStringLiteral(" priority=4 ")));
}

// Both protocols mark the end of fields and commands with plain characters, so the same characters
// inside a spot's text have to be removed or replaced before sending.
TEST_F(SdrSpotsControllerTest, SpotTextsCannotEndOrAddACommand)
{
    auto spot = sdrFeedSpot(QStringLiteral("K1A"), 14.0);
    spot->combinedCallsign = QStringLiteral("K1A\nclear");
    // The "%1" would be swallowed if the text were treated as a format string with placeholders,
    // and the 500 letters have to be cut for the command to stay under 400 characters.
    spot->comments = QStringLiteral("x=1 %1;spot_clear:\r\n") + QString(500, QLatin1Char('a'));
    const QString smart = PanadapterSpotFormat::smartSdrAddCommand(*spot, sdrFeedNow, 1);
    EXPECT_FALSE(smart.contains(QLatin1Char('\n')));
    // The word "add" and twelve key=value pairs need exactly twelve spaces; one more would mean
    // that a space from the comment got through.
    EXPECT_EQ(smart.count(QLatin1Char(' ')), 12); // thirteen fields
    // The line break is dropped, not turned into a space, so the two parts of the call close up.
    EXPECT_TRUE(smart.contains(QStringLiteral("callsign=K1Aclear ")));
    EXPECT_LT(smart.size(), 400);

    // TCI replaces instead of dropping: the semicolon becomes "*" and the colon "^". Spaces stay,
    // since they do not separate anything there.
    const QStringList tci = PanadapterSpotFormat::tciSpotArguments(*spot, sdrFeedNow);
    ASSERT_EQ(tci.size(), 5);
    EXPECT_FALSE(tci.join(QString()).contains(QRegularExpression(QStringLiteral("[,:;\\r\\n]"))));
    EXPECT_TRUE(tci.at(4).startsWith(QStringLiteral("x=1 %1*spot_clear^")));
}

TEST_F(SdrSpotsControllerTest, TciSpotCarriesRoundedHertzColourAndCommentWord)
{
    // With no comment text the word "comments" fills the last argument. The second frequency,
    // 2400100000 Hz, is beyond a signed 32-bit integer, so the conversion needs a wider type.
    feeds.sunSDRNewSpot(sdrFeedSpot(QStringLiteral("K1ABC"), 14.025));
    feeds.sunSDRNewSpot(sdrFeedSpot(QStringLiteral("DL1ABC"), 2400.1, 400));
    EXPECT_EQ(host.peer.lines(), (QStringList{QStringLiteral("spot:K1ABC,CW,14025000,16711935,comments;"),
                                              QStringLiteral("spot:DL1ABC,CW,2400100000,16776960,comments;")}));
    // This is 7029999.9999 Hz: cutting off the fraction would give 7029999, one hertz low.
    EXPECT_EQ(PanadapterSpotFormat::tciHertz(7.0299999999), 7030000);
}

// Three conditions have to hold together: the port type is open, a radio is there, and its
// firmware is at least 2.3.
TEST_F(SdrSpotsControllerTest, FlexNeedsFirmwareTwoThreeAndAConnectedRadio)
{
    host.openPortType = 2;
    EXPECT_TRUE(feeds.flexOpenForSpots());
    // Compared as a number, 2.29 lies just below 2.3 and is refused.
    host.peer.firmware = 2.29;
    EXPECT_FALSE(feeds.flexOpenForSpots());
    host.peer.firmware = 3.1;
    EXPECT_TRUE(feeds.flexOpenForSpots());
    // Port and firmware would still pass, so this refusal comes from the null radio alone.
    host.radioPresent = false;
    EXPECT_FALSE(feeds.flexOpenForSpots());
    LogCapture capture;
    // Both calls have to cope with a null radio by logging a line and sending nothing.
    feeds.smartSDRNewSpot(sdrFeedSpot(QStringLiteral("K1ABC"), 14.0));
    feeds.resetSmartSDRSpots();
    EXPECT_TRUE(host.peer.lines().isEmpty());
    EXPECT_TRUE(capture.contains(QStringLiteral("smartSDRNewSpot:no radio")));
    EXPECT_TRUE(capture.contains(QStringLiteral("resetSmartSDRSpots:no radio")));
}

// Of seven spots three remain: K1ABC on 14.025, K1ABC on 14.030 and LOOKUP. The one on 14.02505 is
// only 50 Hz from the first and counts as a repeat, the skimmer spot is off by setting, and the
// schedule and logged-contact origins are left out.
TEST_F(SdrSpotsControllerTest, ReloadSendsPanadapterSpotsOnceInTableOrder)
{
    auto skimmer = sdrFeedSpot(QStringLiteral("SK1M"), 7.01);
    skimmer->dxde_skimmer = true;
    host.shown = {sdrFeedSpot(QStringLiteral("K1ABC"), 14.025), sdrFeedSpot(QStringLiteral("K1ABC"), 14.02505),
                  sdrFeedSpot(QStringLiteral("K1ABC"), 14.030), skimmer,
                  sdrFeedSpot(QStringLiteral("SCHED"), 7.0, 0, DXSpotObject::OriginSchedule),
                  sdrFeedSpot(QStringLiteral("LOGGED"), 7.0, 0, DXSpotObject::OriginLoggedContact),
                  sdrFeedSpot(QStringLiteral("LOOKUP"), 7.0, 0, DXSpotObject::OriginLookup)};
    EXPECT_EQ(feeds.spotsForPanadapter().size(), 3);
    host.skimmers = true;
    feeds.reloadSunSDRSpots();
    // With skimmers on there are four. The first line is already a spot, so this reload does not
    // send a clear ahead of them.
    ASSERT_TRUE(TestWait::until([&] { return host.peer.lines().size() == 4; }));
    const QStringList lines = host.peer.lines();
    // Of two near-equal spots the earlier in the table wins: 14025000, not 14025050.
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("spot:K1ABC,CW,14025000,")));
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("spot:K1ABC,CW,14030000,")));
    EXPECT_TRUE(lines.at(2).startsWith(QStringLiteral("spot:SK1M,")));
    EXPECT_TRUE(lines.at(3).startsWith(QStringLiteral("spot:LOOKUP,")));
}

TEST_F(SdrSpotsControllerTest, TciResetClearsAtOnceOrDeletesSpotBySpot)
{
    host.shown = {sdrFeedSpot(QStringLiteral("K1ABC"), 14.025), sdrFeedSpot(QStringLiteral("DL1ABC"), 7.0)};
    feeds.resetSunSDRSpots();
    EXPECT_EQ(host.peer.lines(), QStringList{QStringLiteral("spot_clear:;")});

    // Without this the clear line from above would count as one of the two awaited lines, and the
    // wait would end after a single delete.
    host.peer.sent.clear();
    host.peer.canClear = false;
    feeds.resetSunSDRSpots();
    ASSERT_TRUE(TestWait::until([&] { return host.peer.lines().size() == 2; }));
    EXPECT_EQ(host.peer.lines(),
              (QStringList{QStringLiteral("spot_delete:K1ABC;"), QStringLiteral("spot_delete:DL1ABC;")}));

    host.peer.sent.clear();
    // Arguments passed in directly are cleaned too: the inner semicolon arrives as "*", so this
    // stays one command.
    feeds.sendWebSocketMessage(QStringLiteral("spot_delete"), {QStringLiteral("K1A;spot_clear")});
    EXPECT_EQ(host.peer.lines(), QStringList{QStringLiteral("spot_delete:K1A*spot_clear;")});
}

TEST_F(SdrSpotsControllerTest, NewSpotNotificationCarriesItsTenKeys)
{
    auto spot = sdrFeedSpot(QStringLiteral("K1ABC"), 1296.1);
    spot->band = QStringLiteral("23cm");
    // Twenty bits are set, yet workedThisBand is expected to be false for a 23cm spot.
    spot->bandWorkedMap = 0xFFFFF;
    spot->callStatus = 2;
    feeds.sendNewSpotNotification(spot);
    ASSERT_EQ(host.notifications.size(), 1);
    const auto &[name, info] = host.notifications.first();
    EXPECT_EQ(name, QStringLiteral("com.quenbrysoftware.new_dx_spot"));
    EXPECT_EQ(info.size(), 10);
    EXPECT_EQ(info.value(QStringLiteral("timestamp")).toString(), QStringLiteral("2026-12-15 09:00:00 +0000"));
    EXPECT_EQ(info.value(QStringLiteral("workedThisBand")), QVariant(false));
    EXPECT_EQ(info.value(QStringLiteral("callStatus")), QVariant(2));
    // The spot has no QSX frequency, so its own frequency is reported in that key.
    EXPECT_EQ(info.value(QStringLiteral("qsx_megahertz")), QVariant(1296.1));
    EXPECT_EQ(info.value(QStringLiteral("timeout_hours")), QVariant(0.5));
}

// Three cases: an empty plan posts nothing, a plan without a ham band posts an empty map, and a
// ham band adds its edges.
TEST_F(SdrSpotsControllerTest, BandPlanPostsHamBandEdgesOnlyWhenThereIsAPlan)
{
    feeds.bandPlanNotification();
    EXPECT_EQ(host.notificationCount(), 0);

    host.plan = {BandPlan{1.0, 2.0, 0, {}, QStringLiteral("BC"), QStringLiteral("BROADCAST")}};
    feeds.bandPlanNotification();
    ASSERT_EQ(host.notificationCount(), 1);
    EXPECT_EQ(host.notifications.last().first, QStringLiteral("com.quenbrysoftware.band_plan"));
    EXPECT_TRUE(host.notifications.last().second.isEmpty());

    // The keys start with the band's name. Eight entries match the two edges given here plus the
    // six values of subBands; the broadcast entry still in the plan adds none.
    host.plan.append(BandPlan{14.0, 14.35, 12, {}, QStringLiteral("20M"), QStringLiteral("HAM BAND")});
    feeds.bandPlanNotification();
    const QVariantMap info = host.notifications.last().second;
    EXPECT_EQ(info.size(), 8);
    EXPECT_EQ(info.value(QStringLiteral("20M Upper Bandedge")), QVariant(14.35));
    EXPECT_EQ(info.value(QStringLiteral("20M Upper CW")), QVariant(14.07));
    EXPECT_EQ(info.value(QStringLiteral("20M Lower FM")), QVariant(0.0));
}

TEST_F(SdrSpotsControllerTest, MakersApplicationReloadResetsThenSendsEachSpot)
{
    host.shown = {sdrFeedSpot(QStringLiteral("K1ABC"), 14.025), sdrFeedSpot(QStringLiteral("DL1ABC"), 7.0)};
    feeds.reloadqbsdrSpots();
    // One reset plus two spots makes three. The reset has to come first, or it would wipe spots
    // already sent.
    ASSERT_TRUE(TestWait::until([&] { return host.notificationCount() == 3; }));
    EXPECT_EQ(host.notifications.at(0).first, QStringLiteral("com.quenbrysoftware.reset_dx_spots"));
    EXPECT_EQ(host.notifications.at(2).second.value(QStringLiteral("combinedCallsign")), QStringLiteral("DL1ABC"));
}

TEST_F(SdrSpotsControllerTest, SwitchingFeedsOffClearsAtOnce)
{
    // With port type 2 open the SmartSDR clear goes out, while the SunSDR switch below finds its
    // port closed and sends nothing.
    host.openPortType = 2;
    feeds.feedSwitched(SdrSpotsController::Feed::SmartSdr, false);
    EXPECT_EQ(host.peer.lines(), QStringList{QStringLiteral("spot clear")});
    feeds.feedSwitched(SdrSpotsController::Feed::SunSdr, false); // not open
    // This feed works through notifications, so the recorder's count stays at one and the reset
    // appears in the host's list.
    feeds.feedSwitched(SdrSpotsController::Feed::QuenbrySdr, false);
    EXPECT_EQ(host.peer.lines().size(), 1);
    ASSERT_EQ(host.notificationCount(), 1); // the band plan is empty
    EXPECT_EQ(host.notifications.first().first, QStringLiteral("com.quenbrysoftware.reset_dx_spots"));
}

} // namespace
