/*
 * Runs QSL picture downloads from end to end against a local Python server that serves files
 * prepared in a temporary folder. StationPictures fetches through a real URLSession and reaches
 * the real QSLPictures and FlagImages through a thin host that only forwards. SetUp builds this
 * chain and counts each downloadFinished signal; lookUp waits for that count to rise, so the tests
 * read the wells only after a download has ended. The tests take a good picture, which is then
 * shown from the cache, answers that hold no usable picture, and addresses that are not web
 * addresses.
 */
#include "core/AppFolderPaths.h"
#include "pictures/FlagImages.h"
#include "pictures/QSLPictures.h"
#include "log/entry/StationPictures.h"
#include "log/entry/StationPicturesHost.h"
#include "platform/DispatchQueue.h"
#include "platform/URLSession.h"
#include "tests/pictures/PictureFixtures.h"
#include "tests/support/PythonTestServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The delegate's side of the wells, on real pictures and flags.
class PicturesHost : public StationPicturesHost
{
public:
    // Keeps references only, so both objects must outlive the host.
    PicturesHost(QSLPictures &pictures, FlagImages &flags) : m_pictures(pictures), m_flags(flags) {}
    QString fullPicPath(const QString &call) const override { return m_pictures.fullPicPath(call); }
    QImage currentCachedImageForCall(const QString &call, bool useOld) override
    {
        return m_pictures.currentCachedImageForCall(call, useOld);
    }
    QImage createThumbnailForCall(const QString &call, const QImage &image) override
    {
        return m_pictures.createThumbnailForCall(call, image);
    }
    QImage decodeWebImageData(const QByteArray &data, const QString &baseCall, const QString &combinedCall,
                              const QString &cachePath, const QString &imageUrl, const QString &caption,
                              const QString &country) override
    {
        return m_pictures.decodeWebImageData(data, baseCall, combinedCall, cachePath, imageUrl, caption, country);
    }
    QImage flagImage(const QString &country, const QString &callSign) override
    {
        return m_flags.flagImage(country, callSign);
    }
    QImage textImage(const QString &text, const QRectF &bounds, double fontSize) override
    {
        return FlagImages::textImage(text, bounds, fontSize);
    }

private:
    QSLPictures &m_pictures;
    FlagImages &m_flags;
};

// Members are destroyed in reverse order of declaration, so each object goes before those it was
// built from: the wells before the session and the host, the host before the pictures and flags.
// Keep that order when adding a member.
struct DownloadFixture : ::testing::Test
{
    QString served;
    AppFolderPaths paths;
    std::unique_ptr<FlagImages> flags;
    std::unique_ptr<QSLPictures> pictures;
    std::unique_ptr<PicturesHost> host;
    std::unique_ptr<URLSession> session;
    std::unique_ptr<StationPictures> wells;
    std::unique_ptr<PythonTestServer> server;
    // Counts up for the whole test and is not set back between look-ups, so callers compare it
    // with an earlier value.
    int finished = 0;

    void SetUp() override
    {
        const QString base = TestEnvironment::makeTempDir(QStringLiteral("picture_download"));
        served = base + QStringLiteral("/served");
        paths.picPath = base + QStringLiteral("/Cached QSL Pics/");
        paths.thumbPath = base + QStringLiteral("/Cached Thumb Pics/");
        for (const QString &folder : {served, paths.picPath, paths.thumbPath})
            QDir().mkpath(folder);
        const QByteArray jpeg = PictureFixtures::jpeg(300, 200);
        write(QStringLiteral("photo.jpg"), jpeg);
        // Half of the JPEG's bytes: it starts like a picture but breaks off, so decoding must
        // refuse it.
        write(QStringLiteral("cut.jpg"), jpeg.left(jpeg.size() / 2));
        write(QStringLiteral("error.xml"), PictureFixtures::errorDocument());
        write(QStringLiteral("page.html"), "<html><body>Login required</body></html>");
        // At four bytes a pixel, 60000 by 60000 would need 14.4 GB, so it has to be refused by its
        // claimed size before it is decoded.
        write(QStringLiteral("bomb.png"), PictureFixtures::pngClaiming(60000, 60000));
        server = std::make_unique<PythonTestServer>(QStringLiteral("app/picture_server.py"), QStringList{served});
        // A fatal failure here leaves SetUp and skips the test body, but TearDown still runs;
        // resetting the empty wells pointer there does nothing.
        ASSERT_TRUE(server->isRunning());

        flags = std::make_unique<FlagImages>(TestEnvironment::sourceDir() + QStringLiteral("/data_files"));
        pictures = std::make_unique<QSLPictures>(paths, *flags);
        host = std::make_unique<PicturesHost>(*pictures, *flags);
        URLSession::Configuration medium;
        medium.requestTimeout = std::chrono::milliseconds(500); // the stalled server, quickly
        medium.resourceTimeout = std::chrono::seconds(45);
        session = std::make_unique<URLSession>(QStringLiteral("test_medium_timeout"), medium);
        wells = std::make_unique<StationPictures>(
            host.get(), DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_lookup_qsl_image_download_queue")),
            PictureDownload::sessionFetch(*session));
        QObject::connect(wells.get(), &StationPictures::downloadFinished, [this] { ++finished; });
    }
    // The wells go first, then the blocks already waiting on the main queue run while the host,
    // the pictures and the session still exist.
    void TearDown() override
    {
        wells.reset();
        DispatchQueue::main()->drain(TestWait::limit);
    }
    // The bytes are flushed when the file goes out of scope, so they are complete before SetUp
    // starts the server. A failed open leaves only this helper, and the caller goes on.
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile file(served + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(server->port()).arg(path);
    }
    bool lookUp(const QString &call, const QString &address)
    {
        // Read before the call, so a download that finishes inside showQslPicForCall is counted
        // too.
        const int before = finished;
        wells->showQslPicForCall(call, call, call + QStringLiteral(" - United States"), address,
                                 QStringLiteral("United States"), true);
        return TestWait::until([&] { return finished > before; });
    }
};


