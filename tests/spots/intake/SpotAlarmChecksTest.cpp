/*
 * Runs hand-made spots through the alarm checks and compares the alarm texts, flags, counts and
 * actions they leave. SpotAlarmChecks tests a spot by its own fields, LookupStatusAlarms tests one
 * whose spot_qso holds looked-up data, and both are built on the same SpotAlarms. The host answers
 * with the switches, log state and statuses a test has set and records each action as a string.
 * Its store treats a second alarm on the same spot as a repeat, so that alarm adds its text and is
 * counted but does not act. The clock stands still, which makes ages and printed times exact.
 */
#include "platform/Clock.h"
#include "records/DXSpotObject.h"
#include "records/QSOObject.h"
#include "spots/intake/LookupStatusAlarms.h"
#include "spots/intake/NullSpotStoreControl.h"
#include "spots/intake/SpotAlarmCheckHost.h"
#include "spots/intake/SpotAlarmChecks.h"
#include "spots/intake/SpotAlarmHost.h"
#include "spots/intake/SpotAlarms.h"

#include <QSet>
#include <QStringList>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Serves as the clock's time, as the spots' timestamp and as the base for the start time. It shows
// up in the expected messages as "12-14 12:00 UTC".
const QDateTime alarmChecksNow(QDate(2026, 12, 14), QTime(12, 0), QTimeZone::utc());

// The alarm list as it matters here: a spot's first alarm is new, every
// later one a repeat.
struct AlarmChecksStore : NullSpotStoreControl
{
    // Keyed by address, so a test that counts actions must keep its spots alive: a new spot could
    // get the address of a freed one and pass for a repeat.
    QSet<const DXSpotObject *> alarmed;
    bool duplicateAlarm(const std::shared_ptr<DXSpotObject> &spot, bool) override
    {
        // Looked up before the insert; the other way round, a spot's first alarm would count as
        // its own repeat.
        const bool repeat = alarmed.contains(spot.get());
        alarmed.insert(spot.get());
        return repeat;
    }
};

// Records every action and announcement; the log's statuses and the
// settings are set by each test.
struct AlarmChecksHost : SpotAlarmHost, SpotAlarmCheckHost
{
    AlarmSwitches switches;
    // The two pop-ups govern different kinds of alarm. Watched calls and the specific DXCC follow
    // the first, the not worked and not confirmed alarms the second, so the default host speaks
    // for one kind and notifies for the other.
    int firstPopUp = 2;  // speech
    int secondPopUp = 5; // notification
    // Start time, open and busy begin with values that let a spot through, so a test changes just
    // the condition it is about.
    QDateTime started = alarmChecksNow.addSecs(-120);
    bool open = true;
    bool busy = false;
    // 0 raises both not worked and not confirmed, 1 not confirmed alone, 2 neither.
    quint32 dxccStatus = 0;
    bool qualifies = true;
    AlarmChecksStore store;
    QStringList actions;
    // Goes up for each alarm raised, also for a repeat that does not act, so it can be higher than
    // the number of actions.
    int counts = 0;

    ActionSettings actionSettings(ActionPopUp popUp) const override
    {
        ActionSettings settings;
        settings.action = popUp == ActionPopUp::alarmType ? firstPopUp : secondPopUp;
        return settings;
    }
    bool alarmSkipDuplicates() const override { return false; }
    SpotStoreControl &spotStore() override { return store; }
    void countAlarms() override { ++counts; }
    void playSystemSound(int index) override { actions.append(QStringLiteral("sound:%1").arg(index)); }
    void queueSpeechString(const QString &text) override { actions.append(QStringLiteral("speech:") + text); }
    // Name and address are left out of the record; the tests here compare subject and body.
    void sendEmailNow(bool, const QString &, const QString &, const QString &subject, const QString &body) override
    {
        actions.append(QStringLiteral("mail:%1|%2").arg(subject, body));
    }
    void sendSMS(const QString &, const QString &subject, const QString &body) override
    {
        actions.append(QStringLiteral("sms:%1|%2").arg(subject, body));
    }
    void showNotificationForSpot(const QString &title, const QString &text,
                                 const std::shared_ptr<DXSpotObject> &) override
    {
        actions.append(QStringLiteral("notify:%1|%2").arg(title, text));
    }

