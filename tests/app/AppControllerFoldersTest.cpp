/*
 * Checks how the program lays out its folders on disk, names and ages its cache files, limits its
 * debug log and finds its shipped data. Most tests share a fixture that sets the paths and records
 * the exit status, then call checkFolders or a path function and look at the real file system.
 * They work below the home folder and the folders persist between tests, so several of them remove
 * leftovers first or clean up afterwards. The last groups use AppFolders and the static functions
 * without a controller.
 */
#include "app/AppController.h"
#include "app/AppFolders.h"
#include "core/UserAlert.h"
#include "platform/DispatchQueue.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cstdio>
#include <tuple>

namespace {

// exitStatus stays at -1 until the controller asks to terminate, so -1 means that the program
// would have gone on. The handler records the status instead of ending the test process.
struct FolderFixture : ::testing::Test
{
    AppController controller;
    int exitStatus = -1;

    void SetUp() override
    {
        controller.setTerminateHandler([this](int status) { exitStatus = status; });
        controller.setFolderPaths();
        controller.setCachePaths();
    }
};


TEST_F(FolderFixture, FreshProfileCreatesEveryFolder)
{
    controller.checkFolders();
    const AppFolderPaths &p = controller.paths();
    for (const QString &folder : {p.logPath, p.dataPath, p.bandPlansPath, p.adifConfirmationsPath, p.adifReportsPath,
                                  p.notePath, p.qslPath, p.voiceFilesPath, p.snapShotPath, p.dataCachePath, p.picPath,
                                  p.thumbPath, p.qrzXMLPath, p.clubLogPath, p.weatherAPIPath})
        EXPECT_TRUE(QFileInfo(folder).isDir()) << qPrintable(folder);
    // The folder paths end in a slash, and code that joins a file name to them relies on it. Tests
    // that need the folder's own name take off that last character.
    EXPECT_TRUE(p.qrzXMLPath.endsWith(QStringLiteral("/com.quenbrysoftware.Vellumar/Cached QRZ XML/")));
    EXPECT_TRUE(p.logPath.endsWith(QStringLiteral("/VLMR_Logs/")));
    EXPECT_EQ(exitStatus, -1);
    // The write probe leaves nothing behind.
    EXPECT_TRUE(QDir(p.logPath).entryList({QStringLiteral("*_time_stamp.txt")}).isEmpty());
}

TEST_F(FolderFixture, NoteFolderLinkResolvesToItsTarget)
{
    const QString target = QDir::homePath() + QStringLiteral("/elsewhere_notes");
    QDir().mkpath(target);
    QDir().mkpath(controller.paths().logPath);
    QString link = controller.paths().notePath;
    // Without the slash the path names the link itself, which is what must be created and removed;
    // with it, the path would refer to the folder behind the link.
    link.chop(1);
    // QFile::remove takes away a link or plain file left over from before but not a directory,
    // hence the second removal.
    QFile::remove(link);
    QDir(link).removeRecursively(); // an earlier test may have made the real folder
    ASSERT_TRUE(QFile::link(target, link));
    LogCapture log;
    controller.checkFolders();
    // The stored path is replaced by the link's target, with the closing slash added back.
    EXPECT_EQ(controller.paths().notePath, target + QLatin1Char('/'));
    EXPECT_TRUE(log.contains(QStringLiteral("resolveFolderAlias:resolved path:")));

    // The update thread checks the folders again while the log's queue reads
    // the note path: that check follows no link and writes no path.
    const QString other = QDir::homePath() + QStringLiteral("/other_notes");
    QDir().mkpath(other);
    // The link now leads elsewhere, so a second check that followed it would change notePath to
    // other_notes. Clearing the log makes the later search cover the second check only.
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(other, link));
    log.clear();
    controller.checkFolders();
    EXPECT_EQ(controller.paths().notePath, target + QLatin1Char('/'));
    EXPECT_FALSE(log.contains(QStringLiteral("resolveFolderAlias:")));
    // The link is taken away so that later tests can make a real notes folder under this name.
    QFile::remove(link);
}

TEST_F(FolderFixture, UnusableLogFolderStopsWithNonZeroStatus)
{
    // A plain file where the log folder should be: it can be neither made nor written.
    const QString logFolder = controller.paths().logPath;
    // checkFolders has not run yet, so the parent folder may not exist, and the blocking file
    // could not be created without it.
    QDir().mkpath(QFileInfo(logFolder.chopped(1)).path());
    // A log folder made by an earlier test would keep the plain file from taking its name.
    QDir(logFolder).removeRecursively();
    QFile blocker(logFolder.chopped(1));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    controller.checkFolders();
    EXPECT_EQ(exitStatus, 1);
    // Left in place, the file would make every later checkFolders on this profile fail.
    QFile::remove(logFolder.chopped(1));
}

