/*
 * Checks how a call sign becomes a country entity, using a small list written to a temporary data
 * folder. A look-up tries the cache, exact exceptions and the longest prefix with its corrections,
 * and combined calls are first split at the slash into their meaningful part. The tests follow the
 * cache counters, because a remembered or prefetched answer has to behave like a newly resolved
 * one. Lists must be loaded and drained before answers are expected, and the last tests cover the
 * times before a load, after shutdown and while another thread holds the lock.
 */
#include "reference/QBDXCCController.h"

#include "tests/reference/ReferenceTestSupport.h"
#include "tests/support/LogCapture.h"

#include <QFile>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// A small list with the lines the corrections and the examples need.
const QByteArray resolutionDxccList =
    "// test list\n"
    "\n"
    "K\tUnited States\tNA\t8\t5\t291\n"
    "W\tUnited States\tNA\t8\t5\t291\n"
    "KG4\tGuantanamo Bay\tNA\t11\t8\t105\n"
    "KC4\tUnited States\tNA\t8\t5\t291\n"
    "KH6\tHawaii\tOC\t61\t31\t110\n"
    "R\tEuropean Russia\tEU\t29\t16\t54\n"
    "UA\tEuropean Russia\tEU\t29\t16\t54\n"
    "RA0\tAsiatic Russia\tAS\t33\t19\t15\n"
    "UA9\tAsiatic Russia\tAS\t30\t17\t15\n"
    "RA2\tKaliningrad\tEU\t29\t15\t126\n"
    "UA2\tKaliningrad\tEU\t29\t15\t126\n"
    "VK\tAustralia\tOC\t55\t30\t150\n"
    "VK0\tAntarctica\tSA\t69\t39\t13\n"
    "CE9\tAntarctica\tSA\t73\t13\t13\n"
    "SV\tGreece\tEU\t28\t20\t236\n"
    "SV/A\tMount Athos\tEU\t28\t20\t180\n"
    "SY\tGreece\tEU\t28\t20\t236\n"
    "SZ\tGreece\tEU\t28\t20\t236\n"
    "XX\tNowhere\t\t\t\t0\n"
    "W1AW/KH6\tHawaii\tOC\t61\t31\t110\tE\n"
    "K1ABC\tHawaii\tOC\t61\t31\t110\tE\n"
    "K1ZERO\tNo Entity\t\t\t\t0\tE\n"
    "3Y0X\tPeter 1 Island\tSA\t72\t12\t199\tE\n"
    "3Y0J\tBouvet\tAF\t67\t38\t24\tE\n";

// Every test gets its own host and controller with the list already loaded. The cache starts
// without the calls a test asks for, so the first look-up of a call is a real resolution.
class DxccResolutionTest : public ::testing::Test
{
protected:
    DxccResolutionTest()
        : host("dxcc-resolution")
    {
        host.writeData("dxcclist.dat", resolutionDxccList);
        controller = std::make_unique<QBDXCCController>(&host);
        controller->loadDxccs();
        ReferenceTest::drainAll(*controller);
    }

    // Gives -1 when there is no record, which keeps that case apart from a record whose entity
    // number is 0.
    int resolve(const QString &prefix, const QString &suffix = QString(), bool exceptions = true)
    {
        const DxccPtr record = controller->getDXCCidFromPrefix(prefix, suffix, exceptions);
        return record ? record->dxcc_numeric : -1;
    }

    // Same convention as resolve, but for a whole call: the controller itself finds the parts
    // around the slash.
    int combined(const QString &call)
    {
        const DxccPtr record = controller->getDXCCFromCombinedCall(call);
        return record ? record->dxcc_numeric : -1;
    }

    FakeReferenceHost host;
    std::unique_ptr<QBDXCCController> controller;
};


