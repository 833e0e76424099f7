/*
 * Drives StationPictures without widgets and checks which picture the first well gets and when
 * earlier ones move along. FakeHost supplies cached pictures, flags and cards from tables the
 * tests fill, and a lambda stands in for the network on the download queue. Most tests call
 * show(), which waits until a started download is reported, and then read the wells and counters.
 * The sources covered are the cache, a disc file, addresses, flags and cards, and the last test
 * deals with an answer that comes too late.
 */
#include "log/entry/StationPictures.h"
#include "log/entry/StationPicturesHost.h"
#include "platform/DispatchQueue.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace {

QImage picture(int width, int height, QRgb colour = qRgb(200, 30, 30))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The delegate: a cache of fresh and old pictures, flags by country, and
// cards whose font size it remembers. A download of "picture" decodes.
class FakeHost : public StationPicturesHost
{
public:
    QHash<QString, QImage> fresh, old, flags;
    double cardFontSize = 0;
    bool cardsFail = false;

    QString fullPicPath(const QString &call) const override { return folder + QLatin1Char('/') + call + ".jpg"; }
    QImage currentCachedImageForCall(const QString &call, bool useOld) override
    {
        // A fresh picture wins whether or not old ones are allowed. With useOld false, a call
        // found just in the old table gives a null image.
        return fresh.contains(call) ? fresh.value(call) : useOld ? old.value(call) : QImage();
    }
    QImage createThumbnailForCall(const QString &, const QImage &image) override { return image; }
    // The calls whose answers were decoded and stored in the cache.
    QStringList decoded;
    QImage decodeWebImageData(const QByteArray &data, const QString &baseCall, const QString &, const QString &,
                              const QString &, const QString &, const QString &) override
    {
        // Nothing is written to disk here, so a file found at fullPicPath() cannot have come from
        // a download.
        decoded.append(baseCall);
        return data == "picture" ? picture(300, 200) : QImage();
    }
    QImage flagImage(const QString &country, const QString &) override { return flags.value(country); }
    QImage textImage(const QString &, const QRectF &bounds, double fontSize) override
    {
        cardFontSize = fontSize;
        return cardsFail ? QImage() : picture(int(bounds.width()), int(bounds.height()), qRgb(230, 230, 150));
    }

    QString folder = TestEnvironment::makeTempDir(QStringLiteral("station_pictures"));
};

struct PicturesTest : ::testing::Test
{
    FakeHost host;
    // Atomic because the fetch runs on the download queue while the test reads the count from its
    // own thread.
    std::atomic<int> fetches{0};
    QByteArray answer = "picture";
    std::unique_ptr<StationPictures> wells;
    int finished = 0;

    void SetUp() override
    {
        host.flags.insert(QStringLiteral("Japan"), picture(48, 32, qRgb(255, 255, 255)));
        wells = std::make_unique<StationPictures>(
            &host, DispatchQueue::createSerial(QStringLiteral("test_picture_download")), [this](const QUrl &) {
                // The address is ignored: the reply is whatever answer holds at that moment, so a
                // test sets answer before it calls show().
                ++fetches;
                return PictureDownload::Reply{answer, QString()};
            });
        QObject::connect(wells.get(), &StationPictures::downloadFinished, [this] { ++finished; });
    }
    void TearDown() override
    {
        // The pictures go first; then what is still queued for the main thread runs while the host
        // and the counters exist.
        wells.reset();
        DispatchQueue::main()->drain(TestWait::limit);
    }
    void show(const QString &call, const QString &caption, const QString &url = QString(), bool allowCache = true,
              const QString &country = QStringLiteral("Japan"))
    {
        // The count is taken before the call, so a report at any moment after it ends the wait.
        // Without a download there is nothing to wait for. A timeout in the ASSERT leaves this
        // helper but not the test that called it.
        const int before = finished;
        wells->showQslPicForCall(call, call, caption, url, country, allowCache);
        if (wells->downloading()) {
            ASSERT_TRUE(TestWait::until([&] { return finished > before; }));
        }
    }
};