TEST_F(DownloadFixture, PictureIsFetchedStoredThumbnailedAndShown)
{
    ASSERT_TRUE(lookUp(QStringLiteral("K1ABC"), url(QStringLiteral("photo.jpg"))));
    EXPECT_EQ(wells->well(0).image.size(), QSize(300, 200));
    EXPECT_TRUE(wells->well(0).scaled);
    EXPECT_EQ(wells->well(0).caption, QStringLiteral("K1ABC - United States"));
    EXPECT_TRUE(QFileInfo::exists(pictures->fullPicPath(QStringLiteral("K1ABC"))));
    // The thumbnail keeps the proportions: 300 by 200 brought to a width of 96 gives a height of
    // 96 * 200 / 300 = 64.
    EXPECT_EQ(QImage(pictures->fullThumbPath(QStringLiteral("K1ABC"))).size(), QSize(96, 64));
    EXPECT_EQ(wells->internetLookups.load(), 1u);
    EXPECT_FALSE(wells->downloading());

    // Next time it comes from the cache, in place, marked as cached.
    wells->showQslPicForCall(QStringLiteral("K1ABC"), QStringLiteral("K1ABC"), QStringLiteral("K1ABC - United States"),
                             url(QStringLiteral("photo.jpg")), QStringLiteral("United States"), true);
    // The full stop at the end is the mark of a cached picture. The check needs no wait because
    // the cache answers within the call.
    EXPECT_EQ(wells->well(0).caption, QStringLiteral("K1ABC - United States."));
    // The second look-up of the same call reused well 0 and did not take another well.
    EXPECT_TRUE(wells->well(1).image.isNull());
    EXPECT_EQ(wells->cachedLookups.load(), 1u);
}

TEST_F(DownloadFixture, BadAnswersStoreNothingAndShowTheFlag)
{
    const QImage flag = flags->flagImage(QStringLiteral("United States"), QString());
    const struct
    {
        // Each case has its own address, so the entry found in badImageUrlSet at the end can only
        // come from that case.
        const char *path;
        // Part of the expected log line. For missing.jpg, which SetUp does not write, it stops at
        // the bracket and leaves the error's wording open.
        const char *line;
    } cases[] = {
        {"cut.jpg", "decodeWebImageData:K1ABC file not written: image not valid"},
        {"error.xml", "decodeWebImageData:K1ABC no image, error:[The specified key does not exist.]"},
        {"page.html", "decodeWebImageData:K1ABC [no image]"},
        {"bomb.png", "decodeWebImageData:K1ABC file not written: image too large"},
        {"missing.jpg", "showQslPicForCall:K1ABC error:["},
        {"stall/photo.jpg", "showQslPicForCall:K1ABC error:[no answer within"},
    };
    for (const auto &c : cases) {
        // A new capture for each case, since the lines all name the same call and one from an
        // earlier case could match.
        LogCapture log;
        const QString address = url(QString::fromLatin1(c.path));
        ASSERT_TRUE(lookUp(QStringLiteral("K1ABC"), address)) << c.path;
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.line))) << c.path << "\n" << qPrintable(log.lines().join('\n'));
        EXPECT_TRUE(QDir(paths.picPath).entryList(QDir::Files).isEmpty()) << c.path;
        EXPECT_EQ(wells->well(0).image, flag) << c.path;
        EXPECT_FALSE(wells->well(0).scaled) << c.path;
        EXPECT_TRUE(wells->badImageUrlSet().contains(address)) << c.path;
    }
}

TEST_F(DownloadFixture, OnlyWebAddressesAreFetched)
{
    LogCapture log;
    // A refused address still ends in downloadFinished, so lookUp returns true although nothing
    // was fetched.
    ASSERT_TRUE(lookUp(QStringLiteral("K1ABC"), QStringLiteral("file:///etc/passwd")));
    EXPECT_TRUE(log.contains(QStringLiteral("showQslPicForCall:K1ABC error:[not an http or https address]")));
    EXPECT_TRUE(QDir(paths.picPath).entryList(QDir::Files).isEmpty());
    // Calls the fetch function directly, past the wells: the refusal comes back as error text in
    // the result.
    EXPECT_FALSE(PictureDownload::sessionFetch(*session)(QUrl(QStringLiteral("ftp://127.0.0.1/x.jpg"))).error.isEmpty());
}

} // namespace