TEST_F(DxccResolutionTest, LongestPrefixAndCorrections)
{
    struct Case
    {
        const char *prefix;
        const char *suffix;
        int expected;
    };
    // The suffix can override the prefix. UA9ABC alone falls under UA9, entity 15, but suffix 3
    // moves it to European Russia, 54, and suffix 2 to Kaliningrad, 126. The same digit on W1AW
    // changes nothing, as the rule is for Russian calls. Q1ABC matches no line and gives -1.
    const Case cases[] = {
        {"W1AW", "", 291},
        {"w1aw", "", 291},
        // KG4 with two letters after the digit is Guantanamo Bay, else the USA.
        {"KG4AB", "", 105},
        {"KG4A", "", 291},
        {"KG4ABC", "", 291},
        {"KG4", "", 105},
        // KC4 is Antarctica whatever the list says.
        {"KC4", "", 13},
        {"KC4AAA", "", 291},
        // One-digit call-area suffixes of Russian calls.
        {"UA9ABC", "3", 54},
        {"UA9ABC", "2", 126},
        {"UA1ABC", "9", 15},
        {"UA1ABC", "0", 15},
        {"UA1ABC", "1", 54},
        // Area 4 is the Volga, in Europe.
        {"UA9ABC", "4", 54},
        {"W1AW", "3", 291},
        // Country suffix: only the SV/A line counts.
        {"SV2XYZ", "A", 180},
        {"SV2XYZ", "a", 180},
        {"SV2XYZ", "", 236},
        {"SY2XYZ", "A", 236},
        {"VK0ABC", "", 13},
        {"VK2ABC", "", 150},
        {"Q1ABC", "", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(resolve(c.prefix, c.suffix), c.expected) << c.prefix << " / " << c.suffix;
}

TEST_F(DxccResolutionTest, TwoCharacterLineWithNumberZeroIsInvalidAndNotCached)
{
    // XX1ABC matches the XX line, which has number 0. The caller gets a record named Invalid and
    // not the list's own name, Nowhere.
    const DxccPtr record = controller->getDXCCidFromPrefix("XX1ABC", QString(), true);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->dxccEntity, "Invalid");
    EXPECT_EQ(record->dxcc_numeric, 0);
    // The cache must hold no entry at all here, which is different from an entry holding 0.
    EXPECT_FALSE(controller->readCache("XX1ABC").has_value());
}

TEST_F(DxccResolutionTest, ExceptionsAreExactAndCachedUnlessNumberZero)
{
    EXPECT_EQ(resolve("K1ABC"), 110);
    EXPECT_EQ(controller->readCache("K1ABC"), 110);
    // Exceptions are case-sensitive: the lower-case call takes the prefix path.
    controller->resetDxccCache();
    // The reset before this is needed because the cache ignores case: the 110 stored under K1ABC
    // would otherwise answer k1abc too.
    EXPECT_EQ(resolve("k1abc"), 291);
    EXPECT_EQ(controller->readCache("K1ABC"), 291);

    // An exception with number 0 is returned with its own name, unlike the prefix line above that
    // turned into Invalid. Neither is cached.
    const DxccPtr zero = controller->getDXCCidFromPrefix("K1ZERO", QString(), true);
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->dxccEntity, "No Entity");
    EXPECT_FALSE(controller->readCache("K1ZERO").has_value());

    // Without exceptions the prefix decides and nothing is cached.
    controller->resetDxccCache();
    EXPECT_EQ(resolve("K1ABC", QString(), false), 291);
    // Had 291 been stored, a later look-up with exceptions would take it from the cache and miss
    // the exception's 110.
    EXPECT_EQ(controller->dxccCacheSize(), 0);

    // A suffixed exception is found under base call, "/" and suffix.
    EXPECT_EQ(resolve("W1AW", "KH6"), 110);
    // The cache key joins base call and suffix with "~", while the exception itself is looked up
    // with "/".
    EXPECT_EQ(controller->readCache("W1AW~KH6"), 110);
    EXPECT_TRUE(controller->getDXCCException("W1AW/KH6"));
    EXPECT_FALSE(controller->getDXCCException("w1aw/kh6"));
}

TEST_F(DxccResolutionTest, CacheHitsGiveTheEntityRecordAndCountTowardsTheRate)
{
    // The first look-up can only miss. The second, in lower case, must hit the same entry, since
    // keys ignore case.
    EXPECT_EQ(resolve("KG4ABC"), 291);
    EXPECT_EQ(controller->cacheHits(), 0u);
    const DxccPtr hit = controller->getDXCCidFromPrefix("kg4abc", QString(), true);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->dxcc_numeric, 291);
    EXPECT_EQ(controller->cacheHits(), 1u);
    resolve("W1AW");
    // One hit and two misses so far, so the rate has to lie strictly between the two ends.
    EXPECT_GT(controller->cacheRate(), 0.0);
    EXPECT_LT(controller->cacheRate(), 100.0);
}

// A call with parts answered again (from the memo of whole calls) gives the
// record and the cache counts that resolving it anew gives.
TEST_F(DxccResolutionTest, AWholeCallAskedAgainAnswersAsResolvingItAnew)
{
    for (const char *text : {"KH6/W1AW", "W1AW/KH6", "W1AW/P", "UA9ABC/3", "SV1ABC/A", "K1ABC/KH6", "XX1/W1AW", "ZZ9/ZZ"}) {
        const QString call = QString::fromLatin1(text);
        DxccPtr answers[3];
        quint64 hits[3] = {};
        quint64 misses[3] = {};
        // The first round may miss and fill the cache, so its counts can differ. Rounds two and
        // three both start from a filled cache and must agree in record, hits and misses.
        for (int round = 0; round < 3; ++round) {
            const quint64 hitsBefore = controller->cacheHits();
            const quint64 missesBefore = controller->cacheMisses();
            answers[round] = controller->getDXCCFromCombinedCall(call);
            hits[round] = controller->cacheHits() - hitsBefore;
            misses[round] = controller->cacheMisses() - missesBefore;
        }
        EXPECT_EQ(answers[2], answers[1]) << text;
        EXPECT_EQ(hits[2], hits[1]) << text;
        EXPECT_EQ(misses[2], misses[1]) << text;
    }
}

