/*
 * Checks the log search at two levels. The filter tests run LogSearchFilter over small lists in
 * memory, with no store, so that each rule for calls, bands, modes, dates and confirmations stands
 * alone. The search tests put a log into a QSODataSource, mark it open, run
 * LogSearch::findCallInLog and read the result back from the store's shown snapshot. Those tests
 * give the same answer twice over, by testing contacts one by one and by the call index, also
 * after the log was edited, replaced or held by a job. Expected lists are ordered, so a result in
 * the wrong order fails as well.
 */
#include "log/window/LogSearch.h"
#include "log/window/LogSearchFields.h"
#include "log/window/LogSearchFilter.h"
#include "core/ModeAndBandTables.h"
#include "core/UserAlert.h"
#include "log/store/LogIndexSets.h"
#include "log/store/NullLogStoreHost.h"
#include "log/store/QSODataSource.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Noon is the default so that a test caring only about the day can leave out the time.
QDateTime utc(int year, int month, int day, int hour = 12, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc());
}

// ---- The filters, on contacts in memory ----

struct FilterContact
{
    const char *call;
    const char *band;
    const char *mode;
    const char *satellite;
    qint64 seconds; // length of the contact; -1: no end time
};

// Every contact starts at 12:00:00 on 1 May 2024 and ends the given number of seconds later: 1200
// gives 12:20:00. A negative length leaves the end time unset, while 0 would set an end equal to
// the start.
QSORecord filterContact(const FilterContact &c)
{
    QSOObject qso;
    qso.setCall(QString::fromLatin1(c.call));
    qso.setBand_rx(QString::fromLatin1(c.band));
    qso.setMode(QString::fromLatin1(c.mode));
    qso.setSatellite(QString::fromLatin1(c.satellite));
    qso.setQso_start(utc(2024, 5, 1));
    if (c.seconds >= 0)
        qso.setQso_done(utc(2024, 5, 1).addSecs(c.seconds));
    return makeQSORecord(std::move(qso));
}

// Runs the filter directly and collects the calls in the log's order, as they are written in the
// contacts, so a comparison with an expected list checks order and spelling too.
QStringList matchingCalls(const LogSearchCriteria &criteria, const QSOList &log)
{
    const LogSearchFilter filter(criteria);
    QStringList calls;
    for (const QSORecord &qso : log)
        if (filter.matches(*qso))
            calls << qso->call();
    return calls;
}

// The contacts sit on the edges of the rules: 1200 and 1199 seconds lie on both sides of 20
// minutes, the bands 2M, 20M and 23CM share their first digit, and one satellite field holds a
// satellite while another holds EME.
QSOList filterLog()
{
    const FilterContact contacts[] = {
        {"K1AA", "2M", "FM", "", 1200},       {"K1BB", "20M", "SSB", "", 1199},
        {"K1CC", "23CM", "USB", "", -1},      {"W2DD", "2M", "FM", "AO-91", 60},
        {"W2EE", "2M", "CW", "EME", 60},      {"W2FF", "40M", "LSB", "", 3600},
        {"W2GG", "20M", "FT8", "", 60},
    };
    QSOList log;
    for (const FilterContact &c : contacts)
        log.append(filterContact(c));
    return log;
}

TEST(LogSearchFilterTest, RagChewBandAndModeFilters)
{
    buildModeAndBandTables();
    const QSOList log = filterLog();
    struct Case
    {
        // The category decides how the call text is read: 18 takes it as minutes, 1 compares it
        // with the call.
        int category;
        const char *call;
        const char *band;
        const char *mode;
        bool fuzzy;
        QStringList expected;
    };
    // The band text "2" finds 2M, 20M and 23CM but not 40M, while "20" leaves only 20M. "sat" and
    // "EME" look at the satellite field instead, a leading "!" turns them round, and case does not
    // matter. An EME contact is not a satellite one, so W2EE passes "!SAT". The fuzzy SSB row
    // takes FM, USB and LSB along but not CW or FT8. In the last row call and band must both fit,
    // which drops W2DD although it is on 2M.
    const Case cases[] = {
        // "Rag Chew" 20: 20 minutes exactly passes, 19:59 and no end time fail.
        {18, "20", "", "", false, {"K1AA", "W2FF"}},
        // Letters read as 0 minutes: every contact with both times.
        {18, "abc", "", "", false, {"K1AA", "K1BB", "W2DD", "W2EE", "W2FF", "W2GG"}},
        {1, "", "2", "", false, {"K1AA", "K1BB", "K1CC", "W2DD", "W2EE", "W2GG"}},
        {1, "", "20", "", false, {"K1BB", "W2GG"}},
        {1, "", "!SAT", "", false, {"K1AA", "K1BB", "K1CC", "W2EE", "W2FF", "W2GG"}},
        {1, "", "sat", "", false, {"W2DD"}},
        {1, "", "EME", "", false, {"W2EE"}},
        {1, "", "!eme", "", false, {"K1AA", "K1BB", "K1CC", "W2DD", "W2FF", "W2GG"}},
        // Fuzzy: every phone mode; plain: the modes containing the text.
        {1, "", "", "SSB", true, {"K1AA", "K1BB", "K1CC", "W2DD", "W2FF"}},
        {1, "", "", "ssb", false, {"K1BB"}},
        {1, "k1", "2", "", false, {"K1AA", "K1BB", "K1CC"}},
    };
    for (const Case &c : cases) {
        LogSearchCriteria criteria;
        criteria.callCategory = c.category;
        criteria.callText = QString::fromLatin1(c.call);
        criteria.bandText = QString::fromLatin1(c.band);
        criteria.modeText = QString::fromLatin1(c.mode);
        criteria.fuzzyModes = c.fuzzy;
        // All rows share this one expectation, so the criteria are printed to tell which row
        // failed.
        EXPECT_EQ(matchingCalls(criteria, log), c.expected) << c.category << " " << c.call << " " << c.band << " " << c.mode;
    }
}

