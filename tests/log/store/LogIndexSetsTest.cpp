/*
 * Indexes made-up contacts and compares the resulting sets of calls, grids, states, provinces and
 * entities with expected ones. Contacts go in one at a time through indexSetQSO or as a whole log
 * through build, and the last test holds both ways to the same result. The current time is passed
 * in as a fixed value, so the list of contacts worked today does not depend on the clock. The
 * rejected-prefix list is shared by the whole program, so the test that changes it also puts it
 * back.
 */
#include "log/store/LogIndexSets.h"
#include "log/store/QSOTextInterner.h"
#include "core/RejectedPrefixes.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// Noon UTC on a fixed day. Times in the tests are set relative to it, and the same value is handed
// in as the present.
const qint64 kNow = QDateTime(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();

// Both times lie 30 days before kNow, which keeps the contact out of workedTodayArray unless a
// test moves its end.
QSOObject contact(const QString &call)
{
    QSOObject qso;
    qso.setCall(call);
    qso.setQso_start(QDateTime::fromMSecsSinceEpoch(kNow, Qt::UTC).addDays(-30));
    qso.setQso_done(QDateTime::fromMSecsSinceEpoch(kNow, Qt::UTC).addDays(-30));
    return qso;
}

// A null qslReceived leaves the field untouched, which is not the same as setting it to an empty
// text.
QSOObject located(const QString &call, const QString &state, int dxccId, const QString &qslReceived = QString())
{
    QSOObject qso = contact(call);
    qso.setState(state);
    qso.setDxcc_id(dxccId);
    if (!qslReceived.isNull())
        qso.setQsl_received(qslReceived);
    return qso;
}

TEST(LogIndexSets, CallsKeepTheirSuffixesAndCountTheirBaseCall)
{
    LogIndexSets sets;
    // Calls are indexed in capitals: "k1abc/p" becomes K1ABC/P in the call set and adds one to
    // K1ABC, and the plain call then brings that count to 2.
    EXPECT_TRUE(sets.indexSetQSO(contact(QStringLiteral("k1abc/p")), kNow));
    EXPECT_TRUE(sets.indexSetQSO(contact(QStringLiteral("K1ABC")), kNow));
    EXPECT_EQ(sets.callsInLogSet, (QSet<QString>{QStringLiteral("K1ABC/P"), QStringLiteral("K1ABC")}));
    EXPECT_EQ(sets.baseCallSignCount, (QHash<QString, int>{{QStringLiteral("K1ABC"), 2}}));
    EXPECT_TRUE(sets.confirmedCallsInLogSet.isEmpty());

}

// "b/p" and "B": the whole call is the key of the call set, and the base
// call counts both contacts. The base call of two one-letter parts is the
// first only when it carries meaning and the second not, so which parts the
// rejected-prefix list holds decides it; the built-in list rejects "B" as
// well as "P", and then "P" is the base call of "B/P".
TEST(LogIndexSets, SingleLetterCallWithAMarkCountsForItsBaseCall)
{
    const struct
    {
        QSet<QString> rejectedPrefixes; // empty: the built-in list
        QHash<QString, int> baseCallSignCount;
    } cases[] = {
        {{QStringLiteral("P"), QStringLiteral("M")}, {{QStringLiteral("B"), 2}}},
        {{}, {{QStringLiteral("B"), 1}, {QStringLiteral("P"), 1}}},
    };
    for (const auto &c : cases) {
        // Published before the contacts are indexed, because the base call is worked out from the
        // list in force at that moment.
        RejectedPrefixes::publish(c.rejectedPrefixes);
        LogIndexSets sets;
        sets.indexSetQSO(contact(QStringLiteral("b/p")), kNow);
        sets.indexSetQSO(contact(QStringLiteral("B")), kNow);
        EXPECT_EQ(sets.callsInLogSet, (QSet<QString>{QStringLiteral("B/P"), QStringLiteral("B")}));
        EXPECT_EQ(sets.baseCallSignCount, c.baseCallSignCount);
    }
    // An empty set brings the built-in list back, so tests that run later in the same process are
    // not affected.
    RejectedPrefixes::publish({});
}

TEST(LogIndexSets, ContactWithoutCallIsInNoIndex)
{
    LogCapture log;
    LogIndexSets sets;
    // Entity, confirmation and grid are filled in, so the empty sets below show that a missing
    // call keeps out the whole contact and not just its call.
    QSOObject qso = located(QString(), QStringLiteral("MA"), 291, QStringLiteral("Y"));
    qso.setGrid(QStringLiteral("FN42"));
    EXPECT_FALSE(sets.indexSetQSO(qso, kNow));
    EXPECT_TRUE(log.contains(QStringLiteral("indexSetQSO:error call:[]")));
    EXPECT_TRUE(sets.gridsInLogSet.isEmpty());
    EXPECT_TRUE(sets.dxccsInLogSet.isEmpty());
    EXPECT_TRUE(sets.baseCallSignCount.isEmpty());
}

TEST(LogIndexSets, GridsOfFourToSixCharactersAddTheirSquare)
{
    // Four, five and six characters give the first four in capitals, so "Fn42a" yields FN42. Three
    // or seven characters give nothing, though "fn42abc" begins with a square.
    const struct
    {
        const char *grid;
        const char *square; // "" for none
    } cases[] = {{"fn42", "FN42"}, {"fn42ab", "FN42"}, {"Fn42a", "FN42"}, {"fn4", ""}, {"fn42abc", ""}, {"", ""}};
    for (const auto &c : cases) {
        LogIndexSets sets;
        QSOObject qso = contact(QStringLiteral("K1ABC"));
        qso.setGrid(QString::fromLatin1(c.grid));
        sets.indexSetQSO(qso, kNow);
        // An empty text begins with the zero character, which selects the empty set here.
        const QSet<QString> expected = *c.square ? QSet<QString>{QString::fromLatin1(c.square)} : QSet<QString>{};
        EXPECT_EQ(sets.gridsInLogSet, expected) << c.grid;
    }
}

TEST(LogIndexSets, StatesProvincesAndEntitiesFollowTheEntity)
{
    LogIndexSets sets;
    // Lower-case state texts are stored in capitals, and without a confirmation MA stays out of
    // the confirmed sets.
    sets.indexSetQSO(located(QStringLiteral("K1ABC"), QStringLiteral("ma"), 291), kNow);
    // Under entity 1 the text ON is a province, and "LoTW" counts as a confirmation.
    sets.indexSetQSO(located(QStringLiteral("VE3ABC"), QStringLiteral("ON"), 1, QStringLiteral("LoTW")), kNow);
    // The same ON under entity 291 lands among the states, so the entity decides and not the text.
    sets.indexSetQSO(located(QStringLiteral("K2ABC"), QStringLiteral("ON"), 291), kNow);
    // Entity 6 also files its state with the states, and a lower-case "y" confirms as well as "Y".
    sets.indexSetQSO(located(QStringLiteral("KL7AB"), QStringLiteral("AK"), 6, QStringLiteral("y")), kNow);
    // "R" does not confirm, so HI and 110 count as worked but not as confirmed.
    sets.indexSetQSO(located(QStringLiteral("KH6AB"), QStringLiteral("HI"), 110, QStringLiteral("R")), kNow);
    // Entity 230 is recorded as worked, while its state text goes into neither states nor
    // provinces.
    sets.indexSetQSO(located(QStringLiteral("G4ABC"), QStringLiteral("XX"), 230), kNow);
    // Entity 0 is not entered and its state is dropped, yet the call still counts as worked and
    // confirmed.
    sets.indexSetQSO(located(QStringLiteral("ZZ1AB"), QStringLiteral("YY"), 0, QStringLiteral("Y")), kNow);

    EXPECT_EQ(sets.statesInLogSet,
              (QSet<QString>{QStringLiteral("MA"), QStringLiteral("ON"), QStringLiteral("AK"), QStringLiteral("HI")}));
    EXPECT_EQ(sets.statesConfirmedInLogSet, QSet<QString>{QStringLiteral("AK")});
    EXPECT_EQ(sets.provincesInLogSet, QSet<QString>{QStringLiteral("ON")});
    EXPECT_EQ(sets.provincesConfirmedInLogSet, QSet<QString>{QStringLiteral("ON")});
    EXPECT_EQ(sets.dxccsInLogSet, (QSet<int>{291, 1, 6, 110, 230}));
    EXPECT_EQ(sets.dxccsConfirmedInLogSet, (QSet<int>{1, 6}));
    EXPECT_EQ(sets.confirmedCallsInLogSet,
              (QSet<QString>{QStringLiteral("VE3ABC"), QStringLiteral("KL7AB"), QStringLiteral("ZZ1AB")}));
    // Every confirmed entry is also a worked one.
    EXPECT_TRUE(sets.callsInLogSet.contains(sets.confirmedCallsInLogSet));
    EXPECT_TRUE(sets.dxccsInLogSet.contains(sets.dxccsConfirmedInLogSet));
}

TEST(LogIndexSets, WorkedTodayHoldsCopiesOfContactsEndedWithinTheLastDay)
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(kNow, Qt::UTC);
    LogIndexSets sets;
    QSOObject noEnd = contact(QStringLiteral("A1A"));
    noEnd.setQso_done(QDateTime());
    QSOObject tomorrow = contact(QStringLiteral("B1B"));
    tomorrow.setQso_done(now.addDays(1));
    QSOObject recent = contact(QStringLiteral("C1C"));
    // The window runs from just under a day ago up to and including now: 23 hours ago is in,
    // exactly 86400 seconds ago is out, and one second ahead is out again.
    recent.setQso_done(now.addSecs(-23 * 3600));
    QSOObject old = contact(QStringLiteral("D1D"));
    old.setQso_done(now.addSecs(-86400));
    QSOObject justNow = contact(QStringLiteral("E1E"));
    justNow.setQso_done(now);
    QSOObject aSecondAhead = contact(QStringLiteral("F1F"));
    aSecondAhead.setQso_done(now.addSecs(1));
    // Pointers keep the list from copying the contacts. The order matters, since the array is
    // expected to hold C1C before E1E, as they were indexed.
    for (QSOObject *qso : {&noEnd, &tomorrow, &recent, &old, &justNow, &aSecondAhead})
        sets.indexSetQSO(*qso, kNow);

    QStringList calls;
    for (const QSORecord &qso : sets.workedTodayArray)
        calls.append(qso->call());
    EXPECT_EQ(calls, (QStringList{QStringLiteral("C1C"), QStringLiteral("E1E")})) << "nothing dated ahead of now";
    // Changing the original after indexing must not show in the array, which has to hold a contact
    // of its own.
    recent.setCall(QStringLiteral("CHANGED"));
    EXPECT_EQ(sets.workedTodayArray.at(0)->call(), QStringLiteral("C1C"));
}

