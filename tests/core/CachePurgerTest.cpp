/*
 * These tests run the cache purge on real files in temporary folders and look at what is left on
 * disk and in the log. Files get modification times counted back from one fixed instant, which the
 * fixture's clock also holds, so limits can be tested to the second. Most tests call the purge of
 * a single folder, which needs at least ten entries before it deletes anything, and therefore pad
 * their folders. The last two run the whole sweep over several cache folders, once normally and
 * once during shutdown.
 */
#include "core/CachePurger.h"

#include "platform/Clock.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

const QDateTime kNow(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);

class CachePurgerTest : public ::testing::Test
{
protected:
    CachePurgerTest()
        : clock(kNow)
    {
        root = TestEnvironment::makeTempDir(QStringLiteral("purge-caches-folder"));
    }

    QString folder(const QString &name) const
    {
        const QString path = root + QLatin1Char('/') + name;
        QDir().mkpath(path);
        return path;
    }

    // The ASSERT macros only leave this helper, not the test that called it, so a failed write is
    // reported while the test goes on.
    static void writeFile(const QString &path, qint64 ageSeconds, qint64 size = 16)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
        // The bytes must reach the file before its time is set, since a later write on closing
        // would replace that time with the present one.
        file.flush();
        ASSERT_TRUE(file.setFileTime(kNow.addSecs(-ageSeconds), QFileDevice::FileModificationTime));
    }

    // Fills a folder to the ten entries a purge needs before it looks.
    static void padWithYoungFiles(const QString &dir, int count)
    {
        // Age 0 keeps these files under every limit used here, and their extension differs from
        // the one being purged in all but one test.
        for (int i = 0; i < count; ++i)
            writeFile(dir + QStringLiteral("/pad%1.keep").arg(i), 0);
    }

    ManualClock clock;
    QString root;
};

TEST_F(CachePurgerTest, RemovesOnlyFilesStrictlyOlderThanTheLimitWithTheExtensionInAnyCase)
{
    const QString dir = folder(QStringLiteral("weather"));
    // This file is exactly as old as the limit and must stay, while one second more, as in the
    // next file, is enough for removal.
    writeFile(dir + "/exact.json", 86400);
    writeFile(dir + "/older.json", 86401);
    writeFile(dir + "/WEATHER.JSON", 90000);
    writeFile(dir + "/data.json.bak", 90000);
    writeFile(dir + "/old.xml", 90000);
    // The folder matches the extension but is not a file, so it must survive. It still counts as
    // an entry: five files, this folder and four pads make the ten that are needed.
    QDir().mkpath(dir + "/sub.json");
    padWithYoungFiles(dir, 4);

    CachePurger::purgeFilesAtPath(dir, 86400, QStringLiteral("json"));

    EXPECT_TRUE(QFileInfo::exists(dir + "/exact.json"));
    EXPECT_FALSE(QFileInfo::exists(dir + "/older.json"));
    EXPECT_FALSE(QFileInfo::exists(dir + "/WEATHER.JSON"));
    EXPECT_TRUE(QFileInfo::exists(dir + "/data.json.bak"));
    EXPECT_TRUE(QFileInfo::exists(dir + "/old.xml"));
    EXPECT_TRUE(QFileInfo::exists(dir + "/sub.json"));
}

TEST_F(CachePurgerTest, LooksNoFurtherIntoFoldersWithFewerThanTenEntries)
{
    const QString dir = folder(QStringLiteral("geonames"));
    // All nine files are old enough and have the right extension, so only the number of entries
    // can save them.
    for (int i = 0; i < 9; ++i)
        writeFile(dir + QStringLiteral("/old%1.json").arg(i), 100000);
    CachePurger::purgeFilesAtPath(dir, 86400, QStringLiteral("json"));
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 9);

    // The tenth entry need not match the extension. It lifts the count to ten, and the second call
    // then removes all nine old files and leaves this one.
    writeFile(dir + "/tenth.txt", 0);
    CachePurger::purgeFilesAtPath(dir, 86400, QStringLiteral("json"));
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{QStringLiteral("tenth.txt")});
}

TEST_F(CachePurgerTest, IgnoresShortLimitsShortPathsAndEmptyExtensions)
{
    const QString dir = folder(QStringLiteral("short-limit"));
    for (int i = 0; i < 10; ++i)
        writeFile(dir + QStringLiteral("/old%1.json").arg(i), 100000);
    // Each call breaks one rule only: the first limit is a second short of an hour, and the second
    // has a permitted limit but no extension.
    CachePurger::purgeFilesAtPath(dir, 3599, QStringLiteral("json"));
    CachePurger::purgeFilesAtPath(dir, 3600, QString());
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 10);

    // A nineteen-character path is refused before the folder is listed.
    const QString shortPath = QStringLiteral("/tmp/vlmr-purge-19c");
    ASSERT_EQ(shortPath.size(), 19);
    // The path is fixed rather than made fresh for each run, so leftovers from an interrupted run
    // are cleared first. It also lies outside the fixture's root and is removed again at the end.
    QDir(shortPath).removeRecursively();
    QDir().mkpath(shortPath);
    for (int i = 0; i < 10; ++i)
        writeFile(shortPath + QStringLiteral("/old%1.json").arg(i), 100000);
    CachePurger::purgeFilesAtPath(shortPath, 3600, QStringLiteral("json"));
    EXPECT_EQ(QDir(shortPath).entryList(QDir::Files).size(), 10);
    QDir(shortPath).removeRecursively();
}