    AlarmSwitches alarmSwitches() const override { return switches; }
    QDateTime startupTime() const override { return started; }
    bool dataBaseOpen() const override { return open; }
    bool dataBaseBusy() const override { return busy; }
    // Bouvet is the one known name. 0 means not found, which is how a title like "Atlantis" is
    // refused.
    qint64 dxccNumberForName(const QString &name) override { return name == QLatin1String("Bouvet") ? 24 : 0; }
    // Ignores its arguments: the status is the same for every call, band and mode until a test
    // changes it.
    quint32 getDxccStatus(int, bool, const QString &, bool, const QString &, bool) override { return dxccStatus; }
    bool spotQualifiesForTable(const DXSpotObject &) override { return qualifies; }
    QString iotaIdToName(const QString &reference) override
    {
        return reference == QLatin1String("OC-019") ? QStringLiteral("Hawaii") : QString();
    }
};

// Fills by hand the fields that the checks compare and the texts quote. The number 24 matches what
// the host answers for Bouvet, and 14.025 is printed as "14.02500" in mails and SMS.
std::shared_ptr<DXSpotObject> alarmChecksSpot(const QString &call, const QString &band = QStringLiteral("20M"))
{
    auto spot = std::make_shared<DXSpotObject>();
    spot->loadSpotWithCall(call);
    spot->band = band;
    spot->mode = QStringLiteral("CW");
    spot->megahertz = 14.025;
    spot->dxcc_id = 24;
    spot->dxcc_country = QStringLiteral("Bouvet");
    spot->dxde = QStringLiteral("W3LPL");
    spot->timestamp = alarmChecksNow;
    return spot;
}

class SpotAlarmChecksTest : public ::testing::Test
{
protected:
    // Replaces the whole set of entries and the band limit, so nothing of an earlier call stays in
    // force. An empty limit admits any band.
    void watch(const QStringList &entries, const QString &bandLimit = QString())
    {
        host.switches.specificCall = true;
        host.switches.specificCalls = QSet<QString>(entries.begin(), entries.end());
        host.switches.bandLimit = bandLimit;
    }

    // The order of these members matters: the clock is set before anything that may ask for the
    // time, and checks is built from host and alarms.
    ManualClock clock{alarmChecksNow};
    AlarmChecksHost host;
    SpotAlarms alarms{host};
    SpotAlarmChecks checks{host, alarms};
};

// Nothing is tested or spoken for an empty call, in the first minute, or
// while the log is closed or busy; exactly 60 s after start passes.
TEST_F(SpotAlarmChecksTest, QuietUntilTheLogIsReadyAndTheFirstMinuteIsOver)
{
    // With this switch on, a spot that gets through is spoken, so an empty action list proves that
    // the spot was held back.
    host.switches.announceAllSpots = true;
    checks.checkSpotAlarms(alarmChecksSpot(QString()));
    host.started = alarmChecksNow.addSecs(-59);
    checks.checkSpotAlarms(alarmChecksSpot(QStringLiteral("3Y0J")));
    // Put back before the next condition is tried, so that each refused spot fails for one reason
    // alone.
    host.started = alarmChecksNow.addSecs(-120);
    host.open = false;
    checks.checkSpotAlarms(alarmChecksSpot(QStringLiteral("3Y0J")));
    host.open = true;
    host.busy = true;
    checks.checkSpotAlarms(alarmChecksSpot(QStringLiteral("3Y0J")));
    EXPECT_TRUE(host.actions.isEmpty());

    host.busy = false;
    // Exactly 60 s: the 59 s above are refused, so the limit itself already passes.
    host.started = alarmChecksNow.addSecs(-60);
    checks.checkSpotAlarms(alarmChecksSpot(QStringLiteral("3Y0J")));
    EXPECT_EQ(host.actions, QStringList{QStringLiteral("speech:3Y0J from Bouvet on 20 Meters CW")});
}