TEST(LogIndexSets, CopiesStayAsTheyWereWhileTheOriginalGrows)
{
    LogIndexSets sets;
    sets.indexSetQSO(contact(QStringLiteral("K1ABC")), kNow);
    // Qt containers share their data until one side is written to, so growing and then emptying
    // the original must leave this copy with its single call.
    const LogIndexSets copy = sets;
    sets.indexSetQSO(contact(QStringLiteral("K2ABC")), kNow);
    sets.emptyIndexSets();
    EXPECT_EQ(copy.callsInLogSet, QSet<QString>{QStringLiteral("K1ABC")});
    EXPECT_TRUE(sets.callsInLogSet.isEmpty());
    EXPECT_TRUE(sets.baseCallSignCount.isEmpty());
}

TEST(LogIndexSets, BuildIndexesAWholeLogAndSummarises)
{
    QSOList log;
    log.append(makeQSORecord(located(QStringLiteral("K1ABC"), QStringLiteral("MA"), 291, QStringLiteral("Y"))));
    log.append(makeQSORecord(contact(QStringLiteral("k1abc/m"))));
    log.append(makeQSORecord(located(QStringLiteral("VE3X"), QStringLiteral("ON"), 1)));
    // Capitals make the calls K1ABC, K1ABC/M and VE3X, three different ones with two counted for
    // K1ABC. The middle contact has no entity, which leaves 291 and 1. All ended 30 days ago,
    // hence 0 for the last 24 hours.
    const LogIndexSets sets = LogIndexSets::build(log, kNow);
    EXPECT_EQ(sets.callsInLogSet.size(), 3);
    EXPECT_EQ(sets.baseCallSignCount.value(QStringLiteral("K1ABC")), 2);
    EXPECT_EQ(sets.summaryLine(), QStringLiteral("indexingSetsDone:unique calls: 3/1, grids: 0, state names: 1, "
                                                 "province names: 1, dxccs: 2 qsos last 24 hours: 0"));
}

} // namespace

