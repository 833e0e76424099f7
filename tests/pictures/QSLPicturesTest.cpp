/*
 * Runs the picture store against temporary folders, from downloaded bytes through files and
 * thumbnails to the image shown for a spot or contact. PicturesFixture gives each test its own
 * folders, a FlagImages on the shipped flags and a QSLPictures built from both; its store helper
 * plays a finished download. Later tests cover the fallbacks when no picture exists, the use of
 * thumbnails by log and spots, a locked cache and the deletion of old files. Work that finishes on
 * other queues is awaited through TestWait, by a signal count or a log line.
 */
#include "core/AppFolderPaths.h"
#include "pictures/FlagImages.h"
#include "pictures/QSLPictures.h"
#include "core/UserAlert.h"
#include "log/store/QSODataSource.h"
#include "records/QSOObject.h"
#include "platform/DispatchQueue.h"
#include "platform/NamedLock.h"
#include "records/DXSpotObject.h"
#include "tests/pictures/PictureFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

constexpr qint64 kDaySeconds = 86400;

// The member order matters: pictures is constructed from paths and flags and, being declared last,
// is destroyed before them.
struct PicturesFixture : ::testing::Test
{
    AppFolderPaths paths;
    std::unique_ptr<FlagImages> flags;
    std::unique_ptr<QSLPictures> pictures;

    void SetUp() override
    {
        const QString base = TestEnvironment::makeTempDir(QStringLiteral("qsl_pictures"));
        paths.picPath = base + QStringLiteral("/Cached QSL Pics/");
        paths.thumbPath = base + QStringLiteral("/Cached Thumb Pics/");
        QDir().mkpath(paths.picPath);
        QDir().mkpath(paths.thumbPath);
        flags = std::make_unique<FlagImages>(TestEnvironment::sourceDir() + QStringLiteral("/data_files"));
        pictures = std::make_unique<QSLPictures>(paths, *flags);
    }
    // Presenters set by a test capture its local variables by reference, so the presenter is
    // removed before anything else can call it. Draining the main queue then lets pending work run
    // while pictures and flags still exist, since the members are destroyed only after TearDown.
    void TearDown() override
    {
        UserAlertPresenter::setPresenter({});
        DispatchQueue::main()->drain(TestWait::limit);
    }

    // Writes a file and, for a positive ageDays, moves its modification time that many days into
    // the past. The assertions return only from this helper, so a failed open is reported but the
    // test goes on.
    static void writeFile(const QString &path, const QByteArray &bytes, qint64 ageDays = 0)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // setFileTime needs an open file. The time is set after the first close, so that writing
        // the bytes cannot move it to the present again; ReadWrite keeps the contents, where
        // WriteOnly alone would empty the file.
        if (ageDays > 0) {
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-ageDays * kDaySeconds),
                             QFileDevice::FileModificationTime);
        }
    }
    static QDateTime modified(const QString &path)
    {
        return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
    }
    // The call serves both as the name and as the base for the path and the address, so a second
    // store for the same call goes to the same file.
    QImage store(const QString &call, const QByteArray &bytes)
    {
        return pictures->decodeWebImageData(bytes, call, call, pictures->fullPicPath(call),
                                            QStringLiteral("https://example.org/") + call + QStringLiteral(".jpg"),
                                            QString(), QString());
    }
};


