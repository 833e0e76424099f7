/*
 * Checks how a log answers whether a contact, or one like it, was worked or confirmed before. Each
 * test fills a fresh log through the fixture's add, builds a candidate contact or spot, and
 * compares the returned status or record with the one expected. Statuses run 0 for not worked, 1
 * for worked and 2 for confirmed, and where several contacts match, the highest counts. The
 * multi-field query writes through pointers in a ConfirmationPlaces, so the tests zero a status
 * before asking for it again. The exact search tests also install a small band plan of their own
 * and take it out afterwards.
 */
#include "core/BandPlanLookup.h"
#include "tests/log/store/LogStatusTestSupport.h"
#include "tests/support/LogCapture.h"

#include <thread>

namespace {

using QSODataSourceStatusTest = LogStatusFixture;

// Runs one entity query over a table of band and mode filters. The three contacts are chosen so
// that entity 291 has no single contact on 20M in SSB although it has both separately, which is
// what tells the bothAnd rows apart.
TEST_F(QSODataSourceStatusTest, EntityStatusByBandAndMode)
{
    // Entity 291: confirmed on 20M in CW, confirmed on 40M in SSB.
    add({QStringLiteral("W1AW"), QStringLiteral("20M"), QStringLiteral("CW"), 291, true});
    add({QStringLiteral("K1ABC"), QStringLiteral("40M"), QStringLiteral("SSB"), 291, true});
    add({QStringLiteral("DL1ABC"), QStringLiteral("15M"), QStringLiteral("FT8"), 230, false});

    // A filter is applied only when its check flag is set, and an empty band with the flag set
    // matches nothing. With bothAnd false, 291 on 20M in SSB gives 2, because the CW contact
    // satisfies the band and the 40M one the mode. With bothAnd true one contact must satisfy
    // both, so the same question gives 0.
    const struct
    {
        int dxcc;
        bool checkBand;
        const char *band;
        bool checkMode;
        const char *mode;
        bool bothAnd;
        quint32 expected;
    } cases[] = {
        {0, false, "", false, "", false, 0},
        {291, false, "", false, "", false, 2},
        {291, true, "", false, "", false, 0},       // no band named
        {291, true, "20m", false, "", false, 2},
        {291, true, "15M", false, "", false, 0},
        {291, false, "", true, "USB", false, 2},    // another phone mode
        {291, false, "", true, "FT8", false, 0},
        {291, true, "20M", true, "SSB", false, 2},  // band and mode from different contacts
        {291, true, "20M", true, "SSB", true, 0},   // not on one contact
        {291, true, "20M", true, "CW", true, 2},
        {230, false, "", false, "", false, 1},
        {230, true, "15M", true, "FT4", true, 1},
        {999, false, "", false, "", false, 0},
    };
    // The FT4 row gives 1 although the 230 contact was logged as FT8: the two count as one kind of
    // mode here, just as USB finds the SSB contact.
    for (const auto &c : cases) {
        EXPECT_EQ(source->getDxccStatus(c.dxcc, c.checkBand, QString::fromLatin1(c.band), c.checkMode,
                                        QString::fromLatin1(c.mode), c.bothAnd),
                  c.expected)
            << c.dxcc << " " << c.band << " " << c.mode << " bothAnd " << c.bothAnd;
    }

    // The same question gave 2 in the table above, so the 0 here comes from the lock being held
    // and not from the log's contents.
    LogCapture log;
    const LogBusyToken job = source->lockDatabase();
    EXPECT_EQ(source->getDxccStatus(291, false, QString(), false, QString(), false), 0u);
    EXPECT_TRUE(log.contains(QStringLiteral("dxccStatus: Log is Busy or Closed")));
    // The token from lockDatabase has to be handed back to release the mark.
    source->unlockDatabase(job);
}

// Five contacts with one call separate the three answers: the status takes the best confirmation,
// the duplicate is the newest match, and the worked contact is the newest confirmed match.
TEST_F(QSODataSourceStatusTest, CallStatusKeepsConfirmedAndFindsDuplicateAndWorkedContacts)
{
    add({QStringLiteral("W1AW"), QStringLiteral("20M"), QStringLiteral("CW"), 291, true, 1700000000});
    const QSORecord newestConfirmed = add({QStringLiteral("W1AW"), QStringLiteral("20M"), QStringLiteral("CW"), 291, true, 1700100000});
    // Newest on 20M but unconfirmed and in lower case. It has to be found as the duplicate without
    // pulling the status down from 2 to 1.
    const QSORecord newest = add({QStringLiteral("w1aw"), QStringLiteral("20M"), QStringLiteral("CW"), 291, false, 1700200000});
    // Oldest and added after newer ones, so the order of adding cannot stand in for the start
    // time.
    add({QStringLiteral("W1AW"), QStringLiteral("20M"), QStringLiteral("CW"), 291, false, 1600000000});
    // Later than all the others but on 40M. The query checks the band, so this one must not become
    // the duplicate.
    add({QStringLiteral("W1AW"), QStringLiteral("40M"), QStringLiteral("CW"), 291, false, 1800000000});

    QSOObject candidate;
    candidate.setCall(QStringLiteral("W1AW"));
    candidate.setBand_rx(QStringLiteral("20M"));
    candidate.setMode(QStringLiteral("CW"));
    quint32 call = 0;
    QSORecord duplicate = newest;
    QSORecord worked;
    QSODataSource::ConfirmationPlaces places;
    places.call = &call;
    places.duplicateQSO = &duplicate;
    places.workedQSO = &worked;
    source->getQSOConfirmations(&candidate, true, true, places);
    EXPECT_EQ(call, 2u);
    EXPECT_EQ(duplicate, newest);
    EXPECT_EQ(worked, newestConfirmed);

    // A call never logged: places emptied, status untouched.
    candidate.setCall(QStringLiteral("N0NE"));
    call = 0;
    // The same places are used again, still holding the records of the first query. Both pointers
    // must come back null, or a caller would show the previous call's contacts.
    source->getQSOConfirmations(&candidate, true, true, places);
    EXPECT_EQ(call, 0u);
    EXPECT_EQ(duplicate, nullptr);
    EXPECT_EQ(worked, nullptr);
}

TEST_F(QSODataSourceStatusTest, ModesAreComparedByNameWithoutFuzzyModes)
{
    // Stored in lower case on purpose: the call status and the entity's mode status treat the case
    // of a stored mode differently when fuzzy modes are off.
    add({QStringLiteral("W1AW"), QStringLiteral("20M"), QStringLiteral("ssb"), 291, true});
    source->setUseFuzzyModes(false);

    QSOObject candidate;
    candidate.setCall(QStringLiteral("W1AW"));
    candidate.setBand_rx(QStringLiteral("20M"));
    candidate.setMode(QStringLiteral("SSB"));
    candidate.setDxcc_id(291);
    quint32 call = 0, mode = 0, band = 0, dxcc = 0;
    QSODataSource::ConfirmationPlaces places;
    places.call = &call;
    places.mode = &mode;
    places.band = &band;
    places.dxcc = &dxcc;
    source->getQSOConfirmations(&candidate, true, true, places);
    EXPECT_EQ(call, 2u); // the logged mode is upper-cased for the call
    EXPECT_EQ(mode, 0u); // but compared as stored for the entity's mode
    EXPECT_EQ(band, 2u);
    EXPECT_EQ(dxcc, 2u);

    // With fuzzy modes on, USB and the stored ssb meet as phone modes, so the mode status goes
    // from 0 to 2. Only mode is set back to zero first, since it is the only status checked again.
    source->setUseFuzzyModes(true);
    mode = 0;
    candidate.setMode(QStringLiteral("USB"));
    source->getQSOConfirmations(&candidate, true, true, places);
    EXPECT_EQ(mode, 2u);
}

// Asks for seven statuses in one query and shows the matching rule of each field. The two contacts
// differ in band and confirmation, so each result tells which of them was counted.
TEST_F(QSODataSourceStatusTest, FieldStatusesOfTheMultiFieldQuery)
{
    // Unconfirmed on 20M, so a field found only here can give at most 1. The lower-case state and
    // grid still match the candidate, and the six-character grid matches on its first four, fn42
    // against FN42.
    add({QStringLiteral("K1ABC"), QStringLiteral("20M"), QStringLiteral("CW"), 0, false}, [](QSOObject &q) {
        q.setState(QStringLiteral("ma"));
        q.setGrid(QStringLiteral("fn42ab"));
        q.setIota(QStringLiteral("eu-005"));
        q.setCq_zone(QStringLiteral("05"));
        q.setPota(QStringLiteral("K-0001"));
    });
    // Confirmed on 40M and sharing the park with the first contact. Without a band check the park
    // therefore gives 2, the better of 1 and 2.
    add({QStringLiteral("K2ABC"), QStringLiteral("40M"), QStringLiteral("CW"), 0, true}, [](QSOObject &q) {
        q.setPota(QStringLiteral("K-0001"));
        q.setItu(QStringLiteral("8"));
    });

    QSOObject candidate;
    // This call is not in the log, so the statuses below can come only from the other fields.
    candidate.setCall(QStringLiteral("N0NE"));
    candidate.setBand_rx(QStringLiteral("20M"));
    candidate.setMode(QStringLiteral("CW"));
    candidate.setState(QStringLiteral("MA"));
    candidate.setGrid(QStringLiteral("FN42"));
    candidate.setIota(QStringLiteral("EU-005"));
    candidate.setCq_zone(QStringLiteral("05"));
    candidate.setPota(QStringLiteral("K-0001"));
    candidate.setItu(QStringLiteral("8"));
    quint32 state = 0, grid = 0, iota = 0, zone = 0, pota = 0, itu = 0, dxcc = 0;
    QSODataSource::ConfirmationPlaces places;
    places.state = &state;
    places.grid = &grid;
    places.iota = &iota;
    places.cqzone = &zone;
    places.pota = &pota;
    places.itu = &itu;
    places.dxcc = &dxcc;

    source->getQSOConfirmations(&candidate, false, false, places);
    EXPECT_EQ(state, 1u); // both entities 0
    EXPECT_EQ(grid, 1u);
    EXPECT_EQ(iota, 0u); // case matters
    EXPECT_EQ(zone, 1u);
    EXPECT_EQ(pota, 2u);
    EXPECT_EQ(itu, 2u);
    EXPECT_EQ(dxcc, 0u); // entity 0 is no entity

    // With the band check on, only the 20M contact counts.
    pota = itu = 0;
    source->getQSOConfirmations(&candidate, true, false, places);
    EXPECT_EQ(pota, 1u);
    EXPECT_EQ(itu, 0u);
}

TEST_F(QSODataSourceStatusTest, QueriesOnAClosedOrBusyLogLeaveThePlaces)
{
    add({QStringLiteral("W1AW"), QStringLiteral("20M"), QStringLiteral("CW"), 291, true});
    QSOObject candidate;
    candidate.setCall(QStringLiteral("W1AW"));
    // Seven is no status the log gives, so a write by any of the three refused queries would show.
    quint32 call = 7;
    QSODataSource::ConfirmationPlaces places;
    places.call = &call;
    LogCapture log;
    source->getQSOConfirmations(nullptr, false, false, places);
    // The mark is released before the log is closed, so that each query meets one reason for
    // refusal: first a null contact, then a busy log, then a closed one.
    const LogBusyToken job = source->lockDatabase();
    source->getQSOConfirmations(&candidate, false, false, places);
    source->unlockDatabase(job);
    source->closeDB();
    source->getQSOConfirmations(&candidate, false, false, places);
    EXPECT_EQ(call, 7u);
    EXPECT_TRUE(log.contains(QStringLiteral("getQSOConfirmations:nil QSO")));
    EXPECT_TRUE(log.contains(QStringLiteral("getQSOConfirmations:Log is Busy")));
    EXPECT_TRUE(log.contains(QStringLiteral("getQSOConfirmations:Log is Closed")));
}

// Knows two segments only, so the band results do not depend on another plan. A frequency such as
// 3.5 falls outside both.
class FixedBandPlan : public BandPlanLookup
{
public:
    QString frequencyToBand(double megahertz) const override
    {
        return bandOfFrequencyInSegments({{14.0, 14.35, QStringLiteral("20M")}, {7.0, 7.3, QStringLiteral("40M")}},
                                         megahertz);
    }
};

// Adds the fixed band plan to the status fixture and offers a standard candidate that differs from
// the logged contact only where a test wants it to.
class QSODataSourceExactSearchTest : public LogStatusFixture
{
protected:
    void SetUp() override
    {
        LogStatusFixture::SetUp();
        BandPlanLookup::install(&plan);
    }
    void TearDown() override
    {
        // The plan is a member and was installed by address, so it is taken out here, before the
        // fixture object and the plan with it are destroyed.
        BandPlanLookup::install(nullptr);
        LogStatusFixture::TearDown();
    }