// A loaded log holds each repeated value as one shared text, and the whole
// log's sets are built once per distinct text: they must come out as
// indexing the contacts one by one makes them, down to the order in which
// the sets iterate. The log mixes shared and own texts of equal values,
// case variants, states and provinces, confirmations, grids of every length,
// entities past the small ones, a contact worked today and one without call.
TEST(LogIndexSets, BuildingAWholeLogMatchesIndexingEachContact)
{
    QSOTextInterner interner;
    const auto shared = [&](const char *text) { return interner.sharedText(text, int(qstrlen(text))); };
    const char *calls[] = {"K1ABC", "k1abc", "K1ABC/P", "DL1XYZ", "W1AW", "VE3ZZZ", "G4ABC/M", "EA5XX"};
    const char *grids[] = {"FN42", "fn42ab", "JO62q", "FN4", "FN42abc", "IO91wm"};
    const char *states[] = {"MA", "ma", "ON", "TX", "QC"};
    // Each list is stepped through with a stride that shares no factor with its length, so 400
    // contacts reach every entry. Calls and entities both repeat after 8, which ties each call
    // text to one entity: VE3ZZZ, for instance, comes with entity 1.
    const int entities[] = {291, 1, 6, 110, 230, 0, 1500, -3};
    QSOList log;
    for (int index = 0; index < 400; ++index) {
        QSOObject qso = contact(QString());
        // own holds the texts that belong to this record and texts points at the shared ones. Both
        // are addressed by field number, and the two bit masks tell setTexts which fields are
        // given and which of those are shared.
        QString own[QSOObject::textFieldCount];
        const QSOSharedText *texts[QSOObject::textFieldCount] = {};
        quint64 fields = 0;
        quint64 sharedFields = 0;
        const auto put = [&](QSOObject::TextField field, const char *text) {
            // A field's bit is its enum number, and fields gets that bit whichever branch below
            // supplies the text.
            const quint64 bit = quint64(1) << int(field);
            fields |= bit;
            // Every third value a text of the record's own: equal values
            // need not share their characters.
            if (index % 3 == 0) {
                own[int(field)] = QString::fromLatin1(text);
            } else {
                texts[int(field)] = shared(text);
                sharedFields |= bit;
            }
        };
        // Contact 17 has an empty call and must appear in no set. As 17 % 3 is 2, that empty text
        // is a shared one.
        put(QSOObject::TextField::call, index == 17 ? "" : calls[(index * 7) % std::size(calls)]);
        put(QSOObject::TextField::grid, grids[(index * 5) % std::size(grids)]);
        put(QSOObject::TextField::state, states[(index * 3) % std::size(states)]);
        // Every fifth contact is confirmed. With index % 5 equal to 1 the state is always TX,
        // since 3 * index % 5 is then 3, so the confirmed states and provinces checked at the end
        // can come from that text alone.
        put(QSOObject::TextField::qsl_received, index % 5 == 1 ? "Y" : "N");
        qso.setTexts(fields, own, sharedFields, texts);
        qso.setDxcc_id(entities[(index * 11) % std::size(entities)]);
        // The one contact that ended within the last day, an hour before kNow. The others keep
        // their end of 30 days ago.
        if (index == 250)
            qso.setQso_done(QDateTime::fromMSecsSinceEpoch(kNow - 3600 * 1000, Qt::UTC));
        log.append(makeQSORecord(std::move(qso)));
    }

    // Sized as a whole log's sets are, since a set's size decides its order.
    LogIndexSets oneByOne;
    oneByOne.reserve(log.size());
    for (const QSORecord &qso : std::as_const(log))
        oneByOne.indexSetQSO(*qso, kNow);
    const LogIndexSets built = LogIndexSets::build(log, kNow);

    // Comparing two QSet values ignores order, so the entries are copied into lists, which compare
    // position by position.
    const auto inOrder = [](const auto &set) { return QList(set.begin(), set.end()); };
    EXPECT_EQ(inOrder(built.callsInLogSet), inOrder(oneByOne.callsInLogSet));
    EXPECT_EQ(inOrder(built.confirmedCallsInLogSet), inOrder(oneByOne.confirmedCallsInLogSet));
    EXPECT_EQ(built.baseCallSignCount, oneByOne.baseCallSignCount);
    // Equal hashes may still iterate differently, so the key order is compared as well as the
    // counts above.
    EXPECT_EQ(built.baseCallSignCount.keys(), oneByOne.baseCallSignCount.keys());
    EXPECT_EQ(inOrder(built.gridsInLogSet), inOrder(oneByOne.gridsInLogSet));
    EXPECT_EQ(inOrder(built.statesInLogSet), inOrder(oneByOne.statesInLogSet));
    EXPECT_EQ(inOrder(built.statesConfirmedInLogSet), inOrder(oneByOne.statesConfirmedInLogSet));
    EXPECT_EQ(inOrder(built.provincesInLogSet), inOrder(oneByOne.provincesInLogSet));
    EXPECT_EQ(inOrder(built.provincesConfirmedInLogSet), inOrder(oneByOne.provincesConfirmedInLogSet));
    EXPECT_EQ(inOrder(built.dxccsInLogSet), inOrder(oneByOne.dxccsInLogSet));
    EXPECT_EQ(inOrder(built.dxccsConfirmedInLogSet), inOrder(oneByOne.dxccsConfirmedInLogSet));
    // Asserted rather than expected, because first() on an empty list is not allowed.
    ASSERT_EQ(built.workedTodayArray.size(), 1);
    ASSERT_EQ(oneByOne.workedTodayArray.size(), 1);
    EXPECT_EQ(built.workedTodayArray.first()->call(), oneByOne.workedTodayArray.first()->call());
    // The log is not trivially small in any set.
    EXPECT_GE(built.callsInLogSet.size(), 5);
    EXPECT_GE(built.provincesConfirmedInLogSet.size(), 1);
    EXPECT_GE(built.statesConfirmedInLogSet.size(), 1);
}
