// Prefix positions, country labels, cities and ZIP codes: the TAB field
// rules, the lookups' scoring and visiting order, and reloads of damaged files.

#include "reference/BearingPrefixIndex.h"
#include "reference/QBDXCCController.h"

#include "tests/reference/ReferenceTestSupport.h"
#include "tests/support/LogCapture.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// Gives a missing match a text of its own, so that tests can put "no entry" in the same comparison
// as a country name instead of following a null pointer.
QString bearingCountry(QBDXCCController &controller, const char *call)
{
    const BearingPtr found = controller.getBearing(QString::fromLatin1(call));
    return found ? found->country : QStringLiteral("(none)");
}

} // namespace

TEST(LocationListsTest, BearingFieldsAndSignConvention)
{
    FakeReferenceHost host("bearings-fields");
    // A usable line needs six fields: prefix, country, continent, zone, longitude and latitude.
    // The lines cover a comment, a CR LF ending, a field too few, a field too many and an empty
    // field.
    host.writeData("bearings.dat", "// comment\n"
                                   "K\tUnited States\tNA\t5\t75.5\t37.6\r\n"
                                   "VE\tCanada\tNA\t5\t78.75\n"
                                   "ZL\tNew Zealand\tOC\t32\t-174.0\t-41.0\textra\n"
                                   "VK\t\tOC\t30\t-134.0\t-25.0\n"
                                   "JA\tJapan\tAS\t25\t-139.75\t35.5\n");
    QBDXCCController controller(&host);
    ReferenceTest::loadAndWait(controller, &QBDXCCController::loadBearings);

    const auto list = controller.locationLists().bearingsArray();
    // K, ZL and JA remain. The seventh field of ZL is ignored, while the comment, VE and VK are
    // dropped.
    ASSERT_EQ(list->size(), 3);
    const BearingPtr usa = controller.getBearing(QStringLiteral("K1ABC"));
    ASSERT_NE(usa, nullptr);
    EXPECT_EQ(usa->country, QStringLiteral("United States"));
    EXPECT_EQ(usa->zone, QStringLiteral("5"));
    // The file counts west as positive and the list counts east as positive, so 75.5 is stored as
    // -75.5 and New Zealand's -174.0 as 174.0. The latitude keeps its sign.
    EXPECT_FLOAT_EQ(usa->longitude, -75.5f);
    EXPECT_FLOAT_EQ(usa->latitude, 37.6f);
    EXPECT_FLOAT_EQ(controller.getBearing(QStringLiteral("ZL1AA"))->longitude, 174.0f);
    // Five fields, and a double TAB that leaves the last field missing.
    EXPECT_EQ(bearingCountry(controller, "VE3ABC"), QStringLiteral("(none)"));
    EXPECT_EQ(bearingCountry(controller, "VK2ABC"), QStringLiteral("(none)"));
    // The line after the rejected ones must still load: a bad line costs only itself.
    EXPECT_EQ(bearingCountry(controller, "JA1ABC"), QStringLiteral("Japan"));
}