TEST(LogSearchFilterTest, CategoriesOfTheCallAndCountryFields)
{
    // The three contacts differ in their times: the first has only a start, the second only an
    // end, the third neither. The date range checks at the end of the test depend on this.
    QSOObject a;
    a.setCall(QStringLiteral("VE3ABC/P"));
    a.setLast_name(QStringLiteral("Smith"));
    a.setDxcc_id(1);
    a.setIota(QStringLiteral("NA-001"));
    a.setMy_call(QStringLiteral("W1XYZ"));
    a.setQsl_received(QStringLiteral("LoTW"));
    a.setQso_start(utc(2024, 5, 1, 23, 59, 59));
    QSOObject b;
    b.setCall(QStringLiteral("K1ABC"));
    b.setLast_name(QStringLiteral("Jones"));
    b.setDxcc_id(291);
    b.setMy_call(QStringLiteral("N1ZZZ"));
    // One second after the first contact's start, and already on the next day, so a range ending
    // at 23:59:59 separates the two.
    b.setQso_done(utc(2024, 5, 2, 0, 0, 0));
    QSOObject c;
    c.setCall(QStringLiteral("K1ABCD"));
    // The objects are moved into the records, so a, b and c must not be read after this line.
    const QSOList log = {makeQSORecord(std::move(a)), makeQSORecord(std::move(b)), makeQSORecord(std::move(c))};
    // The set holds the call without its /P. The row looking for "vlmr" finds VE3ABC/P through it,
    // as that text is in none of the contact's own fields.
    const auto users = std::make_shared<const QSet<QString>>(QSet<QString>{QStringLiteral("VE3ABC")});

    struct Case
    {
        int callCategory;
        const char *callText;
        bool exact;
        int countryCategory;
        const char *countryText;
        QStringList expected;
    };
    // An empty call text lets every contact through, so the rows with a country text test that
    // field alone. Categories 5 and 6 are opposites: "291" gives K1ABC for 5 and the other two for
    // 6. Letters under 5 count as entity 0, which finds K1ABCD, whose entity was never set. With
    // the exact flag, "k1abc" no longer finds K1ABCD but still ignores case.
    const Case cases[] = {
        {1, "k1abc", false, 1, "", {"K1ABC", "K1ABCD"}},
        {1, "k1abc", true, 1, "", {"K1ABC"}},
        {3, "vlmr", false, 1, "", {"VE3ABC/P"}},
        {3, "mit", false, 1, "", {"VE3ABC/P"}},
        {5, "291", false, 1, "", {"K1ABC"}},
        {6, "291", false, 1, "", {"VE3ABC/P", "K1ABCD"}},
        {5, "abc", false, 1, "", {"K1ABCD"}},
        {15, "lotw", false, 1, "", {"VE3ABC/P"}},
        {1, "", false, 20, "n1z", {"K1ABC"}},
        {1, "", false, 9, "na-", {"VE3ABC/P"}},
        {1, "", false, 6, "1", {"K1ABC", "K1ABCD"}},
        // Categories without a country meaning let every contact pass.
        {1, "", false, 18, "20", {"VE3ABC/P", "K1ABC", "K1ABCD"}},
    };
    for (const Case &test : cases) {
        LogSearchCriteria criteria;
        criteria.callCategory = test.callCategory;
        criteria.callText = QString::fromLatin1(test.callText);
        criteria.exactCallSearch = test.exact;
        criteria.countryCategory = test.countryCategory;
        criteria.countryText = QString::fromLatin1(test.countryText);
        criteria.registeredUsers = users;
        EXPECT_EQ(matchingCalls(criteria, log), test.expected) << test.callCategory << " " << test.countryCategory;
    }

    // The date range filters without text, ends included, the end time
    // standing in for a missing start; a contact with neither fails.
    LogSearchCriteria range;
    range.callCategory = 19;
    range.rangeStart = utc(2024, 5, 1, 0, 0, 0);
    range.rangeFinish = utc(2024, 5, 1, 23, 59, 59);
    EXPECT_EQ(matchingCalls(range, log), QStringList{QStringLiteral("VE3ABC/P")});
    // Moving the end by one day takes in K1ABC, whose end time is 00:00:00 on 2 May. K1ABCD stays
    // out, as it has no time at all.
    range.rangeFinish = utc(2024, 5, 2, 23, 59, 59);
    EXPECT_EQ(matchingCalls(range, log), (QStringList{QStringLiteral("VE3ABC/P"), QStringLiteral("K1ABC")}));
    // The range carries no text in any field, yet it must count as a filter, or a search by dates
    // alone would be taken for an empty one.
    EXPECT_FALSE(LogSearchFilter(range).passesEverything());

    // What the search could not read is said, not guessed at.
    LogSearchCriteria letters;
    letters.callCategory = 5;
    letters.callText = QStringLiteral("abc");
    // The message quotes the text in capitals, although it was typed in small letters.
    EXPECT_EQ(LogSearchFilter(letters).inputProblem(), QStringLiteral("DXCC# \"ABC\" is not a number, 0 is used"));
    // The start is now 1 June while the finish is still 2 May.
    range.rangeStart = utc(2024, 6, 1, 0, 0, 0);
    EXPECT_TRUE(LogSearchFilter(range).rangeReversed());
}