TEST_F(PicturesTest, WellsThatDoNotFitTheWindowAreHidden)
{
    const QRectF second(895, 48, 468, 274), third(1375, 48, 468, 274);
    // The widths sit on both sides of each limit: the second well appears at 1207 and the third at
    // 1688. Both limits lie left of the wells' right edges, 895 + 468 = 1363 and 1375 + 468 =
    // 1843, so a well that is partly cut off still counts as shown.
    const struct
    {
        double width;
        bool secondHidden, thirdHidden;
    } cases[] = {{1206, true, true}, {1207, false, true}, {1687, false, true}, {1688, false, false}};
    for (const auto &c : cases) {
        wells->checkQSLImageButtonVisibility(c.width, second, third);
        EXPECT_EQ(wells->well(1).hidden, c.secondHidden) << c.width;
        EXPECT_EQ(wells->well(2).hidden, c.thirdHidden) << c.width;
        EXPECT_FALSE(wells->well(0).hidden);
    }
}

TEST_F(PicturesTest, NewStationsShiftTheWellsAndTheSameStationReplacesInPlace)
{
    host.fresh.insert(QStringLiteral("K1ABC"), picture(300, 200));
    show(QStringLiteral("K1ABC"), QStringLiteral("K1ABC - United States"));
    // A caption shown with a cached picture gets a full stop at its end; captions shown with a
    // flag stay as they were given.
    EXPECT_EQ(wells->well(0).caption, QStringLiteral("K1ABC - United States."));
    EXPECT_EQ(wells->cachedLookups.load(), 1u);

    // Same station again, from the cache: replaced, no shift.
    show(QStringLiteral("K1ABC"), QStringLiteral("K1ABC - United States"));
    EXPECT_TRUE(wells->well(1).image.isNull());
    EXPECT_TRUE(wells->well(1).caption.isEmpty());

    // A flag: unscaled in the first well; after a shift scaled unless 48 wide.
    show(QStringLiteral("JA1XYZ"), QStringLiteral("JA1XYZ - Japan"));
    // The new call pushes K1ABC to the second well, and JA2XYZ below pushes it on to the third.
    // Its 300 wide picture is scaled there, unlike the 48 wide flag that follows it.
    EXPECT_FALSE(wells->well(0).scaled);
    EXPECT_EQ(wells->well(1).caption, QStringLiteral("K1ABC - United States."));
    show(QStringLiteral("JA2XYZ"), QStringLiteral("JA2XYZ - Japan"));
    EXPECT_FALSE(wells->well(1).scaled); // the 48-wide flag moved on unscaled
    EXPECT_EQ(wells->well(2).caption, QStringLiteral("K1ABC - United States."));
    EXPECT_TRUE(wells->well(2).scaled);

    // An entity name with a dot: the same station shown twice shifts.
    host.flags.insert(QStringLiteral("St. Lucia"), picture(60, 40));
    // Both shows use the flag, so the caption gets no stop of its own, yet its text already holds
    // one in "St.". The second show therefore shifts where K1ABC above was replaced in place, and
    // the same caption stands in two wells.
    show(QStringLiteral("J68AB"), QStringLiteral("J68AB - St. Lucia"), QString(), true, QStringLiteral("St. Lucia"));
    show(QStringLiteral("J68AB"), QStringLiteral("J68AB - St. Lucia"), QString(), true, QStringLiteral("St. Lucia"));
    EXPECT_EQ(wells->well(1).caption, QStringLiteral("J68AB - St. Lucia"));
    EXPECT_TRUE(wells->well(1).scaled); // 60 wide: scaled once moved on
}

TEST_F(PicturesTest, FailedAndNoneAddressesAreNotFetchedAgainUntilAClick)
{
    // An address ending in None.jpg counts as no picture: it starts no download, and the flag is
    // shown at once.
    show(QStringLiteral("K1ABC"), QStringLiteral("K1ABC"), QStringLiteral("https://pics.example/None.jpg"));
    EXPECT_EQ(fetches.load(), 0);
    EXPECT_FALSE(wells->well(0).scaled); // its flag, without a download

    answer = "not a picture";
    const QString address = QStringLiteral("https://pics.example/k1abc.jpg");
    show(QStringLiteral("K1ABC"), QStringLiteral("K1ABC"), address);
    EXPECT_EQ(fetches.load(), 1);
    // The reply arrived but did not decode, which is enough to put the address in the bad set. The
    // next show with the cache allowed finds it there and makes no request, so both counters stay
    // at 1.
    EXPECT_TRUE(wells->badImageUrlSet().contains(address));
    EXPECT_FALSE(wells->well(0).scaled); // the flag took its place

    show(QStringLiteral("K1ABC"), QStringLiteral("K1ABC"), address);
    EXPECT_EQ(fetches.load(), 1);
    EXPECT_EQ(wells->internetLookups.load(), 1u);

    answer = "picture";
    // Passing false for allowCache plays the click: the bad set does not hold the request back,
    // and the picture that now decodes takes the address out of the set.
    show(QStringLiteral("K1ABC"), QStringLiteral("K1ABC"), address, false);
    EXPECT_EQ(fetches.load(), 2);
    EXPECT_EQ(wells->well(0).image.size(), QSize(300, 200));
    EXPECT_FALSE(wells->badImageUrlSet().contains(address));
}