TEST(LocationListsTest, TabFieldsSkipControlCharacters)
{
    // A run of TABs counts as one separator, a control character is dropped, and a TAB at the end
    // adds no empty field. The literal is split after \x01 because the compiler would otherwise
    // read the "d" as another hex digit.
    EXPECT_EQ(LocationLists::tabFields(QStringLiteral("a\t\tb c\t\x01" "d\t"), 5),
              (QStringList{QStringLiteral("a"), QStringLiteral("b c"), QStringLiteral("d")}));
    // The second argument is an upper limit: with 2, the third field is left out and not joined to
    // the second.
    EXPECT_EQ(LocationLists::tabFields(QStringLiteral("a\tb\tc"), 2), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(LocationListsTest, PrefixScoringAndVisitingOrder)
{
    FakeReferenceHost host("bearings-scoring");
    // Middle entry (index 5) begins with "K".
    host.writeData("bearings.dat", "*X\tWild X\tEU\t1\t0\t0\n"
                                   "A*\tWild A\tEU\t1\t0\t0\n"
                                   "AB\tExact AB\tEU\t1\t0\t0\n"
                                   "C\tFirst C\tEU\t1\t0\t0\n"
                                   "KH6\tHawaii\tOC\t1\t0\t0\n"
                                   "KX\tSecond K\tEU\t1\t0\t0\n"
                                   "KY\tThird K\tEU\t1\t0\t0\n"
                                   "W1-N\tArea North\tNA\t1\t0\t0\n"
                                   "W1-S\tArea South\tNA\t1\t0\t0\n"
                                   "ZZ\tLast Z\tEU\t1\t0\t0\n"
                                   "ZY\tOther Z\tEU\t1\t0\t0\n");
    // Eleven entries make index 5 the middle one, "KX". A call whose first character sorts after
    // "K" is matched from the end of the list, any other from the start, and among equal scores
    // the entry met first wins.
    QBDXCCController controller(&host);
    ReferenceTest::loadAndWait(controller, &QBDXCCController::loadBearings);

    struct Case
    {
        const char *call;
        const char *expected;
    };
    // Several winners are met after a weaker entry, so that score and order are tested apart.
    // "AB1CD" meets "A*" before "AB", and "W1-N", visited backwards, meets "W1-S" before "W1-N";
    // both must still end at the better match. "KA1ABC" has only ties on its first letter, so
    // "KH6", the first of the K entries, wins.
    const Case cases[] = {
        {"AB1CD", "Exact AB"},    // exact scores 4, wildcard 3
        {"AQ1CD", "Wild A"},      // wildcard matches any character
        {"KH6ABC", "Hawaii"},
        {"KA1ABC", "Hawaii"},     // first character only: first K entry met, forwards
        {"Z1ABC", "Other Z"},     // first character only: visited backwards, last Z entry met first
        {"W1-S", "Area South"},   // call-area mark decides
        {"W1-N", "Area North"},
        {"Q1ABC", "Wild X"},      // a wild first character scores one for any call
        {"CQ1ABC", "First C"},    // ... less than a first character alike, though met first
        {"KXQ", "Second K"},
        {"kh6abc", "Hawaii"},
        {"", "(none)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(bearingCountry(controller, c.call), QLatin1String(c.expected)) << c.call;
}

TEST(LocationListsTest, ShippedBearingsAndCountriesLoad)
{
    FakeReferenceHost host("locations-shipped");
    // Nothing is written to the data folder in this test, so the lists have to come from the
    // shipped files.
    host.setShippedDataFilesPath(ReferenceTest::sourceDataFiles());
    QBDXCCController controller(&host);
    // Null means that no list has been loaded yet, which callers can tell apart from a loaded list
    // that is empty.
    EXPECT_EQ(controller.getCountries(), nullptr);
    ReferenceTest::loadAndWait(controller, &QBDXCCController::loadBearings);
    ReferenceTest::loadAndWait(controller, &QBDXCCController::loadCountries);

    EXPECT_EQ(bearingCountry(controller, "DL1ABC"), QStringLiteral("Fed. Rep. of Germany"));
    EXPECT_FLOAT_EQ(controller.getBearing(QStringLiteral("DL1ABC"))->longitude, 10.0f);
    const auto countries = controller.getCountries();
    ASSERT_NE(countries, nullptr);
    EXPECT_GT(countries->size(), 300);
    EXPECT_EQ(countries->constFirst()->country, QStringLiteral("Sov Mil Order of Malta"));
    EXPECT_DOUBLE_EQ(countries->constFirst()->longitude, 12.43);
}

TEST(LocationListsTest, CountriesMissingDamagedAndReloaded)
{
    FakeReferenceHost host("countries-reload");
    QBDXCCController controller(&host);
    // There is no file at all at this point, so the load must leave the list null and the loaded
    // flag unset.
    ReferenceTest::loadAndWait(controller, &QBDXCCController::loadCountries);
    EXPECT_EQ(controller.getCountries(), nullptr);
    EXPECT_FALSE(controller.countriesLoaded());

    // A first file that is not UTF-8 gives an empty list.
    host.writeData("countries.dat", "1A\t41.9\t12.4\tMalt\xff\n");
    {
        // The capture is limited to this block, so the error line has to come from this load.
        LogCapture log;
        ReferenceTest::loadAndWait(controller, &QBDXCCController::loadCountries);
        EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("loadCountries:Error:[")));
    }
    // After a damaged first file the list exists but is empty, unlike the null left by a missing
    // file.
    ASSERT_NE(controller.getCountries(), nullptr);
    EXPECT_TRUE(controller.getCountries()->isEmpty());

    host.writeData("countries.dat", "1A\t41.9\t12.4\tMalta\n3A\t43.7\t7.4\tMonaco\n");
    ReferenceTest::loadAndWait(controller, &QBDXCCController::loadCountries);
    ASSERT_EQ(controller.getCountries()->size(), 2);

    // A damaged update keeps the labels the map has.
    for (const QByteArray &damaged : {QByteArray(), QByteArray("only\tthree\tfields\n"), QByteArray("\xfe\xff")}) {
        // The damage is in turn an empty file, a line with three fields where a country needs
        // four, and bytes that are not UTF-8.
        host.writeData("countries.dat", damaged);
        // A fresh capture for each round keeps an error logged for one kind of damage from
        // satisfying the check for the next.
        LogCapture log;
        ReferenceTest::loadAndWait(controller, &QBDXCCController::loadCountries);
        EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("loadCountries:Error:[")));
        ASSERT_NE(controller.getCountries(), nullptr);
        // The two labels of the last good load must survive each of the damaged files in turn, not
        // just the first.
        EXPECT_EQ(controller.getCountries()->size(), 2);
    }
}