TEST(LogSearchFilterTest, ConfirmationFilterPopUp)
{
    QSOObject qso;
    // One field can name several services, so each must be found inside the longer text. LoTW is
    // here as sent only: "No LoTW Sent" fails while "No LoTW Received" passes.
    qso.setQsl_sent(QStringLiteral("LoTW, QSL Panel Mark Sent"));
    // Small letters on purpose: the choice "No eQSL Received" must still recognise it and fail.
    qso.setQsl_received(QStringLiteral("eqsl"));
    EXPECT_TRUE(LogSearchFilter::confirmationFilterPasses(QStringLiteral("All"), qso));
    EXPECT_FALSE(LogSearchFilter::confirmationFilterPasses(QStringLiteral("No eQSL Received"), qso));
    EXPECT_TRUE(LogSearchFilter::confirmationFilterPasses(QStringLiteral("No LoTW Received"), qso));
    EXPECT_FALSE(LogSearchFilter::confirmationFilterPasses(QStringLiteral("No LoTW Sent"), qso));
    EXPECT_TRUE(LogSearchFilter::confirmationFilterPasses(QStringLiteral("No QRZ Sent"), qso));
    EXPECT_FALSE(LogSearchFilter::confirmationFilterPasses(QStringLiteral("No QSL Mark Sent"), qso));
    // Compared with the contact's own status instead of a fixed value, so the test asks only that
    // "Confirmed" agrees with it and "Unconfirmed" is its opposite.
    EXPECT_EQ(LogSearchFilter::confirmationFilterPasses(QStringLiteral("Confirmed"), qso), qso.qslReceivedStatus());
    EXPECT_NE(LogSearchFilter::confirmationFilterPasses(QStringLiteral("Unconfirmed"), qso), qso.qslReceivedStatus());
}