// An address that gives nothing leaves no earlier station in the first
// well: the new one's flag takes it, else a card of its call.
TEST_F(PicturesTest, AnotherStationWithoutAPictureReplacesTheFlagShown)
{
    const QString none = QStringLiteral("https://pics.example/None.jpg");
    const QString germany = QStringLiteral("Fed. Rep. of Germany");
    // Black, while the fixture's flag for Japan is white and of the same size, so comparing the
    // images tells which country's flag is in the well.
    const QImage germanFlag = picture(48, 32, qRgb(0, 0, 0));
    host.flags.insert(germany, germanFlag);
    show(QStringLiteral("JA1XYZ"), QStringLiteral("JA1XYZ - Japan"));
    show(QStringLiteral("DL1ABC"), QStringLiteral("DL1ABC - Fed. Rep. of Germany"), none, true, germany);
    EXPECT_EQ(wells->well(0).caption, QStringLiteral("DL1ABC - Fed. Rep. of Germany"));
    EXPECT_EQ(wells->well(0).image, germanFlag);
    EXPECT_EQ(wells->well(1).caption, QStringLiteral("JA1XYZ - Japan"));

    const QString failed = QStringLiteral("https://pics.example/zz9zz.jpg");
    answer = "not a picture";
    // There is no flag for Atlantis, so this station ends with a card. The first show fetches and
    // fails, the German one has a None address, and the last finds its address in the bad set: one
    // fetch in all. By then the German flag is in the first well and must give way to the card.
    show(QStringLiteral("ZZ9ZZ"), QStringLiteral("ZZ9ZZ"), failed, true, QStringLiteral("Atlantis"));
    show(QStringLiteral("DL2ABC"), QStringLiteral("DL2ABC - Fed. Rep. of Germany"), none, true, germany);
    show(QStringLiteral("ZZ9ZZ"), QStringLiteral("ZZ9ZZ"), failed, true, QStringLiteral("Atlantis"));
    EXPECT_EQ(fetches.load(), 1) << "a failed address is not fetched again";
    EXPECT_EQ(wells->well(0).caption, QStringLiteral("ZZ9ZZ"));
    EXPECT_EQ(wells->well(0).image.size(), QSize(468, 274)) << "the card of the call";
}

TEST_F(PicturesTest, WithoutPictureOrFlagACardOfTheCallFillsTheFirstWell)
{
    // The capture has to exist before show(), as the missing flag is logged during that call.
    LogCapture log;
    show(QStringLiteral("ZZ9ZZ"), QStringLiteral("ZZ9ZZ"), QString(), true, QStringLiteral("Atlantis"));
    EXPECT_TRUE(log.contains(QStringLiteral("showQslPicForCall:Missing Country Flag 2:[Atlantis.png]")));
    EXPECT_EQ(wells->well(0).image.size(), QSize(468, 274));
    // The font size follows the width of the well: 468 / 12 = 39.
    EXPECT_DOUBLE_EQ(host.cardFontSize, 468 / 12.0);

    // An older cached picture comes before the flag.
    host.old.insert(QStringLiteral("JA1XYZ"), picture(200, 100));
    // The fixture has a flag for Japan, so the 200 by 100 size proves that the old picture was
    // chosen. Its caption gets the stop of a cached picture too.
    show(QStringLiteral("JA1XYZ"), QStringLiteral("JA1XYZ"));
    EXPECT_EQ(wells->well(0).image.size(), QSize(200, 100));
    EXPECT_EQ(wells->well(0).caption, QStringLiteral("JA1XYZ."));
}