// Which entry raises which type text for which spot.
TEST_F(SpotAlarmChecksTest, EntriesMatchCallsPrefixesSpottersAndBands)
{
    // A trailing star matches the start of the call in either case: VP8* takes vp8xx but not
    // XVP8A. A full call also matches with /P behind it. The band limit is compared with case, so
    // 20M shuts out a 20m spot, while 20M as an entry accepts it. An entry equal to the spotter's
    // call raises its own type text.
    const struct
    {
        QString entry, bandLimit, call, band, expected;
    } cases[] = {
        {QStringLiteral("VP8*"), {}, QStringLiteral("vp8xx"), QStringLiteral("20M"), QStringLiteral("Prefix VP8* Spotted")},
        {QStringLiteral("VP8*"), {}, QStringLiteral("XVP8A"), QStringLiteral("20M"), QString()},
        {QStringLiteral("K1ABC"), {}, QStringLiteral("K1ABC/P"), QStringLiteral("20M"), QStringLiteral("Specific Call K1ABC Spotted")},
        {QStringLiteral("K1ABC"), QStringLiteral("20M"), QStringLiteral("K1ABC"), QStringLiteral("20M"), QStringLiteral("Specific Call K1ABC Spotted")},
        {QStringLiteral("K1ABC"), QStringLiteral("20M"), QStringLiteral("K1ABC"), QStringLiteral("20m"), QString()},
        {QStringLiteral("20M"), {}, QStringLiteral("K1ABC"), QStringLiteral("20m"), QStringLiteral("20M Band Spotted")},
        {QStringLiteral("W3LPL"), {}, QStringLiteral("K1ABC"), QStringLiteral("20M"), QStringLiteral("W3LPL Posted Spot")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.entry + QLatin1Char(' ') + c.call + QLatin1Char(' ') + c.band).toStdString());
        watch({c.entry}, c.bandLimit);
        const auto spot = alarmChecksSpot(c.call, c.band);
        checks.checkSpotAlarms(spot);
        EXPECT_EQ(spot->alarms, c.expected);
        // The flag and the text go together: a row that expects no text also expects an unraised
        // spot.
        EXPECT_EQ(spot->alarm_raised, !c.expected.isEmpty());
    }
}

// One entry both the call and a comment keyword: both type texts, one action.
TEST_F(SpotAlarmChecksTest, OneSpotCollectsEveryTypeButActsOnce)
{
    watch({QStringLiteral("K1ABC")});
    const auto spot = alarmChecksSpot(QStringLiteral("K1ABC"));
    // Written in lower case to show that the keyword is found regardless of case; the alarm text
    // quotes the entry as it was given.
    spot->comments = QStringLiteral("qsl via k1abc");
    checks.checkSpotAlarms(spot);
    EXPECT_EQ(spot->alarms, QStringLiteral("Specific Call K1ABC Spotted, Comment Keyword \"K1ABC\" Spotted"));
    EXPECT_EQ(host.actions, QStringList{QStringLiteral("speech:K1ABC has been spotted on 20 Meters")});
    // Both alarms count. The comment alarm comes second, finds the spot already in the store and
    // so does not speak.
    EXPECT_EQ(host.counts, 2);
}

TEST_F(SpotAlarmChecksTest, DxccStatusAlarmsFollowTheLog)
{
    host.switches.dxcc = true;
    host.switches.dxccConfirmed = true;
    const struct
    {
        // The last row has status 0 like the first, but DXCC number 0. A spot without a country
        // raises nothing, even though the status says not worked.
        quint32 status;
        qint32 dxcc;
        QString expected;
    } cases[] = {
        {0, 24, QStringLiteral("DXCC Bouvet Not Worked, DXCC Bouvet Not Confirmed")},
        {1, 24, QStringLiteral("DXCC Bouvet Not Confirmed")},
        {2, 24, QString()},
        {0, 0, QString()},
    };
    std::vector<std::shared_ptr<DXSpotObject>> spots; // alive, so the alarm list tells them apart
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        host.dxccStatus = c.status;
        const auto spot = spots.emplace_back(alarmChecksSpot(QStringLiteral("3Y0J")));
        spot->dxcc_id = c.dxcc;
        checks.checkSpotAlarms(spot);
        EXPECT_EQ(spot->alarms, c.expected);
    }
    // The first two rows act once each. Row one raises two alarms, but the second of them is a
    // repeat on the same spot.
    ASSERT_EQ(host.actions.size(), 2);
    EXPECT_EQ(host.actions.at(0), QStringLiteral("notify:DXCC  Alarm|3Y0J (Bouvet) was spotted at 12-14 12:00 UTC on "
                                                 "20M and is not in the log"));
}