// A big log is tested in parts side by side: the result is the one pass's,
// in the log's order, and the busy mark is free again.
TEST(LogSearchTest, ABigLogSearchedInPartsKeepsTheLogsOrder)
{
    // The log is given the host's address and the search is built on the log, so they are declared
    // in this order and destroyed in the reverse one.
    NullLogStoreHost host;
    QSODataSource log(&host);
    QSOList records;
    for (int index = 0; index < 60000; ++index) {
        QSOObject qso;
        // Index 1 gives K11 on 20M, 2 gives K12 on 40M and 3 gives W23 on 20M. Call and band both
        // fit when the index is odd and no multiple of 3, so 20000 of the 60000 contacts match,
        // spread evenly over the log.
        qso.setCall(QStringLiteral("%1%2").arg(index % 3 ? QStringLiteral("K1") : QStringLiteral("W2")).arg(index));
        qso.setBand_rx(index % 2 ? QStringLiteral("20M") : QStringLiteral("40M"));
        records.append(makeQSORecord(std::move(qso)));
    }
    ASSERT_TRUE(log.replaceLog(records, LogIndexSets()));
    log.setDataBaseOpen(true);
    LogSearchCriteria criteria;
    criteria.callText = QStringLiteral("k1");
    criteria.bandText = QStringLiteral("20");
    LogSearch search(log);
    const LogSearch::Outcome outcome = search.findCallInLog(criteria);
    ASSERT_EQ(outcome.kind, LogSearch::Outcome::Shown);
    QSOList expected;
    // The expected list comes from the same filter in a single pass, so this test is about
    // dividing the log and joining the results, not about the filter's rules.
    const LogSearchFilter filter(criteria);
    for (const QSORecord &qso : records)
        if (filter.matches(*qso))
            expected.append(qso);
    EXPECT_EQ(*log.shownLogSnapshot(), expected);
    EXPECT_EQ(outcome.count, expected.size());
    EXPECT_EQ(outcome.total, 60000);
    EXPECT_FALSE(log.dataBaseBusy());
}

// A call search keeps a copy of the log and an index of its calls between
// searches: what changes the log (a contact added or removed, a call edited
// and written) is found by the next search all the same.
TEST(LogSearchTest, CallSearchesFollowTheLogsChanges)
{
    NullLogStoreHost host;
    QSODataSource log(&host);
    const auto named = [](const char *call) {
        QSOObject qso;
        qso.setCall(QString::fromLatin1(call));
        return makeQSORecord(std::move(qso));
    };
    // K1AA is there twice and k1cc in small letters: a search has to show both copies and leave
    // the spelling as it is.
    QSOList records{named("K1AA"), named("W2BB"), named("k1cc"), named("W2DD"), named("K1AA")};
    ASSERT_TRUE(log.replaceLog(records, LogIndexSets()));
    log.setDataBaseOpen(true);
    LogSearch search(log);
    LogSearchCriteria criteria;
    criteria.callText = QStringLiteral("k1");
    // Captures by reference, so it searches with whatever the criteria hold when it is called. The
    // check inside is an EXPECT because a fatal assertion cannot be used in a function that
    // returns a value.
    const auto searchedCalls = [&] {
        EXPECT_EQ(search.findCallInLog(criteria).kind, LogSearch::Outcome::Shown);
        QStringList calls;
        for (const QSORecord &qso : *log.shownLogSnapshot())
            calls << qso->call();
        return calls;
    };
    // The first search after a change tests every contact; the one after
    // it goes by the call index: both find the same.
    const auto shownCalls = [&] {
        const QStringList everyContact = searchedCalls();
        search.finishCallIndex();
        EXPECT_EQ(searchedCalls(), everyContact) << "by the call index";
        return everyContact;
    };
    EXPECT_EQ(shownCalls(), (QStringList{"K1AA", "k1cc", "K1AA"}));
    EXPECT_EQ(shownCalls(), (QStringList{"K1AA", "k1cc", "K1AA"})) << "again on the kept copy";

    // An edit changes neither the number of contacts nor their places, so the length of the log
    // gives no sign that the kept index is out of date.
    records.at(1)->setCall(QStringLiteral("K1BB"));
    QSOList edited{records.at(1)};
    log.writeQSOsToDisk(edited, QStringLiteral("test"));
    EXPECT_EQ(shownCalls(), (QStringList{"K1AA", "K1BB", "k1cc", "K1AA"})) << "an edited call";

    // One contact goes and one comes, so the log again has five. AK1Z has the text in its middle,
    // which the index must find just as the plain pass does.
    records.removeAt(0);
    records.append(named("AK1Z"));
    ASSERT_TRUE(log.replaceLog(records, LogIndexSets()));
    EXPECT_EQ(shownCalls(), (QStringList{"K1BB", "k1cc", "K1AA", "AK1Z"})) << "removed and added";

    // Only one K1AA is left, since the first copy was removed above.
    criteria.callText = QStringLiteral("K1AA");
    criteria.exactCallSearch = true;
    EXPECT_EQ(shownCalls(), (QStringList{"K1AA"}));
    criteria.callText = QStringLiteral("k1cc");
    EXPECT_EQ(shownCalls(), (QStringList{"k1cc"})) << "an exact call ignores case";
}