    // The call is in lower case while the log holds W1AW, so each match found with this candidate
    // also relies on the search ignoring the call's case.
    static QSOObject candidate(const QString &mode, const QDateTime &start)
    {
        QSOObject qso;
        qso.setCall(QStringLiteral("w1aw"));
        qso.setBand_rx(QStringLiteral("20M"));
        qso.setMode(mode);
        qso.setQso_start(start);
        return qso;
    }

    QSORecord find(const QSOObject &qso, double windowMinutes) const
    {
        return source->findExactQSOInLog(&qso, false, windowMinutes);
    }

    FixedBandPlan plan;
    // Contacts added without a start time must begin at this moment for the window results below
    // to hold.
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
};

TEST_F(QSODataSourceExactSearchTest, MatchesWithinTheWindowOnBandAndModeType)
{
    const QSORecord logged = add({QStringLiteral("W1AW"), QStringLiteral("20M"), QStringLiteral("SSB"), 291, false});

    // The window is given in minutes: 0.01 is 600 ms, so 500 ms away is found and 1000 ms away is
    // not. Further down, 50 s lies within the one minute allowed.
    EXPECT_EQ(find(candidate(QStringLiteral("SSB"), start.addMSecs(500)), 0.01), logged);
    EXPECT_EQ(find(candidate(QStringLiteral("SSB"), start.addMSecs(1000)), 0.01), nullptr);
    // Modes are compared by type, so AM finds the SSB contact as another phone mode, while CW at
    // the very same moment finds nothing.
    EXPECT_EQ(find(candidate(QStringLiteral("AM"), start), 0.01), logged);
    EXPECT_EQ(find(candidate(QStringLiteral("CW"), start), 0.01), nullptr);
    EXPECT_EQ(find(candidate(QStringLiteral("USB"), start.addSecs(50)), 1.0), logged);
    // A candidate without a start time is as close as can be.
    EXPECT_EQ(find(candidate(QStringLiteral("SSB"), QDateTime()), 0.01), logged);
    EXPECT_EQ(source->findExactQSOInLog(nullptr, true, 1.0), nullptr);
}

TEST_F(QSODataSourceExactSearchTest, AsksTheCallSetFirstAndScansWhenItIsEmpty)
{
    const QSORecord logged = add({QStringLiteral("W1AW"), QStringLiteral("20M"), QStringLiteral("CW"), 291, false});
    QSOObject other = candidate(QStringLiteral("CW"), start);
    other.setCall(QStringLiteral("K9XYZ"));

    LogCapture log;
    EXPECT_EQ(source->findExactQSOInLog(&other, true, 1.0), nullptr);
    // The set holds one call, W1AW, and K9XYZ is not in it, so the answer is given from the set.
    EXPECT_TRUE(log.contains(QStringLiteral("findExactQSOInLog:[K9XYZ] call not in log set 1 count")));

    // While the sets are empty (being rebuilt) the log itself is scanned.
    source->emptyIndexSets();
    EXPECT_EQ(find(candidate(QStringLiteral("CW"), start), 1.0), logged);

    // A contact with no call or no mode cannot be matched, and the search says so in the log and
    // returns null.
    QSOObject noCall = candidate(QStringLiteral("CW"), start);
    noCall.setCall(QString());
    EXPECT_EQ(source->findExactQSOInLog(&noCall, false, 1.0), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("findExactQSOInLog:searchCall_UC missing")));
    QSOObject noMode = candidate(QString(), start);
    EXPECT_EQ(source->findExactQSOInLog(&noMode, true, 1.0), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("findExactQSOInLog:[W1AW] mappedModeType is kModeTypeNone")));
}

