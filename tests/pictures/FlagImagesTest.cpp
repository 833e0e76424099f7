/*
 * Checks how a flag is chosen for a country name and how a card with a call sign is drawn. Country
 * names in capitals go through flagImage against the shipped data_files folder, first without and
 * then with an award-list callback, while flagCacheCount shows which lookups were kept. The
 * unknown flag stands in for names that match nothing, but a folder with no flags at all gives a
 * null image.
 */
#include "pictures/FlagImages.h"
#include "tests/support/TestEnvironment.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

QString shipped()
{
    return TestEnvironment::sourceDir() + QStringLiteral("/data_files");
}

} // namespace

TEST(FlagImages, FlagsByCapitalisedCountryNameWithTheUnknownFlagBehind)
{
    FlagImages flags(shipped());
    const QImage unknown = flags.unknownFlag();
    ASSERT_FALSE(unknown.isNull());
    ASSERT_FALSE(flags.imageNotAvailable().isNull());

    EXPECT_EQ(flags.flagImage(QString(), QStringLiteral("K1ABC")), unknown);
    // An empty country gets the unknown flag without adding a cache entry.
    EXPECT_EQ(flags.flagCacheCount(), 0);

    const QImage us(shipped() + QStringLiteral("/flags/United States.png"));
    EXPECT_EQ(flags.flagImage(QStringLiteral("UNITED STATES"), QStringLiteral("K1ABC")), us);
    EXPECT_EQ(flags.flagImage(QStringLiteral("UNITED STATES"), QStringLiteral("DL1XYZ")), us);

    for (const QString &country : {QStringLiteral("ATLANTIS"), QStringLiteral("../../etc/passwd")})
        EXPECT_EQ(flags.flagImage(country, QString()), unknown);
    // UNITED STATES counts once although two calls asked for it, and the two unmatched names each
    // add an entry, so misses are cached too.
    EXPECT_EQ(flags.flagCacheCount(), 3);

    EXPECT_EQ(FlagImages::capitalizedString(QStringLiteral("COTE D'IVOIRE")), QStringLiteral("Cote D'ivoire"));
    // Spaces are kept one for one; the name is not simplified to single spaces.
    EXPECT_EQ(FlagImages::capitalizedString(QStringLiteral("united  states")), QStringLiteral("United  States"));
}

TEST(FlagImages, AwardListFlagComesFirstAndIsKept)
{
    int asked = 0;
    QImage drawn(24, 16, QImage::Format_RGB32);
    drawn.fill(Qt::red);
    FlagImages flags(shipped(), [&](const QString &country) {
        ++asked;
        return country == QStringLiteral("JAPAN") ? drawn : QImage();
    });
    EXPECT_EQ(flags.flagImage(QStringLiteral("JAPAN"), QString()), drawn);
    EXPECT_EQ(flags.flagImage(QStringLiteral("JAPAN"), QString()), drawn);
    // The second request is answered from the cache, so the callback ran only once.
    EXPECT_EQ(asked, 1);
    // The callback returns a null image for FRANCE, which lets the lookup go on to the shipped
    // file.
    EXPECT_EQ(flags.flagImage(QStringLiteral("FRANCE"), QString()), QImage(shipped() + QStringLiteral("/flags/France.png")));
}

TEST(FlagImages, MissingShippedFilesGiveNoFlag)
{
    FlagImages flags(TestEnvironment::makeTempDir(QStringLiteral("no_flags")));
    EXPECT_TRUE(flags.flagImage(QStringLiteral("UNITED STATES"), QString()).isNull());
    EXPECT_TRUE(flags.flagImage(QString(), QString()).isNull());
}

TEST(FlagImages, CallSignCardIsAGradientWithTheTextInside)
{
    const QImage card = FlagImages::textImage(QStringLiteral("VP2V/K1ABCDEFGHIJKLMNOP/QRP"), QRectF(0, 0, 64, 64), 64 / 6.0);
    ASSERT_EQ(card.size(), QSize(64, 64));
    // Lighter at the top than at the bottom, outlined in grey.
    EXPECT_GT(qGray(card.pixel(32, 3)), qGray(card.pixel(32, 60)));
    EXPECT_EQ(qGray(card.pixel(0, 32)), qGray(QColor(Qt::gray).rgb()));
    // The text is drawn: dark ink near the middle.
    int ink = 0;
    // Each comparison adds 1 for a dark pixel, so ink is a pixel count, not a brightness sum.
    for (int y = 16; y < 48; ++y)
        for (int x = 2; x < 62; ++x)
            ink += qGray(card.pixel(x, y)) < 90;
    EXPECT_GT(ink, 10);
    // The long call stays inside the 2-point margin.
    for (int y = 1; y < 63; ++y)
        for (int x : {1, 62})
            EXPECT_GT(qGray(card.pixel(x, y)), 100) << x << "," << y;
    EXPECT_EQ(FlagImages::textImage(QString(), QRectF(0, 0, 128, 128), 128 / 6.0).size(), QSize(128, 128));
    // A rectangle without width has nothing to draw on and gives a null image.
    EXPECT_TRUE(FlagImages::textImage(QStringLiteral("K1ABC"), QRectF(0, 0, 0, 10), 10).isNull());
}