TEST_F(FolderFixture, WriteProbeFailsWhereNothingCanBeWritten)
{
    QString error;
    EXPECT_FALSE(controller.canWriteFileAtPath(QString(), &error));
    // This folder exists, but the proc file system refuses new files even to root, so the probe
    // fails whichever user runs the tests. Permission bits on an ordinary folder would not stop
    // root.
    EXPECT_FALSE(controller.canWriteFileAtPath(QStringLiteral("/proc/self"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(controller.canWriteFileAtPath(QDir::homePath()));
}

TEST_F(FolderFixture, DebugLogIsRedirectedAndItsSizeWatched)
{
    StandardErrorGuard keepStandardError;
    controller.redirectConsoleLogToDocumentFolder();
    const QString path = controller.paths().debugLogFilePath;
    ASSERT_TRUE(QFileInfo::exists(path));
    // Pushes out text still held in the stderr buffer, so that it is in the file when it is read.
    std::fflush(stderr);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("stderr redirected to"));
    file.close();

    int switchedOff = 0;
    // Both switches add to one counter, and only when told to turn off, so 2 means that each
    // subsystem was switched off once.
    controller.registerDebugSwitch(QStringLiteral("rig"), [&](bool on) { switchedOff += on ? 0 : 1; });
    controller.registerDebugSwitch(QStringLiteral("rotor"), [&](bool on) { switchedOff += on ? 0 : 1; });

    struct Case { qint64 size; int lines; int switches; };
    // The sizes sit at the limits. 10485760 bytes is 10 times 1024 times 1024 and still passes
    // quietly; one byte more logs one line and turns both switches off. One byte above 100 times
    // 1024 times 1024 logs a second line, but each switch is still called only once.
    for (const Case c : {Case{10485760, 0, 0}, Case{10485761, 1, 2}, Case{104857601, 2, 2}}) {
        std::fflush(stderr);
        // Resizing sets the length without writing that much text, so even the largest case is
        // quick.
        ASSERT_TRUE(QFile::resize(path, c.size));
        switchedOff = 0;
        LogCapture log;
        controller.checkDebugLogSize();
        // Work handed to the main queue has to run before the lines and switch calls are counted.
        DispatchQueue::main()->drain(TestWait::limit);
        // The log counts a kb as 1000 bytes and the division drops the rest: 10485761 bytes appear
        // as 10485 kb.
        EXPECT_EQ(log.count(QStringLiteral("checkDebugLogSize:debug log file %1 kb").arg(c.size / 1000)), c.lines)
            << c.size;
        EXPECT_EQ(switchedOff, c.switches) << c.size;
    }
    // Empties the file, so the last case does not leave a log of over 100 million bytes behind.
    QFile::resize(path, 0);
}

TEST_F(FolderFixture, CachePathsAreSafeUpperCaseNames)
{
    EXPECT_EQ(controller.fullApplePlaceMarkPath(QStringLiteral("ab/c")),
              controller.paths().appleGeoPath + QStringLiteral("AB_C.plist"));
    // An empty name gives an empty path, not a file called just ".plist".
    EXPECT_EQ(controller.fullApplePlaceMarkPath(QString()), QString());
    // The dots stay but the slash does not, so this remains one file name and cannot lead to the
    // parent folder.
    EXPECT_EQ(controller.fullDarkSkyWeatherPath(QStringLiteral("../k1abc")),
              controller.paths().darkSkyPath + QStringLiteral(".._K1ABC.json"));
    EXPECT_TRUE(controller.fullOpenWeatherPath(QStringLiteral("x")).endsWith(QStringLiteral("/X.xml")));
}

TEST(CacheFreshness, AgeAndSizeDecide)
{
    const QString folder = QDir::homePath() + QStringLiteral("/fresh");
    QDir().mkpath(folder);
    const QString empty = folder + QStringLiteral("/empty.json");
    const QString full = folder + QStringLiteral("/full.json");
    // Opening for writing creates the file, and the temporary closes it at once, leaving zero
    // bytes.
    QFile(empty).open(QIODevice::WriteOnly);
    QFile f(full);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{}");
    // setFileTime works only on an open file, so the time is set back an hour before close().
    f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime);
    f.close();

    // A file without content counts as missing, however new it is and whatever the age limit.
    EXPECT_TRUE(AppController::cacheFileMissingOrOld(empty, 30));
    // The hour-old file is too old for a limit of 0 but fresh enough for a limit of 1, so the age
    // alone decides between these two checks.
    EXPECT_TRUE(AppController::cacheFileMissingOrOld(full, 0));
    EXPECT_FALSE(AppController::cacheFileMissingOrOld(full, 1));
    EXPECT_TRUE(AppController::cacheFileMissingOrOld(folder + QStringLiteral("/missing"), 1));
    EXPECT_TRUE(AppController::cacheFileOld(folder + QStringLiteral("/missing"), 1));
    EXPECT_TRUE(AppController::cacheFileMissingOrOld(QString(), 1));
}

TEST(AppFolders, EachCacheKindHasItsFolderAndExtension)
{
    // Stands without a controller; the two callbacks do nothing because this test only builds
    // paths and needs neither of them.
    AppFolders folders([](int) {}, [](const QString &, const QString &) {});
    folders.setCachePaths();
    const AppFolderPaths &p = folders.paths();
    using Kind = AppFolders::CacheKind;
    const std::tuple<Kind, QString, const char *> cases[] = {
        {Kind::DarkSkyWeather, p.darkSkyPath, ".json"},    {Kind::OpenWeather, p.openWeatherPath, ".xml"},
        {Kind::WeatherOnline, p.weatherOnlinePath, ".xml"}, {Kind::WeatherAPI, p.weatherAPIPath, ".json"},
        {Kind::ApplePlaceMark, p.appleGeoPath, ".plist"},   {Kind::GeonamesTimeZone, p.geoNamesPath, ".json"},
        {Kind::EarthtoolsTimeZone, p.earthToolsPath, ".xml"}};
    for (const auto &[kind, folder, extension] : cases) {
        EXPECT_EQ(folders.cachePath(kind, QStringLiteral("w1aw/p")), folder + QStringLiteral("W1AW_P") + QLatin1String(extension))
            << int(kind);
        EXPECT_TRUE(folders.cachePath(kind, QString()).isEmpty());
    }
}

// An installed program's data beside its share folder wins over the source
// tree a build was made from; with neither, one alert names both folders.
TEST(ShippedDataFiles, InstalledLayoutFirstThenSourceTree)
{
    const QString root = QDir::homePath() + QStringLiteral("/shipped_lookup");
    QDir(root).removeRecursively();
    const QString installed = root + QStringLiteral("/prefix/share/vellumar/data_files");
    const QString sourceTree = root + QStringLiteral("/source/data_files");
    // The first folder is worked out from the program's own directory: prefix/bin leads to
    // prefix/share/vellumar/data_files. The order of the list is the order of preference.
    const QStringList folders = AppFolders::shippedDataFilesFolders(root + QStringLiteral("/prefix/bin"),
                                                                    root + QStringLiteral("/source"));
    ASSERT_EQ(folders, (QStringList{installed, sourceTree}));

    struct Case { bool installedThere; bool sourceThere; QString found; };
    // With both folders present the installed one must win; with one present, that one is found
    // wherever it stands in the list.
    for (const Case &c : {Case{true, true, installed}, Case{false, true, sourceTree}, Case{true, false, installed}}) {
        // Starts each case from nothing, as a folder left by the case before would change which
        // one is found.
        QDir(root).removeRecursively();
        if (c.installedThere)
            QDir().mkpath(installed);
        if (c.sourceThere)
            QDir().mkpath(sourceTree);
        RecordingAlertPresenter alerts;
        EXPECT_EQ(AppFolders::firstExistingFolder(folders), c.found);
        EXPECT_TRUE(AppFolders::checkShippedDataFiles(folders));
        // An alert may still be waiting on the main queue, so it is drained before the list of
        // alerts is taken as empty.
        DispatchQueue::main()->drain(TestWait::limit);
        EXPECT_TRUE(alerts.alerts().isEmpty()) << qPrintable(c.found);
    }

    QDir(root).removeRecursively();
    RecordingAlertPresenter alerts;
    EXPECT_TRUE(AppFolders::firstExistingFolder(folders).isEmpty());
    EXPECT_FALSE(AppFolders::checkShippedDataFiles(folders));
    DispatchQueue::main()->drain(TestWait::limit);
    ASSERT_EQ(alerts.alerts().size(), 1);
    const UserAlert alert = alerts.alerts().first();
    EXPECT_TRUE(alert.informativeText.contains(installed)) << qPrintable(alert.informativeText);
    EXPECT_TRUE(alert.informativeText.contains(sourceTree)) << qPrintable(alert.informativeText);
}

// VELLUMAR_SOURCE_DIR must be defined as a string literal, because it is joined to the folder name
// at compile time. cleanPath then removes redundant separators, so the two paths compare as equal
// text.
TEST(ShippedDataFiles, TheRunningProgramFindsTheSourceTreeCopy)
{
    // The test program is not installed, so the source tree's copy is the one found.
    EXPECT_EQ(AppFolders::shippedDataFilesPath(), QDir::cleanPath(QStringLiteral(VELLUMAR_SOURCE_DIR "/data_files")));
}

} // namespace
