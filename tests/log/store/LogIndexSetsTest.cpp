#include "log/store/LogIndexSets.h"
#include "core/RejectedPrefixes.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

const qint64 kNow = QDateTime(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();

QSOObject contact(const QString &call)
{
    QSOObject qso;
    qso.setCall(call);
    qso.setQso_start(QDateTime::fromMSecsSinceEpoch(kNow, Qt::UTC).addDays(-30));
    qso.setQso_done(QDateTime::fromMSecsSinceEpoch(kNow, Qt::UTC).addDays(-30));
    return qso;
}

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
        RejectedPrefixes::publish(c.rejectedPrefixes);
        LogIndexSets sets;
        sets.indexSetQSO(contact(QStringLiteral("b/p")), kNow);
        sets.indexSetQSO(contact(QStringLiteral("B")), kNow);
        EXPECT_EQ(sets.callsInLogSet, (QSet<QString>{QStringLiteral("B/P"), QStringLiteral("B")}));
        EXPECT_EQ(sets.baseCallSignCount, c.baseCallSignCount);
    }
    RejectedPrefixes::publish({});
}

TEST(LogIndexSets, ContactWithoutCallIsInNoIndex)
{
    LogCapture log;
    LogIndexSets sets;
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
        const QSet<QString> expected = *c.square ? QSet<QString>{QString::fromLatin1(c.square)} : QSet<QString>{};
        EXPECT_EQ(sets.gridsInLogSet, expected) << c.grid;
    }
}

TEST(LogIndexSets, StatesProvincesAndEntitiesFollowTheEntity)
{
    LogIndexSets sets;
    sets.indexSetQSO(located(QStringLiteral("K1ABC"), QStringLiteral("ma"), 291), kNow);
    sets.indexSetQSO(located(QStringLiteral("VE3ABC"), QStringLiteral("ON"), 1, QStringLiteral("LoTW")), kNow);
    sets.indexSetQSO(located(QStringLiteral("K2ABC"), QStringLiteral("ON"), 291), kNow);
    sets.indexSetQSO(located(QStringLiteral("KL7AB"), QStringLiteral("AK"), 6, QStringLiteral("y")), kNow);
    sets.indexSetQSO(located(QStringLiteral("KH6AB"), QStringLiteral("HI"), 110, QStringLiteral("R")), kNow);
    sets.indexSetQSO(located(QStringLiteral("G4ABC"), QStringLiteral("XX"), 230), kNow);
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
    recent.setQso_done(now.addSecs(-23 * 3600));
    QSOObject old = contact(QStringLiteral("D1D"));
    old.setQso_done(now.addSecs(-86400));
    QSOObject justNow = contact(QStringLiteral("E1E"));
    justNow.setQso_done(now);
    QSOObject aSecondAhead = contact(QStringLiteral("F1F"));
    aSecondAhead.setQso_done(now.addSecs(1));
    for (QSOObject *qso : {&noEnd, &tomorrow, &recent, &old, &justNow, &aSecondAhead})
        sets.indexSetQSO(*qso, kNow);

    QStringList calls;
    for (const QSORecord &qso : sets.workedTodayArray)
        calls.append(qso->call());
    EXPECT_EQ(calls, (QStringList{QStringLiteral("C1C"), QStringLiteral("E1E")})) << "nothing dated ahead of now";
    recent.setCall(QStringLiteral("CHANGED"));
    EXPECT_EQ(sets.workedTodayArray.at(0)->call(), QStringLiteral("C1C"));
}

TEST(LogIndexSets, CopiesStayAsTheyWereWhileTheOriginalGrows)
{
    LogIndexSets sets;
    sets.indexSetQSO(contact(QStringLiteral("K1ABC")), kNow);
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
    const LogIndexSets sets = LogIndexSets::build(log, kNow);
    EXPECT_EQ(sets.callsInLogSet.size(), 3);
    EXPECT_EQ(sets.baseCallSignCount.value(QStringLiteral("K1ABC")), 2);
    EXPECT_EQ(sets.summaryLine(), QStringLiteral("indexingSetsDone:unique calls: 3/1, grids: 0, state names: 1, "
                                                 "province names: 1, dxccs: 2 qsos last 24 hours: 0"));
}

} // namespace