TEST_F(SpotAlarmChecksTest, TheSuffixNamesModeOrBandAndTheMailCarriesTheFrequency)
{
    host.switches.dxcc = true;
    host.switches.byBand = true;
    host.switches.byMode = true;
    // Index 3 sends a mail. It belongs to the second pop-up, which governs the status alarms.
    host.secondPopUp = 3;
    const auto spot = alarmChecksSpot(QStringLiteral("3Y0J"));
    checks.checkSpotAlarms(spot);
    // With both boxes ticked the suffix names the mode first, then the band. The same suffix ends
    // the mail body.
    EXPECT_EQ(spot->alarms, QStringLiteral("DXCC Bouvet Not Worked in CW or on 20M"));
    EXPECT_EQ(host.actions, QStringList{QStringLiteral(
                                "mail:Vellumar Alarm: 3Y0J (Bouvet)|3Y0J (Bouvet) was spotted at 12-14 12:00 UTC on 20M "
                                "(14.02500 MHz.) and is not in the log in CW or on 20M")});
}

TEST_F(SpotAlarmChecksTest, SpecificDxccNeedsAKnownTitle)
{
    const auto spot = alarmChecksSpot(QStringLiteral("3Y0J"));
    // Neither title leads to a DXCC number: the host answers 0 for both. One spot can serve all
    // three titles because these two raise nothing; had one alarmed, the Bouvet alarm would be a
    // repeat and stay silent.
    for (const QString &title : {QStringLiteral("None"), QStringLiteral("Atlantis")}) {
        host.switches.specificDxccTitle = title;
        checks.checkSpotAlarms(spot);
    }
    EXPECT_FALSE(spot->alarm_raised);
    host.switches.specificDxccTitle = QStringLiteral("Bouvet");
    checks.checkSpotAlarms(spot);
    EXPECT_EQ(spot->alarms, QStringLiteral("Specific DXCC Bouvet Spotted"));
    EXPECT_EQ(host.actions, QStringList{QStringLiteral("speech:Bouvet has been spotted on 20 Meters")});
}

// ---- After a lookup ----

std::shared_ptr<DXSpotObject> lookedUpSpot(qint32 dxcc, const QString &state, const QString &zone,
                                           const QString &iota, const QString &grid)
{
    // The reference values go on the QSO record alone. The spot keeps number 24 and Bouvet from
    // alarmChecksSpot(), so an alarm on state, zone, island or grid shows that the looked-up
    // record was read.
    auto spot = alarmChecksSpot(QStringLiteral("KH6XX"));
    auto qso = std::make_shared<QSOObject>();
    qso->setCall(QStringLiteral("KH6XX"));
    qso->setDxcc_id(dxcc);
    qso->setState(state);
    qso->setCq_zone(zone);
    qso->setIota(iota);
    qso->setGrid(grid);
    spot->spot_qso = qso;
    return spot;
}

class LookupStatusAlarmsTest : public SpotAlarmChecksTest
{
protected:
    // Turns on the not worked and not confirmed switch of all four kinds. The band and mode boxes
    // stay as they are, so the texts carry no suffix.
    void allOn()
    {
        auto &s = host.switches;
        s.state = s.stateConfirmed = s.cqZone = s.cqZoneConfirmed = s.iota = s.iotaConfirmed = s.grid =
            s.gridConfirmed = true;
    }
    // Uses the host and alarms of the base class, which are built before it, so both kinds of
    // check share one store.
    LookupStatusAlarms lookupAlarms{host, alarms};
};

