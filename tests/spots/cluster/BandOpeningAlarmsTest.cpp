/*
 * Feeds hand-built spots one at a time to BandOpeningAlarms and checks the reports it keeps, the
 * status lines it shows and the alarm actions it starts. The fake host records lines and actions
 * as text, so the tests compare whole sentences, and it hands out a store whose lock can be made
 * to look taken. Time comes from a manual clock, from which the spots' timestamps are counted
 * back, so ageing can be checked to the second. The fixture sets a threshold of 100, out of reach
 * for these few spots; the tests that want an alarm set their own.
 */
#include "platform/Clock.h"
#include "records/DXSpotObject.h"
#include "spots/cluster/BandOpeningAlarms.h"
#include "spots/cluster/BandOpeningHost.h"
#include "spots/cluster/ClusterSettings.h"
#include "spots/intake/NullSpotStoreControl.h"

#include <QStringList>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

const QDateTime bandOpeningNow(QDate(2026, 12, 14), QTime(12, 0), QTimeZone::utc());

// The stored spots, and a lock the store's queue may be holding.
struct BandOpeningStore : NullSpotStoreControl
{
    SpotsArray spots;
    bool lockHeldElsewhere = false;
    std::optional<SpotsArray> tryGetQualifiedSpotsArraySnapShot() override
    {
        // An empty optional says the list could not be had, which is not the same answer as an
        // array with no spots in it.
        return lockHeldElsewhere ? std::nullopt : std::optional<SpotsArray>(spots);
    }
    bool withSpotsArrayLock(std::chrono::milliseconds, const std::function<void()> &work) override
    {
        // The timeout is ignored: a held lock is refused at once and the work does not run, so the
        // busy case costs the test no waiting.
        if (lockHeldElsewhere)
            return false;
        work();
        return true;
    }
};

struct BandOpeningFakeHost : BandOpeningHost
{
    // The fake only passes this number on. Which recorder it ends in shows the choice made: 2
    // gives a "speech:" entry, and 5, set further down, a "notify:" entry.
    int action = 2; // speech
    QStringList statusLines;
    QStringList actions;
    BandOpeningStore store;

    OwnEntity stationEntity() const override { return {291, QStringLiteral("United States")}; }
    QString getDXCCName(qint32 number) override
    {
        // Any number not listed, 0 included, gets the default name, which the last test expects to
        // find in its status line.
        switch (number) {
        case 291: return QStringLiteral("United States");
        case 230: return QStringLiteral("Germany");
        case 339: return QStringLiteral("Japan");
        default: return QStringLiteral("Unknown DXCC");
        }
    }
    void showClusterStatus(const QString &text) override { statusLines.append(text); }
    SpotAlarmHost::ActionSettings bandOpeningActionSettings() const override
    {
        SpotAlarmHost::ActionSettings settings;
        settings.action = action;
        settings.soundIndex = 4;
        settings.emailName = QStringLiteral("Op");
        settings.emailAddress = QStringLiteral("op@example.org");
        settings.smsNumber = QStringLiteral("+1555");
        return settings;
    }
    // Each recorder puts its kind in front, so one list shows both which action was taken and in
    // what order.
    void playSystemSound(int index) override { actions.append(QStringLiteral("sound:%1").arg(index)); }
    void queueSpeechString(const QString &text) override { actions.append(QStringLiteral("speech:") + text); }
    void sendEmailNow(bool, const QString &name, const QString &address, const QString &subject,
                      const QString &body) override
    {
        actions.append(QStringLiteral("mail:%1|%2|%3|%4").arg(name, address, subject, body));
    }
    void sendSMS(const QString &number, const QString &subject, const QString &body) override
    {
        actions.append(QStringLiteral("sms:%1|%2|%3").arg(number, subject, body));
    }
    void showNotification(const QString &title, const QString &text) override
    {
        actions.append(QStringLiteral("notify:%1|%2").arg(title, text));
    }
    SpotStoreControl &spotStore() override { return store; }
};

// The first number is the entity spotted and the second the entity of the spotter: (230, 291)
// reads "Germany Reported by United States".
std::shared_ptr<DXSpotObject> bandOpeningSpot(qint32 dxcc, qint32 reporter, const QString &band = QStringLiteral("20M"),
                                              bool skimmer = false, qint64 secondsAgo = 0)
{
    auto spot = std::make_shared<DXSpotObject>();
    spot->loadSpotWithCall(QStringLiteral("DL1ABC"));
    // The origin decides whether a stored spot can be marked: the threshold test changes it on one
    // spot and expects that spot to stay unmarked.
    spot->origin = DXSpotObject::OriginTelnet;
    spot->dxcc_id = dxcc;
    spot->reporting_dxcc_id = reporter;
    spot->band = band;
    spot->dxde_skimmer = skimmer;
    spot->timestamp = Clock::nowUtc().addSecs(-secondsAgo);
    return spot;
}

class BandOpeningAlarmsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With the first switch off, pairs without the station's own entity count too. With the
        // second off, a pair whose two entities are the same is left out.
        settings.bandOpeningThreshold.set(QStringLiteral("100"));
        settings.bandOpeningsMyCountry.set(false);
        settings.bandOpeningsSameDXCC.set(false);
    }

    ManualClock clock{bandOpeningNow};
    ClusterSettings settings;
    BandOpeningFakeHost host;
    // Has to come after settings and host: members are constructed in the order declared, and this
    // one is built from both.
    BandOpeningAlarms openings{settings, host};
};

TEST_F(BandOpeningAlarmsTest, SkimmerSpotsCountAFifthAndBandsListOnce)
{
    // Five skimmer spots at 0.2 make 1.0, worded "once"; the sixth makes 1.2. 20M comes five times
    // but is listed once, and the bands stand in the order they first arrived.
    const QStringList bands = {QStringLiteral("20M"), QStringLiteral("17M"), QStringLiteral("20M"),
                               QStringLiteral("20M"), QStringLiteral("20M"), QStringLiteral("20M")};
    for (const QString &band : bands)
        openings.calculateBandOpeningAlarms(bandOpeningSpot(230, 291, band, true));
    // One status line for each spot. The check has to stop the test when it fails, since at(4) and
    // at(5) need the entries to exist.
    ASSERT_EQ(host.statusLines.size(), 6);
    EXPECT_EQ(host.statusLines.at(4), QStringLiteral("Germany Reported by United States once in 30 minutes on 20M, 17M."));
    EXPECT_EQ(host.statusLines.at(5),
              QStringLiteral("Germany Reported by United States 1.2 times in 30 minutes on 20M, 17M."));
    EXPECT_TRUE(host.actions.isEmpty());
}

TEST_F(BandOpeningAlarmsTest, ReportsAgeOutAfterHalfAnHour)
{
    openings.calculateBandOpeningAlarms(bandOpeningSpot(230, 291));
    // At exactly 1800 seconds the first report is still held, so there are two; one second later
    // it is gone.
    clock.advanceSeconds(1800);
    openings.calculateBandOpeningAlarms(bandOpeningSpot(339, 291));
    EXPECT_EQ(openings.propagationReports().size(), 2);
    clock.advanceSeconds(1);
    openings.calculateBandOpeningAlarms(bandOpeningSpot(339, 291));
    ASSERT_EQ(openings.propagationReports().size(), 1);
    // What is left is the Japan path, with its reports from second 1800 and second 1801.
    EXPECT_EQ(openings.propagationReports().first().reports, 2);
}

TEST_F(BandOpeningAlarmsTest, OwnAndSameEntityFiltersStopTheCount)
{
    // Stopped because both ends are 230 while the same-entity switch is off.
    openings.calculateBandOpeningAlarms(bandOpeningSpot(230, 230));
    settings.bandOpeningsMyCountry.set(true);
    // Neither 230 nor 339 is the station's 291, so this pair is stopped by the own-country switch.
    // A stopped spot leaves neither a report nor a status line.
    openings.calculateBandOpeningAlarms(bandOpeningSpot(230, 339));
    EXPECT_TRUE(openings.propagationReports().isEmpty());
    EXPECT_TRUE(host.statusLines.isEmpty());
    // It is enough that the station's entity is at one end, here the reporter's. The status line
    // then starts with "To/From" and the station's country.
    openings.calculateBandOpeningAlarms(bandOpeningSpot(230, 291));
    EXPECT_EQ(host.statusLines, QStringList{QStringLiteral("To/From United States, Germany Reported by United States "
                                                           "once in 30 minutes on 20M.")});
}