TEST(LocationListsTest, CityLookups)
{
    FakeReferenceHost host("cities");
    host.writeData("cities.dat", "Boston\tma\tUnited States\t42.36\t-71.06\n"
                                 "Portland\tME\tUnited States\t43.66\t-70.26\n"
                                 "Portland\tOR\tUnited States\t45.52\t-122.68\n"
                                 "Springfield\tIL\tUnited States\t39.8\t-89.64\n"
                                 "Springfield\tMA\tUnited States\t42.1\t-72.59\n"
                                 "London\t\tEngland\t51.5\n");
    // London's double TAB leaves it short of the five fields a city needs, so five entries are
    // loaded and index 2, the Oregon Portland, is the middle one. The visiting order checked below
    // depends on that count, so adding or removing a line can change which city is found.
    QBDXCCController controller(&host);
    ReferenceTest::loadAndWait(controller, &QBDXCCController::loadCities);

    // City and country match in any letter case, and the state "ma" from the file is stored as
    // "MA".
    const CityPtr boston = controller.getCity(QStringLiteral("boston"), QStringLiteral("MA"),
                                              QStringLiteral("united states"));
    ASSERT_NE(boston, nullptr);
    EXPECT_EQ(boston->state, QStringLiteral("MA"));
    // City longitudes are already east-positive in the file, so the sign is kept, unlike in the
    // bearings list.
    EXPECT_DOUBLE_EQ(boston->longitude, -71.06);
    // Middle entry "Portland": "P" visits forwards, "S" backwards.
    EXPECT_EQ(controller.getCity(QStringLiteral("Portland"), QString(), QStringLiteral("United States"))->state,
              QStringLiteral("ME"));
    // "S" sorts after "P", so the search starts at the end and meets the Massachusetts line before
    // the Illinois one.
    EXPECT_EQ(controller.getCity(QStringLiteral("Springfield"), QString(), QStringLiteral("United States"))->state,
              QStringLiteral("MA"));
    EXPECT_EQ(controller.getCity(QStringLiteral("Portland"), QStringLiteral("OR"), QStringLiteral("United States"))
                  ->latitude,
              45.52);
    // An empty state accepts any state, as the Portland lookup shows, but an empty country matches
    // nothing.
    EXPECT_EQ(controller.getCity(QStringLiteral("Boston"), QString(), QString()), nullptr);
    // A state that is given must match; the search does not fall back to the city in another
    // state.
    EXPECT_EQ(controller.getCity(QStringLiteral("Boston"), QStringLiteral("NY"), QStringLiteral("United States")),
              nullptr);
    EXPECT_EQ(controller.getCity(QStringLiteral("London"), QString(), QStringLiteral("England")), nullptr);
}