TEST_F(PicturesFixture, FileNamesAreSafeNamesInsideTheirFolders)
{
    EXPECT_EQ(pictures->fullPicPath(QStringLiteral("k1abc")), paths.picPath + QStringLiteral("K1ABC.jpg"));
    EXPECT_EQ(pictures->fullPicPathHEIC(QStringLiteral("k1abc")), paths.picPath + QStringLiteral("K1ABC.heic"));
    // thumbPath already ends in a slash and another one is added, so the expected path holds two
    // in a row. File systems treat them as one.
    EXPECT_EQ(pictures->fullThumbPath(QStringLiteral("k1abc")), paths.thumbPath + QStringLiteral("/K1ABC.jpg"));
    EXPECT_EQ(pictures->fullPicPath(QString()), QString());
    EXPECT_EQ(pictures->fullThumbPath(QString()), QString());
    // A call from a callbook cannot climb out of the folder.
    for (const QString &path : {pictures->fullPicPath(QStringLiteral("../../x")),
                                pictures->fullThumbPath(QStringLiteral("../../x"))}) {
        // Each slash becomes an underscore and the letters become capitals: ../../x gives .._.._X,
        // a plain file name.
        EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral(".._.._X.jpg"));
        EXPECT_TRUE(QDir::cleanPath(path).startsWith(QDir::cleanPath(QFileInfo(path).absolutePath())));
    }
    LogCapture log;
    EXPECT_FALSE(store(QStringLiteral("../../x"), PictureFixtures::jpeg(300, 200)).isNull());
    EXPECT_TRUE(QFileInfo::exists(paths.picPath + QStringLiteral(".._.._X.jpg")));
}