// Threshold 3 fires at 3.0; the earlier of equal paths alarms, its recent
// cluster spots are marked and its reports go.
TEST_F(BandOpeningAlarmsTest, TheStrongestPathAlarmsAtTheThresholdAndIsMarked)
{
    settings.bandOpeningThreshold.set(QStringLiteral("3"));
    // The other three stored spots differ from this one in a single point each: age, origin or
    // spotted entity. An unmarked one therefore shows which condition kept it out.
    const auto recent = bandOpeningSpot(230, 291, QStringLiteral("20M"), false, 60);
    const auto old = bandOpeningSpot(230, 291, QStringLiteral("20M"), false, 1800);
    const auto lookup = bandOpeningSpot(230, 291, QStringLiteral("20M"), false, 60);
    lookup->origin = DXSpotObject::OriginLookup;
    const auto otherPair = bandOpeningSpot(339, 291, QStringLiteral("20M"), false, 60);
    host.store.spots = {recent, old, lookup, otherPair};

    // Two rounds bring both paths to 2.0. The last spot fed was Japan on 17M, yet the status line
    // names Germany, the earlier of the two equal paths.
    for (int i = 0; i < 2; ++i) {
        openings.calculateBandOpeningAlarms(bandOpeningSpot(230, 291));
        openings.calculateBandOpeningAlarms(bandOpeningSpot(339, 291, QStringLiteral("17M")));
    }
    EXPECT_EQ(host.statusLines.last(),
              QStringLiteral("Germany Reported by United States 2.0 times in 30 minutes on 20M."));
    EXPECT_TRUE(host.actions.isEmpty());
    openings.calculateBandOpeningAlarms(bandOpeningSpot(230, 291));
    EXPECT_EQ(host.actions, QStringList{QStringLiteral("speech:3.0 reports of Germany from United States in the last "
                                                       "30 minutes on 20M.")});
    EXPECT_EQ(recent->alarms, QStringLiteral("Germany Open to United States on 20M"));
    EXPECT_TRUE(recent->alarm_raised);
    EXPECT_FALSE(old->alarm_raised);
    EXPECT_FALSE(lookup->alarm_raised);
    EXPECT_FALSE(otherPair->alarm_raised);
    // Only the path that alarmed is dropped; Japan keeps its reports and can still reach the
    // threshold.
    ASSERT_EQ(openings.propagationReports().size(), 1);
    EXPECT_EQ(openings.propagationReports().first().spot_dxcc_numeric, 339);
}

// The GUI thread does not wait for the store: a busy lock marks nothing and
// keeps the reports, so the next spot alarms again.
TEST_F(BandOpeningAlarmsTest, ABusySpotListKeepsTheReports)
{
    // Text that is not a number leaves a threshold that a single report reaches, so both spots in
    // this test alarm.
    settings.bandOpeningThreshold.set(QStringLiteral("not a number"));
    host.action = 5;
    const auto stored = bandOpeningSpot(230, 291);
    host.store.spots = {stored};
    host.store.lockHeldElsewhere = true;
    openings.calculateBandOpeningAlarms(bandOpeningSpot(230, 291));
    // The action itself does not depend on the lock: the first call has already notified, which is
    // why two actions are counted at the end.
    EXPECT_FALSE(stored->alarm_raised);
    EXPECT_EQ(openings.propagationReports().size(), 1);
    host.store.lockHeldElsewhere = false;
    openings.calculateBandOpeningAlarms(bandOpeningSpot(230, 291));
    EXPECT_TRUE(stored->alarm_raised);
    EXPECT_TRUE(openings.propagationReports().isEmpty());
    EXPECT_EQ(host.actions.size(), 2);
    // The kept report of 1.0 and the new one make the 2.0 in the text. With the lock free, the
    // spot is marked and the reports go.
    EXPECT_EQ(host.actions.last(), QStringLiteral("notify:Vellumar Band Opening|2.0 reports of Germany from United "
                                                  "States in the last 30 minutes on 20M."));
}

TEST_F(BandOpeningAlarmsTest, UnknownEntitiesFormReportsOfTheirOwn)
{
    // Entity 0 matches no earlier report, so two equal spots give two reports of one each instead
    // of one of 2.0, and the status line still says "once".
    openings.calculateBandOpeningAlarms(bandOpeningSpot(0, 291));
    openings.calculateBandOpeningAlarms(bandOpeningSpot(0, 291));
    EXPECT_EQ(openings.propagationReports().size(), 2);
    EXPECT_EQ(openings.matchSpotDxccInPropagationReports(0, 291), nullptr);
    EXPECT_EQ(host.statusLines.last(), QStringLiteral("Unknown DXCC Reported by United States once in 30 minutes on 20M."));
}

} // namespace