TEST(LocationListsTest, ZipCodesAreExactAndLaterLinesWin)
{
    FakeReferenceHost host("zips");
    // The codes are keys taken as they stand in the file. The second line begins with a space that
    // becomes part of its key, the third repeats the first key, and the last has three fields
    // where four are needed.
    host.writeData("zips.dat", "02134\t42.35\t-71.10\tAllston\r\n"
                               " 02135\t42.34\t-71.15\tBrighton\n"
                               "02134\t42.36\t-71.11\tAllston again\n"
                               "99999\t1\t2\n");
    QBDXCCController controller(&host);
    ReferenceTest::loadAndWait(controller, &QBDXCCController::loadZips);

    ASSERT_NE(controller.getZip(QStringLiteral("02134")), nullptr);
    // 42.36 comes from the third line, which replaced the 42.35 of the first.
    EXPECT_FLOAT_EQ(controller.getZip(QStringLiteral("02134"))->latitude, 42.36f);
    EXPECT_EQ(controller.getZip(QStringLiteral("02135")), nullptr);
    // The space is neither trimmed at loading nor at lookup, so only the text with the space finds
    // this entry.
    EXPECT_NE(controller.getZip(QStringLiteral(" 02135")), nullptr);
    EXPECT_EQ(controller.getZip(QStringLiteral("99999")), nullptr);
    EXPECT_EQ(controller.getZip(QString()), nullptr);
}

TEST(LocationListsTest, DamagedReloadsKeepThePreviousLists)
{
    FakeReferenceHost host("locations-damaged");
    host.writeData("bearings.dat", "K\tUnited States\tNA\t5\t91.87\t37.60\n");
    host.writeData("cities.dat", "Boston\tMA\tUnited States\t42.36\t-71.06\n");
    host.writeData("zips.dat", "02134\t42.35\t-71.10\tAllston\n");
    QBDXCCController controller(&host);
    // Good lists are loaded first, since the damaged reloads below need something to keep.
    controller.loadBearings();
    controller.loadCities();
    controller.loadZips();
    ReferenceTest::drainAll(controller);

    // The line has six well-formed fields and a country of 200000 characters, so its length is the
    // one reason for the bearings list to reject it.
    const QByteArray enormous = "K\t" + QByteArray(200000, 'x') + "\tNA\t5\t1\t1\n";
    struct Damage
    {
        const char *name;
        QByteArray bytes;
        // A piece of the message expected from each of the three loads for this kind of damage.
        const char *logLine;
    };
    const Damage damages[] = {
        {"empty", QByteArray(), ":Error:["},
        {"not UTF-8", QByteArray("K\tUnited\xc3\tNA\t5\t1\t1\n"), ":Error:[the text is not valid UTF-8]"},
        {"no usable line", QByteArray("// only a comment\nshort\tline\n"), ":Error:[no usable lines"},
        {"one enormous line", enormous, ":skipped 1 lines longer than"},
    };
    for (const Damage &damage : damages) {
        // The same bytes go into all three files, so each sample must be unusable for every one of
        // the lists.
        for (const char *file : {"bearings.dat", "cities.dat", "zips.dat"})
            host.writeData(QString::fromLatin1(file), damage.bytes);
        LogCapture log;
        controller.loadBearings();
        controller.loadCities();
        controller.loadZips();
        ReferenceTest::drainAll(controller);
        // Three matching lines means one from each list; a lower count shows that a loader
        // accepted the file or reported something else.
        EXPECT_EQ(log.count(QLatin1String(damage.logLine)), 3) << damage.name;
        // The rounds follow each other without a good reload between them, so the original entries
        // must outlast all four kinds of damage.
        EXPECT_EQ(bearingCountry(controller, "K1ABC"), QStringLiteral("United States")) << damage.name;
        EXPECT_NE(controller.getCity(QStringLiteral("Boston"), QStringLiteral("MA"), QStringLiteral("United States")),
                  nullptr)
            << damage.name;
        EXPECT_NE(controller.getZip(QStringLiteral("02134")), nullptr) << damage.name;
    }
}

TEST(LocationListsTest, DamagedDataFolderListsGiveWayToTheShippedOnes)
{
    FakeReferenceHost host(QStringLiteral("lists-fallback"));
    host.setShippedDataFilesPath(ReferenceTest::sourceDataFiles());
    // Four fields are too few for a bearing, so this copy has no usable line.
    host.writeData("bearings.dat", "not\ta\tbearings\tlist\n");
    // This line is well formed, but a list of one record is far smaller than the shipped one and
    // must give way to it as well.
    host.writeData("countries.dat", "XX\t10\t20\tOnly One\n");
    QBDXCCController controller(&host);
    ReferenceTest::loadAndWait(controller, &QBDXCCController::loadBearings);
    ReferenceTest::loadAndWait(controller, &QBDXCCController::loadCountries);

    EXPECT_NE(bearingCountry(controller, "JA1ABC"), QStringLiteral("(none)"));
    EXPECT_GT(controller.getCountries()->size(), 100);
    // Sorting lets the checks below use fixed positions, whichever notice was recorded first.
    QStringList notices = host.shippedNotices();
    notices.sort();
    ASSERT_EQ(notices.size(), 2);
    EXPECT_TRUE(notices[0].startsWith(QStringLiteral("bearings.dat | the data folder's copy could not be read")));
    EXPECT_TRUE(notices[1].startsWith(QStringLiteral("countries.dat | the data folder's copy holds 1 records")));
}