TEST_F(LookupStatusAlarmsTest, ReferencesRaiseInOrderAndOnlyTheFirstActs)
{
    allOn();
    LookupStatusAlarms::Statuses statuses;
    // The statuses left unset count as not worked. Zone status 1 leaves just the not confirmed
    // text, and grid status 2 silences the grid although bl11 is well formed.
    statuses.cqZone = 1;
    statuses.grid = 2;
    const auto spot =
        lookedUpSpot(110, QStringLiteral("HI"), QStringLiteral("05"), QStringLiteral("OC-019"), QStringLiteral("bl11"));
    lookupAlarms.checkAlarmsAfterLookupSpot(spot, statuses);
    EXPECT_EQ(spot->alarms, QStringLiteral("State of HI Not Worked, State of HI Not Confirmed, CQ Zone Not Confirmed, "
                                           "IOTA OC-019 Not Worked, IOTA OC-019 Not Confirmed"));
    // Five alarms are raised, but the state comes first and is the one that acts; the others find
    // the spot already listed.
    EXPECT_EQ(host.actions, QStringList{QStringLiteral("notify:State Alarm|KH6XX (HI) was spotted at 12-14 12:00 UTC "
                                                       "on 20M and is not in the log")});
}

TEST_F(LookupStatusAlarmsTest, MalformedReferencesRaiseNothingOfTheirKind)
{
    allOn();
    const struct
    {
        // HI counts as a state with DXCC 110 in the test above but not with 230. CQ zones run from
        // 1 to 40, so 0, 41 and 5A are refused. Grid fields end at R, which rules out SA12, and
        // FN3 is too short. A longer grid is cut to four characters and put in capitals: fn31pr
        // becomes FN31.
        qint32 dxcc;
        QString state, zone, iota, grid, expected;
    } cases[] = {
        {291, {}, QStringLiteral("0"), QStringLiteral("NA-00?"), QStringLiteral("SA12"), QString()},
        {230, QStringLiteral("HI"), QStringLiteral("41"), {}, QStringLiteral("FN3"), QString()},
        {291, {}, QStringLiteral("5A"), {}, QStringLiteral("fn31pr"), QStringLiteral("Grid FN31 Not Worked, Grid FN31 Not Confirmed")},
        {6, {}, QStringLiteral("05"), {}, {}, QStringLiteral("CQ Zone 05 Not Worked, CQ Zone Not Confirmed")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        const auto spot = lookedUpSpot(c.dxcc, c.state, c.zone, c.iota, c.grid);
        // The default statuses mean not worked, so a missing text comes from the malformed
        // reference and not from the log.
        lookupAlarms.checkAlarmsAfterLookupSpot(spot, {});
        EXPECT_EQ(spot->alarms, c.expected);
    }
}

TEST_F(LookupStatusAlarmsTest, MessagesNameTheReferenceAndTheFrequencyWithoutAFullStop)
{
    // The confirmed switch for grids stays off, so there is one text, not two.
    host.switches.grid = true;
    host.switches.byMode = true;
    // Index 4 sends an SMS.
    host.secondPopUp = 4;
    const auto spot = lookedUpSpot(291, {}, {}, {}, QStringLiteral("fn31pr"));
    lookupAlarms.checkAlarmsAfterLookupSpot(spot, {});
    EXPECT_EQ(spot->alarms, QStringLiteral("Grid FN31 Not Worked in CW"));
    EXPECT_EQ(host.actions, QStringList{QStringLiteral("sms:Vellumar Alarm: KH6XX in Grid FN31|KH6XX in Grid FN31 was "
                                                       "spotted at 12-14 12:00 UTC on 20M (14.02500 MHz) and is not in "
                                                       "the log in CW")});
}

TEST_F(LookupStatusAlarmsTest, BusyLogOrAnUnqualifiedSpotRaisesNothing)
{
    allOn();
    const auto spot = lookedUpSpot(291, QStringLiteral("CT"), {}, {}, {});
    host.busy = true;
    lookupAlarms.checkAlarmsAfterLookupSpot(spot, {});
    // Cleared before the second call, so that the unqualified spot is refused on its own account.
    host.busy = false;
    host.qualifies = false;
    lookupAlarms.checkAlarmsAfterLookupSpot(spot, {});
    // One look after both calls is enough, as an alarm from either would have left the flag set.
    EXPECT_FALSE(spot->alarm_raised);
}

} // namespace