TEST_F(CachePurgerTest, LogsTheSavedSizeInBytesKilobytesOrMegabytes)
{
    struct Case
    {
        qint64 bytes;
        QString line;
    };
    // 1024 bytes are still shown as bytes, 2048 / 1024 gives 2.0 KB, and 3145728 / 1048576 gives
    // 3.0 MB. The line ends with the folder's own name and the extension.
    const Case cases[] = {
        {1024, QStringLiteral("purgeFilesAtPath:    1024 By saved in sized0 .dat")},
        {2048, QStringLiteral("purgeFilesAtPath:     2.0 KB saved in sized1 .dat")},
        {3145728, QStringLiteral("purgeFilesAtPath:     3.0 MB saved in sized2 .dat")},
    };
    int index = 0;
    for (const Case &c : cases) {
        const QString dir = folder(QStringLiteral("sized%1").arg(index++));
        writeFile(dir + "/old.dat", 100000, c.bytes);
        // The nine pads bring the folder to ten entries but are not deleted, so their 16 bytes
        // each must not appear in the saved size.
        padWithYoungFiles(dir, 9);
        LogCapture log;
        CachePurger::purgeFilesAtPath(dir, 3600, QStringLiteral("dat"));
        EXPECT_TRUE(log.contains(c.line)) << log.lines().join('\n').toStdString();
    }

    const QString quiet = folder(QStringLiteral("nothing-expired"));
    // Here the pads do have the extension being purged and the folder is full enough, so the
    // missing log line is due to their age alone.
    padWithYoungFiles(quiet, 10);
    LogCapture log;
    CachePurger::purgeFilesAtPath(quiet, 3600, QStringLiteral("keep"));
    EXPECT_FALSE(log.hasLineStartingWith(QStringLiteral("purgeFilesAtPath:")));
}

TEST_F(CachePurgerTest, SweepEmptiesTheWeatherAndPlacemarkCachesOnTheirSchedules)
{
    AppFolderPaths paths;
    paths.darkSkyPath = folder(QStringLiteral("darksky"));
    paths.appleGeoPath = folder(QStringLiteral("placemarks"));
    paths.clubLogPath = folder(QStringLiteral("clublog"));
    // Each folder holds exactly ten entries. The expired files are a second past one day, fourteen
    // days and one hour, and the placemark of thirteen days shows that this cache is kept longer
    // than the others.
    writeFile(paths.darkSkyPath + "/weather.json", 86401);
    padWithYoungFiles(paths.darkSkyPath, 9);
    writeFile(paths.appleGeoPath + "/old.plist", 14 * 86400 + 1);
    writeFile(paths.appleGeoPath + "/young.plist", 13 * 86400);
    padWithYoungFiles(paths.appleGeoPath, 8);
    writeFile(paths.clubLogPath + "/calls.json", 3601);
    padWithYoungFiles(paths.clubLogPath, 9);

    LogCapture log;
    CachePurger().cleanUpFileCaches(paths);

    EXPECT_FALSE(QFileInfo::exists(paths.darkSkyPath + "/weather.json"));
    EXPECT_FALSE(QFileInfo::exists(paths.appleGeoPath + "/old.plist"));
    EXPECT_TRUE(QFileInfo::exists(paths.appleGeoPath + "/young.plist"));
    EXPECT_FALSE(QFileInfo::exists(paths.clubLogPath + "/calls.json"));
    EXPECT_TRUE(log.contains(QStringLiteral("cleanUpFileCaches:delete expired cache files...")));
    // The space after the colon keeps this from matching the start line checked above, so a second
    // line must have been logged.
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("cleanUpFileCaches: ")));
}

TEST_F(CachePurgerTest, SweepStartedWhileShuttingDownOnlyLogsStartAndEnd)
{
    AppFolderPaths paths;
    paths.darkSkyPath = folder(QStringLiteral("darksky-shutdown"));
    writeFile(paths.darkSkyPath + "/weather.json", 86401);
    padWithYoungFiles(paths.darkSkyPath, 9);

    LogCapture log;
    // The callback tells the sweep that the program is shutting down. The weather file is as old
    // as the one removed in the test before, so its survival shows that the folder was skipped.
    CachePurger([] { return true; }).cleanUpFileCaches(paths);

    EXPECT_TRUE(QFileInfo::exists(paths.darkSkyPath + "/weather.json"));
    EXPECT_EQ(log.lines().size(), 2) << log.lines().join('\n').toStdString();
}

} // namespace