// The log window has the calls and bands indexed as soon as the log changed;
// a search after that goes by the prepared index, and one after a later
// change does not trust an index of the log as it was.
TEST(LogSearchTest, PreparedIndexFollowsTheLog)
{
    NullLogStoreHost host;
    QSODataSource log(&host);
    const auto contact = [](const char *call, const char *band) {
        QSOObject qso;
        qso.setCall(QString::fromLatin1(call));
        qso.setBand_rx(QString::fromLatin1(band));
        return makeQSORecord(std::move(qso));
    };
    // K1EE has no band: it must turn up in a search by call and stay out of one by band.
    QSOList records{contact("K1AA", "20M"), contact("W2BB", "20M"), contact("K1CC", "40M"), contact("K1EE", "")};
    ASSERT_TRUE(log.replaceLog(records, LogIndexSets()));
    log.setDataBaseOpen(true);
    LogSearch search(log);
    LogSearchCriteria criteria;
    const auto searchedCalls = [&] {
        EXPECT_EQ(search.findCallInLog(criteria).kind, LogSearch::Outcome::Shown);
        QStringList calls;
        for (const QSORecord &qso : *log.shownLogSnapshot())
            calls << qso->call();
        return calls;
    };

    search.prepareCallIndex();
    search.finishCallIndex();
    // Call and band narrow each other: "K1" with "20" leaves K1AA alone. W2 and 40M are both in
    // the log but never in one contact, so the last row finds nothing, and the outcome is still
    // Shown.
    const struct
    {
        const char *call;
        const char *band;
        QStringList found;
    } cases[] = {
        {"K1", "", {"K1AA", "K1CC", "K1EE"}},
        {"", "20", {"K1AA", "W2BB"}},
        {"", "20m", {"K1AA", "W2BB"}},
        {"K1", "20", {"K1AA"}},
        {"K1", "40M", {"K1CC"}},
        {"W2", "40M", {}},
    };
    for (const auto &each : cases) {
        criteria.callText = QString::fromLatin1(each.call);
        criteria.bandText = QString::fromLatin1(each.band);
        EXPECT_EQ(searchedCalls(), each.found) << each.call << " " << each.band;
    }

    // Back to the call alone, so the band plays no part in the searches that follow.
    criteria.callText = QStringLiteral("K1");
    criteria.bandText.clear();
    records.append(contact("K1DD", "20M"));
    ASSERT_TRUE(log.replaceLog(records, LogIndexSets()));
    EXPECT_EQ(searchedCalls(), (QStringList{"K1AA", "K1CC", "K1EE", "K1DD"})) << "added after the index was made";

    // A job holding the log leaves the index as it is; the search after the
    // job still sees every contact.
    const LogBusyToken token = log.lockDatabase();
    ASSERT_TRUE(token);
    // K1AA leaves the log while the token is held, and the index is asked for before the unlock.
    // The unlock has to come before the search, which must then no longer show K1AA.
    records.removeAt(0);
    ASSERT_TRUE(log.replaceLog(records, LogIndexSets()));
    search.prepareCallIndex();
    search.finishCallIndex();
    ASSERT_TRUE(log.unlockDatabase(token));
    EXPECT_EQ(searchedCalls(), (QStringList{"K1CC", "K1EE", "K1DD"}));
}

// Through the index as without it, a call written in two cases counts once.
TEST(LogSearchTest, CallsFoundCountOnceInAnyCase)
{
    NullLogStoreHost host;
    QSODataSource log(&host);
    QSOList records;
    // Four contacts but three different calls, as K1AA and k1aa are the same station.
    for (const char *call : {"K1AA", "k1aa", "W2BB", "K1CC"}) {
        QSOObject qso;
        qso.setCall(QString::fromLatin1(call));
        qso.setBand_rx(QStringLiteral("20M"));
        records.append(makeQSORecord(std::move(qso)));
    }
    ASSERT_TRUE(log.replaceLog(records, LogIndexSets()));
    log.setDataBaseOpen(true);
    LogSearch search(log);
    LogSearchCriteria criteria;
    criteria.bandText = QStringLiteral("20");
    // The order matters: the first round searches before an index was asked for, the second after
    // it was prepared, on the same LogSearch.
    for (const bool indexed : {false, true}) {
        if (indexed) {
            search.prepareCallIndex();
            search.finishCallIndex();
        }
        const LogSearch::Outcome outcome = search.findCallInLog(criteria);
        EXPECT_EQ(outcome.count, 4) << indexed;
        EXPECT_EQ(outcome.calls, 3) << indexed;
        // The set holds calls in capitals, so k1aa adds no entry of its own.
        EXPECT_EQ(search.filteredCallsInLogSet(), (QSet<QString>{"K1AA", "W2BB", "K1CC"})) << indexed;
    }
}

} // namespace
