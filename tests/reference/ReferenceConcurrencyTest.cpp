// Lookups from several threads while the lists are reloaded under them.

#include "reference/QBDXCCController.h"

#include "tests/reference/ReferenceTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Two versions of the list that differ in every answer.
const QByteArray firstList = "K\tFirst\tNA\t8\t5\t291\n"
                             "KH6\tFirst Hawaii\tOC\t61\t31\t110\n"
                             "K1ABC\tFirst Hawaii\tOC\t61\t31\t110\tE\n";
// The entity numbers and zones match the first list and only the names change, so the name alone
// tells a reader which version answered.
const QByteArray secondList = "K\tSecond\tNA\t8\t5\t291\n"
                              "KH6\tSecond Hawaii\tOC\t61\t31\t110\n"
                              "K1ABC\tSecond Hawaii\tOC\t61\t31\t110\tE\n";

// The prefix K carries cqz 5 here, and the K line of both lists holds a 5 as well, so the readers'
// zone check expects the same answer whichever load ran last.
const QByteArray clubLogFile = "<clublog><entities><entity><adif>291</adif><name>USA</name></entity></entities>"
                               "<exceptions></exceptions><prefixes><prefix><call>K</call><entity>USA</entity>"
                               "<adif>291</adif><cqz>5</cqz></prefix></prefixes><invalid_operations>"
                               "</invalid_operations><zone_exceptions></zone_exceptions></clublog>";

} // namespace

TEST(ReferenceConcurrencyTest, ReadersSeeWholeListsWhileTheyAreReloaded)
{
    FakeReferenceHost host("reference-concurrency");
    host.writeData("dxcclist.dat", firstList);
    host.writeData("club_log.gz", ReferenceTest::gzip(clubLogFile));
    QBDXCCController controller(&host);
    // The first load must be complete before any reader starts, because a reader counts a null
    // record as a failure.
    controller.startLoads();
    ReferenceTest::drainAll(controller);

    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> readers;
    const char *calls[] = {"K1AW", "KH6XYZ", "K1ABC", "KH6/K1AW", "k1abc", "K1AW/P"};
    for (int t = 0; t < 4; ++t) {
        // t is copied because the loop changes it while the threads run; everything else is
        // captured by reference and outlives the threads, which are joined below.
        readers.emplace_back([&, t] {
            int i = t;
            while (!stop) {
                const DxccPtr record = controller.getDXCCFromCombinedCall(QString::fromLatin1(calls[i++ % 6]));
                // A reload may fall between two lookups, so either version is right here; a null
                // record or any other name is not.
                if (!record || !(record->dxccEntity.startsWith(QLatin1String("First"))
                                 || record->dxccEntity.startsWith(QLatin1String("Second"))))
                    ++failures;
                if (controller.suggestCqZoneForCall(QStringLiteral("K1AW")) != QLatin1String("5"))
                    ++failures;
                controller.getDXCCName(291);
                // The lock-free snapshot is one whole list: both entities of one version.
                const DxccPrefixTablesPtr published = controller.dxccSnapshot();
                // Both records come from the one snapshot held in published, so "First" must pair
                // with "First Hawaii"; "First" beside "Second Hawaii" would mean a mixed list.
                const DxccPtr usa = published->dxccDictionary().value(291);
                const DxccPtr hawaii = published->dxccDictionary().value(110);
                if (!usa || !hawaii || hawaii->dxccEntity != usa->dxccEntity + QLatin1String(" Hawaii"))
                    ++failures;
            }
        });
    }
    for (int round = 0; round < 20; ++round) {
        // Round 0 writes the second list because the first is already loaded, so each round really
        // changes the content.
        host.writeData("dxcclist.dat", round % 2 ? firstList : secondList);
        controller.loadDxccs();
        controller.loadClubLogCountries();
        if (round % 5 == 0)
            controller.resetDxccCache();
        controller.pruneDxccCache();
        // Waiting here keeps the next round from truncating dxcclist.dat while a queued load may
        // still be reading it.
        ReferenceTest::drainAll(controller);
    }
    // The flag must be set before the joins, or the readers would loop forever; destroying a
    // thread that was not joined would end the program.
    stop = true;
    for (std::thread &reader : readers)
        reader.join();
    EXPECT_EQ(failures.load(), 0);
}