// A prefetch lends the key it packed only to the same text: a call of the
// same length asked next has its own key, and its own cached entity.
TEST_F(DxccResolutionTest, APrefetchedCallLendsItsKeyToNoOtherCall)
{
    // Each pair has equal length, so length alone cannot tell the two apart. In the first three
    // pairs the entities differ, for example 110 for KH6AB and 291 for K1ABD; a borrowed key would
    // show up as the wrong number.
    const char *const pairs[][2] = {{"KH6AB", "K1ABD"}, {"K1ABD", "KH6AB"}, {"UA9AB", "UA1AB"}, {"w1aw", "W1AW"}};
    for (const auto &pair : pairs) {
        const QString prefetched = QString::fromLatin1(pair[0]);
        const QString asked = QString::fromLatin1(pair[1]);
        // The answer without any prefetch is the yardstick for both checks below.
        const int alone = combined(asked);
        combined(prefetched); // its entity now cached under its key
        controller->prefetchCall(prefetched);
        EXPECT_EQ(combined(asked), alone) << pair[0] << " prefetched, " << pair[1] << " asked";
        controller->prefetchCall(asked);
        EXPECT_EQ(combined(asked), alone) << pair[1] << " prefetched and asked";
    }
    // A call too long to keep leaves no key behind for an empty one.
    const QString longCall = QStringLiteral("KH6ABCDEFGHIJKLMNOP");
    // Caches 110 for a call of 19 characters. If the prefetch left its key behind, the empty call
    // below would get 110 instead of -1.
    combined(longCall);
    controller->prefetchCall(longCall);
    EXPECT_EQ(resolve(QString()), -1);
}

// A kept answer holds only while the cache and the list stay as they were.
TEST_F(DxccResolutionTest, AWholeCallIsResolvedAnewAfterTheCacheOrTheListChanged)
{
    // Asked repeatedly so that the answer is already a kept one when the cache and the list change
    // below.
    for (int round = 0; round < 3; ++round)
        EXPECT_EQ(combined("W1AW/KH6"), 110);
    EXPECT_EQ(combined("UA9ABC/3"), 54);
    EXPECT_EQ(combined("UA9ABC/3"), 54);

    // A memo that outlived the emptied cache would answer without storing.
    controller->resetDxccCache();
    EXPECT_EQ(combined("UA9ABC/3"), 54);
    EXPECT_GT(controller->dxccCacheSize(), 0);

    // The new list renumbers the W1AW/KH6 exception from 110 to 998, so an answer kept from the
    // old list is recognised by its number.
    QByteArray changed = resolutionDxccList;
    changed.replace("UA9\tAsiatic Russia\tAS\t30\t17\t15\n", "");
    changed.replace("UA\tEuropean Russia\tEU\t29\t16\t54\n", "UA\tRussia Reborn\tEU\t29\t16\t999\n");
    changed.replace("W1AW/KH6\tHawaii\tOC\t61\t31\t110\tE\n", "W1AW/KH6\tNowhere Now\tOC\t61\t31\t998\tE\n");
    host.writeData("dxcclist.dat", changed);
    controller->loadDxccs();
    ReferenceTest::drainAll(*controller);
    // 110 here would mean that the reload had not ended the life of the kept answer.
    EXPECT_EQ(combined("W1AW/KH6"), 998);
}

TEST_F(DxccResolutionTest, CombinedCallsUseTheMeaningfulPart)
{
    // Both orders give Hawaii, by different ways: KH6 in front is the deciding prefix, while
    // W1AW/KH6 is an exception line of its own.
    EXPECT_EQ(combined("KH6/W1AW"), 110);
    EXPECT_EQ(combined("W1AW/KH6"), 110);
    // P and QRP name no country, so the base call decides: W1AW stays 291, and UA9ABC/P stays 15.
    EXPECT_EQ(combined("W1AW/P"), 291);
    EXPECT_EQ(combined("W1AW/QRP"), 291);
    EXPECT_EQ(combined("UA9ABC/P"), 15);
    EXPECT_EQ(combined(""), -1);
    EXPECT_TRUE(controller->validDXCCPrefix("KH6"));
    EXPECT_FALSE(controller->validDXCCPrefix("P"));
    EXPECT_FALSE(controller->validDXCCPrefix(""));
    EXPECT_FALSE(controller->validDXCCPrefix("Q5"));
}