// The prefix lookup answers what a score of every entry gives, on the
// shipped list: calls made from its prefixes (whole, cut short, wild cards
// filled in, with a call-area mark) and random calls of a fixed seed.
TEST(LocationListsTest, BearingLookupAgreesWithScoringEveryEntry)
{
    FakeReferenceHost host("bearings-index");
    host.setShippedDataFilesPath(ReferenceTest::sourceDataFiles());
    QBDXCCController controller(&host);
    ReferenceTest::loadAndWait(controller, &QBDXCCController::loadBearings);
    const auto list = controller.locationLists().bearingsArray();
    // Makes sure that the full shipped list is in use; on a short list the comparison would prove
    // little.
    ASSERT_GT(list->size(), 7000);

    // A plain scan that serves as the yardstick. It follows the same rules as the lookup: the call
    // in capitals, the direction set by the middle entry, and the highest score. It shares
    // prefixScore with the index, so this test covers the choice of entries and not the scoring
    // itself.
    const auto scoreEveryEntry = [&list](const QString &call) -> BearingPtr {
        const QString upper = call.toUpper();
        if (upper.isEmpty())
            return nullptr;
        const QString &middle = list->at(list->size() / 2)->prefix;
        const bool backwards = !middle.isEmpty() && upper.at(0) > middle.at(0);
        BearingPtr answer;
        int best = 0;
        for (qsizetype step = 0; step < list->size(); ++step) {
            // Backwards, step 0 is the last entry: in a list of 7001, step 0 reads index 7000 and
            // step 7000 reads index 0.
            const BearingPtr &entry = list->at(backwards ? list->size() - 1 - step : step);
            const int score = BearingPrefixIndex::prefixScore(upper, entry->prefix);
            // Strictly greater, so the entry met first keeps its place among equal scores; with >=
            // the last one would win and the visiting order would be reversed.
            if (score > best) {
                best = score;
                answer = entry;
            }
        }
        return answer;
    };
    QStringList calls = {QStringLiteral("-"), QStringLiteral("*"), QStringLiteral("w1-s"), QStringLiteral("/P")};
    // Every fortieth prefix in a few forms: a scan of every entry is slow in
    // the sanitizer build.
    for (qsizetype at = 0; at < list->size(); at += 40) {
        // For a prefix "A*" this gives the calls "AQ1ABC", "AQ", "AQ-N" and "a*".
        QString filled = list->at(at)->prefix;
        filled.replace(u'*', u'Q');
        calls << filled + QStringLiteral("1ABC") << filled.left(2) << filled + QStringLiteral("-N")
              << list->at(at)->prefix.toLower();
    }
    // The fixed seed draws the same calls in each run, so a difference that was found can be
    // reproduced.
    QRandomGenerator random(148);
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/-*");
    // Every second character after first characters of many entries, and
    // calls cut to those two: the lookup narrows by both.
    for (QChar first : QStringLiteral("KWVJDEIO39")) {
        // Ten first characters with 39 second ones, in two forms each, add 780 calls, such as
        // "KA1ABC" and "KA".
        for (QChar second : alphabet)
            calls << QString(first) + second + QStringLiteral("1ABC") << QString(first) + second;
    }
    for (int i = 0; i < 100; ++i) {
        QString call;
        // The length, 1 to 8, is drawn once before the loop; drawn in the condition, it would
        // change at each step.
        for (int length = 1 + random.bounded(8); length > 0; --length)
            call += alphabet.at(random.bounded(int(alphabet.size())));
        calls << call;
    }
    int differences = 0;
    for (const QString &call : std::as_const(calls)) {
        // The pointers are compared, so the lookup must return the very same entry, not just one
        // with the same country. Each difference is counted, but only the first five are printed.
        if (controller.getBearing(call) != scoreEveryEntry(call) && ++differences <= 5)
            ADD_FAILURE() << "call " << call.toStdString();
    }
    EXPECT_EQ(differences, 0);
}