TEST_F(PicturesFixture, DownloadedPictureIsStoredWithItsAddressAndThumbnailed)
{
    const QByteArray bytes = PictureFixtures::jpeg(300, 200);
    const QImage image = store(QStringLiteral("K1ABC"), bytes);
    ASSERT_EQ(image.size(), QSize(300, 200));
    const QString path = pictures->fullPicPath(QStringLiteral("K1ABC"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds the received bytes unchanged; the picture is not encoded again.
    EXPECT_EQ(file.readAll(), bytes);
    // Written through a temporary file: nothing else is left in the folder.
    EXPECT_EQ(QDir(paths.picPath).entryList(QDir::Files), QStringList{QStringLiteral("K1ABC.jpg")});
    const QString origin = QSLPictures::fileComment(path);
    if (!origin.isEmpty()) { // file systems without user attributes keep none
        EXPECT_EQ(origin, QStringLiteral("https://example.org/K1ABC.jpg"));
    }

    const QImage thumbnail = pictures->createThumbnailForCall(QStringLiteral("K1ABC"), image);
    // The height is brought to 64 and the width follows: 300 * 64 / 200 = 96.
    EXPECT_EQ(thumbnail.size(), QSize(96, 64));
    EXPECT_EQ(QImage(pictures->fullThumbPath(QStringLiteral("K1ABC"))).size(), QSize(96, 64));
    // Making a thumbnail fills both the file and the memory cache, so no separate addThumbnail is
    // needed.
    EXPECT_EQ(pictures->cachedThumbnailForKey(QStringLiteral("K1ABC")).size(), QSize(96, 64));
}

TEST_F(PicturesFixture, AnswersThatAreNoUsablePictureStoreNothing)
{
    const QByteArray full = PictureFixtures::jpeg(300, 200);
    const struct
    {
        const char *name;
        QByteArray bytes;
        // Text that the log must contain. Some cases stop at the open bracket, which leaves the
        // address after it uncompared.
        QString line;
    } cases[] = {
        {"narrow", PictureFixtures::jpeg(5, 400), QStringLiteral("decodeWebImageData:K1ABC file not written: imageSize:w:5, h:400")},
        {"error document", PictureFixtures::errorDocument(),
         QStringLiteral("decodeWebImageData:K1ABC no image, error:[The specified key does not exist.] imageUrl:[")},
        {"html page", QByteArrayLiteral("<html><body>Not here</body></html>"),
         QStringLiteral("decodeWebImageData:K1ABC [no image] imageUrl:[")},
        {"truncated jpeg", full.left(full.size() / 2), QStringLiteral("decodeWebImageData:K1ABC file not written: image not valid")},
        {"image bomb", PictureFixtures::pngClaiming(60000, 60000),
         QStringLiteral("decodeWebImageData:K1ABC file not written: image too large")},
        {"empty", QByteArray(), QStringLiteral("decodeWebImageData:K1ABC no image data imageUrl:[")},
    };
    for (const auto &c : cases) {
        // A new capture for each case keeps a line logged by an earlier case from satisfying this
        // one.
        LogCapture log;
        EXPECT_TRUE(store(QStringLiteral("K1ABC"), c.bytes).isNull()) << c.name;
        EXPECT_TRUE(log.contains(c.line)) << c.name << "\n" << qPrintable(log.lines().join(QLatin1Char('\n')));
        // The folder is shared by all cases, so it must be empty after each one, which also rules
        // out leftover temporary files.
        EXPECT_TRUE(QDir(paths.picPath).entryList(QDir::Files).isEmpty()) << c.name;
    }
    // The narrow picture makes no thumbnail either.
    LogCapture log;
    // Decoding the narrow JPEG directly gives a valid image, so the refusal below comes from the
    // size check of the thumbnail code itself.
    const QImage narrow = QImage::fromData(PictureFixtures::jpeg(5, 400));
    EXPECT_TRUE(pictures->createThumbnailForCall(QStringLiteral("K1ABC"), narrow).isNull());
    EXPECT_TRUE(log.contains(QStringLiteral("createThumbnailForCall:Source image for K1ABC too small w:5.000000, h:400.000000")));
    EXPECT_FALSE(QFileInfo::exists(pictures->fullThumbPath(QStringLiteral("K1ABC"))));
}

TEST_F(PicturesFixture, StoredPictureIsKeptWhenANewDownloadFails)
{
    ASSERT_FALSE(store(QStringLiteral("K1ABC"), PictureFixtures::jpeg(300, 200)).isNull());
    const QByteArray full = PictureFixtures::jpeg(300, 200);
    // A third of the JPEG still has a valid start, so the failure shows only when the picture is
    // decoded. The earlier file under the same path must survive that.
    EXPECT_TRUE(store(QStringLiteral("K1ABC"), full.left(full.size() / 3)).isNull());
    EXPECT_EQ(pictures->currentCachedImageForCall(QStringLiteral("K1ABC"), false).size(), QSize(300, 200));
}

TEST_F(PicturesFixture, AgedThumbnailIsRemadeFromThePictureElseStillShown)
{
    const QString thumb = pictures->fullThumbPath(QStringLiteral("K1ABC"));
    // The 48 x 64 size marks the old thumbnail; one remade from the 300 x 200 picture would be 96
    // x 64.
    writeFile(thumb, PictureFixtures::jpeg(48, 64), 200);
    const QDateTime aged = modified(thumb);

    // No picture: the old thumbnail still shows.
    EXPECT_EQ(pictures->thumbnailImageForCall(QStringLiteral("K1ABC")).size(), QSize(48, 64));
    // Showing the aged thumbnail must not rewrite it, or it would count as fresh from then on.
    EXPECT_EQ(modified(thumb), aged);

    // With the picture, a fresh thumbnail replaces it.
    pictures->purgeCachedThumbnailsWithKeys({QStringLiteral("K1ABC")});
    // At 250 days the picture is itself too old to count as current, yet it still serves as the
    // source for a new thumbnail.
    writeFile(pictures->fullPicPath(QStringLiteral("K1ABC")), PictureFixtures::jpeg(300, 200), 250);
    EXPECT_EQ(pictures->thumbnailImageForCall(QStringLiteral("K1ABC")).size(), QSize(96, 64));
    EXPECT_GT(modified(thumb), aged);
    // An old picture is not a fresh one.
    EXPECT_TRUE(pictures->currentCachedImageForCall(QStringLiteral("K1ABC"), false).isNull());
    // Passing true accepts a picture of this age, where false gives a null image for the same
    // file.
    EXPECT_FALSE(pictures->currentCachedImageForCall(QStringLiteral("K1ABC"), true).isNull());
}

TEST_F(PicturesFixture, FallbacksOfSpotsAndContacts)
{
    DXSpotObject spot;
    spot.baseCall = QStringLiteral("K1ABC");
    spot.combinedCallsign = QStringLiteral("K1ABC/P");
    spot.dxcc_country = QStringLiteral("UNITED STATES");
    const QImage usFlag(TestEnvironment::sourceDir() + QStringLiteral("/data_files/flags/United States.png"));
    ASSERT_FALSE(usFlag.isNull());
    // With no picture stored, a spot falls back to the flag of its country, for the thumbnail and
    // the full image alike.
    EXPECT_EQ(pictures->thumbnailImageForSpot(spot), usFlag);
    EXPECT_EQ(pictures->fullImageForSpot(spot), usFlag);

    QSOObject qso;
    qso.setCall(QStringLiteral("W1AW/4"));
    // No country is set on this contact, so the two requests part: the thumbnail becomes a drawn
    // 64 x 64 call sign card, the full image the unknown flag.
    const QImage card = pictures->thumbnailImageForQSO(qso);
    EXPECT_EQ(card.size(), QSize(64, 64));
    EXPECT_NE(card, flags->unknownFlag());
    EXPECT_EQ(pictures->fullImageForQSO(qso), flags->unknownFlag());

    // A stored picture wins, under the base call.
    ASSERT_FALSE(store(QStringLiteral("W1AW"), PictureFixtures::jpeg(300, 200)).isNull());
    EXPECT_EQ(pictures->thumbnailImageForQSO(qso).size(), QSize(96, 64));
    EXPECT_EQ(pictures->fullImageForQSO(qso).size(), QSize(300, 200));

    LogCapture log;
    // Without a call there is nothing to look up: the result is null, not the unknown flag, and
    // the error is logged.
    EXPECT_TRUE(pictures->thumbnailImageForSpot(DXSpotObject()).isNull());
    EXPECT_TRUE(pictures->fullImageForQSO(QSOObject()).isNull());
    EXPECT_TRUE(log.contains(QStringLiteral("thumbnailImageForSpot:Error:No Call sign")));
    EXPECT_TRUE(log.contains(QStringLiteral("fullImageForQSO:Error:No Call sign")));
}

TEST_F(PicturesFixture, ThumbnailInUseBySpotsOrTheLog)
{
    QSODataSource log(nullptr);
    QSOObject qso;
    qso.setCall(QStringLiteral("K1ABC/P"));
    qso.setQso_start(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    const QSORecord record = makeQSORecord(std::move(qso));
    // The index sets are built from the same record as the log, with a time in milliseconds:
    // 1700000000 seconds * 1000.
    ASSERT_TRUE(log.replaceLog({record}, LogIndexSets::build({record}, 1700000000000)));
    // The callback refers to the local log, so it must be taken back before the test ends;
    // pictures belongs to the fixture and lives longer.
    pictures->setLogHasBaseCall(
        [&log](const QString &baseCall) { return log.baseCallInLog(baseCall, QStringLiteral("thumbnailInUse")); });
    pictures->setSpotArrayHasBaseCall([](const QString &call) { return call == QStringLiteral("DL1XYZ"); });

    // The log holds only K1ABC/P, so this answer depends on the base call being derived from it.
    EXPECT_TRUE(pictures->thumbnailInUse(QStringLiteral("K1ABC")));
    // This call is not in the log; the spot callback alone is enough to make it count as in use.
    EXPECT_TRUE(pictures->thumbnailInUse(QStringLiteral("DL1XYZ")));
    EXPECT_FALSE(pictures->thumbnailInUse(QStringLiteral("G4XYZ")));
    EXPECT_FALSE(pictures->thumbnailInUse(QString()));
    pictures->setLogHasBaseCall({});
}

TEST_F(PicturesFixture, GuiThreadShowsTheNextFallbackWhileTheCacheIsLocked)
{
    // The cached thumbnail is 96 x 64 and there is no file behind it, so the size at the end
    // proves that the cache entry was used.
    pictures->addThumbnail(QImage(96, 64, QImage::Format_RGB32), QStringLiteral("K1ABC"));
    DXSpotObject spot;
    spot.baseCall = QStringLiteral("K1ABC");
    spot.combinedCallsign = QStringLiteral("K1ABC");
    spot.dxcc_country = QStringLiteral("UNITED STATES");
    int changed = 0;
    QObject::connect(pictures.get(), &QSLPictures::thumbnailsChanged, [&] { ++changed; });

    std::atomic<bool> held{false}, release{false};
    // The lock is taken on a second thread, because the test thread has to be the one that finds
    // it busy.
    std::thread holder([&] {
        pictures->thumbnailCacheLock().lock("test");
        held = true;
        while (!release)
            std::this_thread::yield();
        pictures->thumbnailCacheLock().unlock();
    });
    // Without this wait the requests below could run before the lock is taken and find the
    // thumbnail.
    ASSERT_TRUE(TestWait::until([&] { return held.load(); }));
    // A busy cache counts as a miss: the request returns the country flag instead of waiting for
    // the holder, which would never let go before release is set.
    EXPECT_EQ(pictures->thumbnailImageForSpot(spot), flags->flagImage(spot.dxcc_country, QString()));
    EXPECT_TRUE(pictures->cachedThumbnailForKey(QStringLiteral("K1ABC")).isNull());
    // The holder spins until this is set, so joining it first would never return.
    release = true;
    holder.join();
    // The signal tells views that showed a fallback to ask again, and the same request then gives
    // the cached thumbnail.
    EXPECT_TRUE(TestWait::until([&] { return changed > 0; }));
    EXPECT_EQ(pictures->thumbnailImageForSpot(spot).size(), QSize(96, 64));
}

TEST_F(PicturesFixture, OldPictureCommandDeletesYearOldFilesOfItsKinds)
{
    // Three groups of ten old files: JPEGs in the picture folder, and PNGs and JPEGs in the
    // thumbnail folder. Each folder also gets one file 10 days old, which must stay.
    for (int i = 0; i < 10; ++i) {
        writeFile(paths.picPath + QStringLiteral("OLD%1.jpg").arg(i), "x", 400);
        writeFile(paths.thumbPath + QStringLiteral("OLD%1.png").arg(i), "x", 400);
        writeFile(paths.thumbPath + QStringLiteral("OLD%1.jpg").arg(i), "x", 400);
    }
    writeFile(paths.picPath + QStringLiteral("NEW.jpg"), "x", 10);
    writeFile(paths.thumbPath + QStringLiteral("NEW.png"), "x", 10);

    QStringList buttons;
    // Index into the alert's buttons: 1 is Cancel and 0 is Delete. The presenter reads it by
    // reference, so changing it later changes the next reply.
    int answer = 1;
    UserAlertPresenter::setPresenter([&](const UserAlert &alert) {
        buttons = alert.buttons;
        alert.onDismiss(answer);
    });
    LogCapture log;
    pictures->removeOldQSLPics();
    ASSERT_TRUE(TestWait::until([&] { return log.contains(QStringLiteral("removeOldQSLPics:cancelled by user")); }));
    // Cancelling deletes nothing: the ten old pictures and NEW.jpg make 11.
    EXPECT_EQ(QDir(paths.picPath).entryList(QDir::Files).size(), 11);
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("Delete"), QStringLiteral("Cancel")}));

    answer = 0;
    int done = 0;
    // Connected before the command is started, so the signal cannot be missed.
    QObject::connect(pictures.get(), &QSLPictures::oldPicturesRemoved, [&] { ++done; });
    pictures->removeOldQSLPics();
    // The deletion goes on after the command returns, so the folders are looked at only once the
    // signal has come.
    ASSERT_TRUE(TestWait::until([&] { return done > 0; }));
    EXPECT_EQ(QDir(paths.picPath).entryList(QDir::Files), QStringList{QStringLiteral("NEW.jpg")});
    QStringList thumbs = QDir(paths.thumbPath).entryList({QStringLiteral("*.png")}, QDir::Files);
    EXPECT_EQ(thumbs, QStringList{QStringLiteral("NEW.png")});
    // Old JPEGs in the thumbnail folder are left alone; only its PNG files are subject to the
    // command.
    EXPECT_EQ(QDir(paths.thumbPath).entryList({QStringLiteral("*.jpg")}, QDir::Files).size(), 10);
    EXPECT_TRUE(log.contains(QStringLiteral("removeOldQSLPics:done")));
}

} // namespace