TEST_F(QSODataSourceExactSearchTest, BandOfAContactPrefersWhatWasSent)
{
    QSOObject qso;
    qso.setBand_tx(QStringLiteral("???"));
    qso.setTx_frequency(14.074);
    qso.setBand_rx(QStringLiteral("40M"));
    EXPECT_EQ(QSODataSource::getQSOBand(qso), QStringLiteral("20M"));
    qso.setBand_tx(QStringLiteral("17M"));
    EXPECT_EQ(QSODataSource::getQSOBand(qso), QStringLiteral("17M"));
    qso.setBand_tx(QString());
    // A frequency of zero counts as absent, which lets the received band answer.
    qso.setTx_frequency(0);
    EXPECT_EQ(QSODataSource::getQSOBand(qso), QStringLiteral("40M"));
    qso.setBand_rx(QString());
    qso.setRx_frequency(7.074);
    EXPECT_EQ(QSODataSource::getQSOBand(qso), QStringLiteral("40M"));
    qso.setRx_frequency(3.5);
    EXPECT_EQ(QSODataSource::getQSOBand(qso), QStringLiteral("???"));
}

TEST_F(QSODataSourceStatusTest, ExactCallAndStateStatusFromTheIndex)
{
    // Ontario belongs to entity 1 and is confirmed, Connecticut to entity 291 and is only worked.
    // State statuses are kept per entity, so a state asked for under the wrong entity gives 0.
    const QSORecord logged = add({QStringLiteral("VE3XYZ"), QStringLiteral("20M"), QStringLiteral("CW"), 1, true},
                                 [](QSOObject &q) { q.setState(QStringLiteral("ON")); });
    add({QStringLiteral("W1AW"), QStringLiteral("20M"), QStringLiteral("CW"), 291, false},
        [](QSOObject &q) { q.setState(QStringLiteral("CT")); });

    SpotWorkedStatus spot;
    spot.combinedCallsign = QStringLiteral("ve3xyz");
    EXPECT_EQ(source->qsoInLogByExactCall(&spot), logged);
    // A prefix of a logged call is not enough; only the whole call matches, though in either case
    // of letters.
    spot.combinedCallsign = QStringLiteral("VE3");
    EXPECT_EQ(source->qsoInLogByExactCall(&spot), nullptr);

    spot.state = QStringLiteral("on");
    spot.dxcc_id = 1;
    EXPECT_EQ(source->fastWorkedStatusForState(&spot), 2u);
    spot.dxcc_id = 291; // the same name among the states
    EXPECT_EQ(source->fastWorkedStatusForState(&spot), 0u);
    spot.state = QStringLiteral("ct");
    EXPECT_EQ(source->fastWorkedStatusForState(&spot), 1u);
    spot.dxcc_id = 230;
    EXPECT_EQ(source->fastWorkedStatusForState(&spot), 0u);
    EXPECT_EQ(source->fastWorkedStatusForState(nullptr), 0u);

    EXPECT_EQ(QSODataSource::callStatusToString(0), QStringLiteral("Not Worked"));
    EXPECT_EQ(QSODataSource::callStatusToString(1), QStringLiteral("Worked"));
    EXPECT_EQ(QSODataSource::callStatusToString(2), QStringLiteral("Confirmed"));
    EXPECT_EQ(QSODataSource::callStatusToString(3), QStringLiteral("Unknown Status"));
}

} // namespace