TEST_F(DxccResolutionTest, LookupsByNumberAndName)
{
    EXPECT_EQ(controller->getDXCCName(291), "United States");
    EXPECT_EQ(controller->getDXCCName(4242), "Unknown DXCC");
    EXPECT_EQ(controller->getDXCCByName("united states"), 291);
    EXPECT_EQ(controller->getDXCCByName(""), QBDXCCController::notFound);
    EXPECT_EQ(controller->getDXCCByName("Atlantis"), QBDXCCController::notFound);
    // All prefix lines with number 236 are joined. SV/A is missing because Mount Athos has its own
    // number, 180.
    EXPECT_EQ(controller->getDXCCPrefixList(236), "SV, SY, SZ");
    EXPECT_EQ(controller->getDXCCPrefixList(4242), "");
    EXPECT_EQ(controller->getContinentForDXCC(15), "AS");
    EXPECT_EQ(controller->getContinentForDXCC(4242), "");
    // Entities known only by an exception are still known by number and name.
    EXPECT_EQ(controller->getDXCCName(199), "Peter 1 Island");
    EXPECT_EQ(controller->getDXCCByName("BOUVET"), 24);
    // An entity without a prefix line lists its exception call instead.
    EXPECT_EQ(controller->getDXCCPrefixList(24), "3Y0J");
    ASSERT_TRUE(controller->getDXCCById(110));
    EXPECT_EQ(controller->dxccSnapshot()->dxccDictionary().value(150)->continent, "OC");
}

TEST_F(DxccResolutionTest, NothingAnsweredAfterShutDown)
{
    controller->shutDown();
    // After shutdown the look-ups by call give nothing, but the loaded lists stay readable by
    // number, as the name check below shows.
    EXPECT_EQ(resolve("W1AW"), -1);
    EXPECT_EQ(combined("W1AW"), -1);
    EXPECT_EQ(combined("KH6/W1AW"), -1);
    EXPECT_EQ(controller->getDXCCName(291), "United States");
    // No write was asked for in this test; shutDown saved the cache on its own.
    EXPECT_TRUE(QFile::exists(controller->dxccCachePath()));
}

TEST(DxccBeforeLoadTest, LookupsGiveEmptyResultsWithoutBlocking)
{
    FakeReferenceHost host("dxcc-before-load");
    host.writeData("dxcclist.dat", resolutionDxccList);
    QBDXCCController controller(&host);
    // Nothing is loaded yet, so this must come back at once with a null record instead of waiting
    // for a load.
    EXPECT_FALSE(controller.getDXCCFromCombinedCall("W1AW"));
    EXPECT_EQ(controller.getDXCCName(291), "Unknown DXCC");
    EXPECT_FALSE(controller.getDXCCById(291));
    // Before any load an unresolved call caches 0.
    EXPECT_EQ(controller.readCache("W1AW"), 0);
    controller.startLoads();
    ReferenceTest::drainAll(controller);
    // The 0 cached for W1AW before the load must not stick, or the call would stay unresolved even
    // with the list in place.
    EXPECT_EQ(controller.getDXCCFromCombinedCall("W1AW")->dxcc_numeric, 291);
}

TEST(DxccLockTest, LookupGivesUpAfterTheDeadline)
{
    FakeReferenceHost host("dxcc-lock");
    host.writeData("dxcclist.dat", resolutionDxccList);
    QBDXCCController controller(&host);
    controller.loadDxccs();
    ReferenceTest::drainAll(controller);
    // A short deadline keeps the test quick; the look-up below has to wait it out in full.
    controller.setCollectionsLockDeadline(std::chrono::milliseconds(50));

    LogCapture log;
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    // The lock is held by a second thread, so the look-up on this one has to wait for it. The flag
    // held is set only after the lock is taken, and the loop keeps the lock until release is set.
    std::thread holder([&] {
        controller.dxccCollectionsLock().lock("holder");
        held = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        controller.dxccCollectionsLock().unlock();
    });
    while (!held)
        std::this_thread::yield();
    // An expectation and not an assertion: returning early here would leave the thread unjoined,
    // and destroying it in that state ends the process.
    EXPECT_EQ(controller.getDXCCName(291), "Unknown DXCC");
    release = true;
    holder.join();
    EXPECT_TRUE(log.contains("_dxccCollectionsLock:timeout in getDXCCName"));
    // The timeout affects one look-up only. Once the lock is free, the same question gets its real
    // answer.
    EXPECT_EQ(controller.getDXCCName(291), "United States");
}

} // namespace