TEST_F(PicturesTest, DiscCallbookPictureIsCopiedToTheCacheUnlessTooSmall)
{
    const QString disc = host.folder + QStringLiteral("/disc.png");
    // Only 5 pixels wide, so the disc picture is refused despite its height of 300. It is not
    // copied under the call's name, and the lookup moves on to the address.
    picture(5, 300).save(disc);
    wells->setQrz_cd_image_path(disc);
    show(QStringLiteral("K1ABC"), QStringLiteral("K1ABC"), QStringLiteral("https://pics.example/k1abc.jpg"));
    EXPECT_EQ(fetches.load(), 1); // the chooser went on with the address
    EXPECT_FALSE(QFile::exists(host.fullPicPath(QStringLiteral("K1ABC"))));

    // Saved over the same path, so the setting need not change. At 320 by 200 the picture is
    // accepted, and the fetch count stays at the 1 left by K1ABC.
    picture(320, 200).save(disc);
    show(QStringLiteral("W1AW"), QStringLiteral("W1AW"), QStringLiteral("https://pics.example/w1aw.jpg"));
    EXPECT_EQ(fetches.load(), 1);
    EXPECT_EQ(wells->well(0).image.size(), QSize(320, 200));
    EXPECT_TRUE(QFile::exists(host.fullPicPath(QStringLiteral("W1AW"))));
}

TEST_F(PicturesTest, SlowAnswerForAnEarlierStationIsCachedButNotShownOverALaterOne)
{
    // The first download waits until the test lets it answer.
    std::promise<void> release;
    // A shared future can be copied, so the fetch lambda holds its own copy and does not depend on
    // this local variable.
    std::shared_future<void> gate = release.get_future().share();
    std::atomic<int> gatedFetches{0};
    // This replaces the fixture's object, and with it the connection that counts finished. The
    // test therefore counts in done and calls showQslPicForCall() directly, because show() would
    // wait for the answer that is being held back.
    wells = std::make_unique<StationPictures>(
        &host, DispatchQueue::createSerial(QStringLiteral("test_picture_download_slow")), [&, gate](const QUrl &url) {
            ++gatedFetches;
            if (url.path() == QLatin1String("/slow.jpg"))
                gate.wait();
            return PictureDownload::Reply{QByteArray("picture"), QString()};
        });
    int done = 0;
    QObject::connect(wells.get(), &StationPictures::downloadFinished, [&] { ++done; });

    wells->showQslPicForCall(QStringLiteral("JA1AAA"), QStringLiteral("JA1AAA"), QStringLiteral("JA1AAA - Japan"),
                             QStringLiteral("https://pics.example/slow.jpg"), QStringLiteral("Japan"), true);
    // The slow fetch must be under way before the second station is shown; otherwise the order
    // under test would not be certain.
    ASSERT_TRUE(TestWait::until([&] { return gatedFetches.load() == 1; }));
    // A later station, shown from the cache while the first answer is out.
    host.fresh.insert(QStringLiteral("JA2BBB"), picture(200, 100, qRgb(10, 200, 10)));
    wells->showQslPicForCall(QStringLiteral("JA2BBB"), QStringLiteral("JA2BBB"), QStringLiteral("JA2BBB - Japan"),
                             QString(), QStringLiteral("Japan"), true);
    EXPECT_EQ(wells->well(0).caption, QStringLiteral("JA2BBB - Japan."));

    release.set_value();
    ASSERT_TRUE(TestWait::until([&] { return done == 1; }));
    // Anything the late answer still queued for the main thread runs now, so a wrong change to the
    // wells would be seen by the checks below.
    DispatchQueue::main()->drain(TestWait::limit);
    EXPECT_EQ(wells->well(0).caption, QStringLiteral("JA2BBB - Japan."));
    EXPECT_EQ(wells->well(0).image.size(), QSize(200, 100));
    // JA1AAA never reached the first well, so JA2BBB had nothing to push into the second.
    EXPECT_TRUE(wells->well(1).caption.isEmpty());
    EXPECT_EQ(wells->staleAnswers, 1u);
    // The late picture was still decoded for its own station, and staleAnswers counts it as one
    // not shown.
    EXPECT_EQ(host.decoded, QStringList{QStringLiteral("JA1AAA")});
}

} // namespace
