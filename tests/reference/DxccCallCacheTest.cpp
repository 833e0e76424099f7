// The call cache: pruning, dxcc.plist, reset, and updates on reload.

#include "reference/QBDXCCController.h"

#include "platform/KeyedArchive.h"
#include "tests/reference/ReferenceTestSupport.h"
#include "tests/support/LogCapture.h"

#include <QCborMap>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// K1ABC matches the K prefix line (291) but also has its own line whose seventh field is E, an
// exception. Its exact match gives 110, which the reload test relies on.
const QByteArray cacheDxccList = "K\tUnited States\tNA\t8\t5\t291\n"
                            "KH6\tHawaii\tOC\t61\t31\t110\n"
                            "K1ABC\tHawaii\tOC\t61\t31\t110\tE\n";

class DxccCallCacheTest : public ::testing::Test
{
protected:
    DxccCallCacheTest()
        : host("dxcc-cache")
    {
        host.writeData("dxcclist.dat", cacheDxccList);
        controller = std::make_unique<QBDXCCController>(&host);
        load();
    }

    // Pairs the load with a drain, so the checks that follow see the finished lists and cache.
    void load()
    {
        controller->loadDxccs();
        ReferenceTest::drainAll(*controller);
    }

    // Keys run from K0 to K(count-1), so a second fill with the same count overwrites entries
    // instead of adding to them.
    void fill(int count)
    {
        for (int i = 0; i < count; ++i)
            controller->cacheDXCCforPrefix(QStringLiteral("K%1").arg(i), 291);
    }

    FakeReferenceHost host;
    std::unique_ptr<QBDXCCController> controller;
};


TEST_F(DxccCallCacheTest, PrunedOnlyAboveFiftyThousandDownToTwentyFiveThousand)
{
    // Exactly 50000 entries must stay untouched. W1AW below is a new key and makes 50001, the
    // first size that triggers pruning.
    fill(50000);
    controller->pruneDxccCache();
    EXPECT_EQ(controller->dxccCacheSize(), 50000);

    LogCapture log;
    controller->cacheDXCCforPrefix("W1AW", 291);
    controller->pruneDxccCache();
    EXPECT_EQ(controller->dxccCacheSize(), 25000);
    EXPECT_TRUE(log.contains("dxccController:pruneDxccCache:down to 25000 items"));
}

TEST_F(DxccCallCacheTest, SurvivesARestartThroughItsFile)
{
    controller->getDXCCFromCombinedCall("K1AW");
    controller->getDXCCFromCombinedCall("KH6XYZ");
    // Stored in lower case and read back below as LOWER, because cache keys ignore case.
    controller->cacheDXCCforPrefix("lower", 7);
    controller->writeDXCCCache();
    ASSERT_TRUE(QFile::exists(controller->dxccCachePath()));

    // A second controller on the same host shares only the folder with the first, so whatever it
    // knows came from the file.
    QBDXCCController restarted(&host);
    LogCapture log;
    restarted.loadDxccs();
    ReferenceTest::drainAll(restarted);
    EXPECT_EQ(restarted.readCache("K1AW"), 291);
    EXPECT_EQ(restarted.readCache("kh6xyz"), 110);
    EXPECT_EQ(restarted.readCache("LOWER"), 7);
    EXPECT_TRUE(log.contains("loadDxccs:readDXCCCache:cache entries:3 path:"));
    EXPECT_EQ(restarted.getDXCCFromCombinedCall("K1AW")->dxcc_numeric, 291);
    // The three readCache calls above do not count as hits; only the real look-up of K1AW does.
    EXPECT_EQ(restarted.cacheHits(), 1u);
}

TEST_F(DxccCallCacheTest, MaintenancePrunesAndWritesUntilShutDown)
{
    fill(50001);
    controller->maintainDXCCCache();
    EXPECT_EQ(controller->dxccCacheSize(), 25000);
    ASSERT_TRUE(QFile::exists(controller->dxccCachePath()));
    // Removed so that a file found later could only come from a new write.
    QFile::remove(controller->dxccCachePath());

    fill(50001);
    controller->shutDown();
    // Shutting down writes the cache itself, so that file has to go before checking that
    // maintenance afterwards neither prunes nor writes.
    QFile::remove(controller->dxccCachePath());
    controller->maintainDXCCCache();
    EXPECT_GT(controller->dxccCacheSize(), 50000);
    EXPECT_FALSE(QFile::exists(controller->dxccCachePath()));
}

TEST_F(DxccCallCacheTest, ResetEmptiesTheCacheAndDeletesTheFile)
{
    controller->getDXCCFromCombinedCall("W1AW");
    controller->writeDXCCCache();
    LogCapture log;
    controller->resetDxccCache();
    EXPECT_EQ(controller->dxccCacheSize(), 0);
    EXPECT_FALSE(QFile::exists(controller->dxccCachePath()));
    EXPECT_TRUE(log.contains("dxccController:resetDxccCache:dxccCallCacheDictionary emptied"));
    EXPECT_TRUE(log.contains("dxccController:resetDxccCache plist deleted"));
}

TEST_F(DxccCallCacheTest, DamagedOrForeignCacheFilesStartEmpty)
{
    const QByteArray damaged[] = {
        "not an archive at all",
        KeyedArchive::encode(QCborValue(QStringLiteral("a text, not a map"))),
        QByteArray(),
    };
    for (const QByteArray &bytes : damaged) {
        ReferenceTest::writeFile(controller->dxccCachePath(), bytes);
        // An entry in memory before each load shows that a bad file leaves the cache empty rather
        // than keeping the old contents.
        controller->cacheDXCCforPrefix("W1AW", 291);
        load();
        EXPECT_EQ(controller->dxccCacheSize(), 0);
    }

    // Entries of the wrong kind are dropped, the rest kept.
    QCborMap mixed;
    mixed.insert(QStringLiteral("W1AW"), 291);
    mixed.insert(QStringLiteral("TEXT"), QStringLiteral("291"));
    // 2^40 is 1099511627776, too large for a 32-bit number, so the entry is dropped instead of
    // being cut down to a wrong entity.
    mixed.insert(QStringLiteral("HUGE"), qint64(1) << 40);
    mixed.insert(12, 291);
    ReferenceTest::writeFile(controller->dxccCachePath(), KeyedArchive::encode(mixed));
    load();
    EXPECT_EQ(controller->dxccCacheSize(), 1);
    EXPECT_EQ(controller->readCache("W1AW"), 291);
}

TEST_F(DxccCallCacheTest, ReloadMovesCachedCallsThatBecameExceptions)
{
    // Plays an answer cached before the list had the K1ABC exception. The load reads 291 from the
    // file, finds the exception line and corrects the entry to 110.
    controller->cacheDXCCforPrefix("K1ABC", 291);
    controller->writeDXCCCache();
    LogCapture log;
    load();
    EXPECT_EQ(controller->readCache("K1ABC"), 110);
    EXPECT_TRUE(log.contains("loadDXCCs:update:[K1ABC] from:[291] to dxcc:[110 Hawaii]"));
}

TEST_F(DxccCallCacheTest, UnwritableCacheFolderIsLogged)
{
    controller->getDXCCFromCombinedCall("W1AW");
    // With the folder gone, the write made by shutDown must fail. The logged count of 1 is the
    // single W1AW entry.
    ASSERT_TRUE(QDir(host.dataCachePath()).removeRecursively());
    LogCapture log;
    controller->shutDown();
    EXPECT_TRUE(log.contains("writeDXCCCache:Error writing _dxccCallCacheDictionary, 1 calls"));
}

} // namespace
