#include "log/entry/PictureWell.h"
#include "log/entry/StationPictureWells.h"
#include "log/entry/StationPictures.h"
#include "log/entry/StationPicturesHost.h"
#include "platform/DispatchQueue.h"
#include "tests/support/TestWait.h"

#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QVBoxLayout>
#include <QRectF>
#include <gtest/gtest.h>

namespace {

class FlagsOnlyHost : public StationPicturesHost
{
public:
    QString fullPicPath(const QString &) const override { return QString(); }
    QImage currentCachedImageForCall(const QString &, bool) override { return QImage(); }
    QImage createThumbnailForCall(const QString &, const QImage &image) override { return image; }
    QImage decodeWebImageData(const QByteArray &, const QString &, const QString &, const QString &, const QString &,
                              const QString &, const QString &) override
    {
        return QImage();
    }
    QImage flagImage(const QString &, const QString &) override
    {
        QImage flag(48, 32, QImage::Format_RGB32);
        flag.fill(Qt::blue);
        return flag;
    }
    QImage textImage(const QString &, const QRectF &, double) override { return QImage(); }
};

} // namespace

TEST(StationPictureWells, SecondAndThirdWellsSitOnTheMainWindowAndHideWhenItIsTooNarrow)
{
    FlagsOnlyHost host;
    StationPictures pictures(&host, DispatchQueue::createSerial(QStringLiteral("test_wells_download")));
    StationPictureWells wells(&pictures);
    QMainWindow window;
    window.setCentralWidget(new QWidget);
    window.centralWidget()->setLayout(new QVBoxLayout);
    window.centralWidget()->layout()->addWidget(wells.firstWellPanel());
    window.resize(1100, 700);
    window.show();
    wells.setUpQSLButtons(&window);

    EXPECT_EQ(wells.well(1)->geometry(), QRect(895, 48, 468, 274));
    EXPECT_EQ(wells.well(2)->geometry(), QRect(1375, 48, 468, 274));
    EXPECT_EQ(wells.caption(1)->geometry(), QRect(895, 324, 468, 16));
    EXPECT_EQ(wells.well(0)->objectName(), QStringLiteral("imageView"));

    const int offset = window.centralWidget()->mapTo(&window, QPoint(0, 0)).x();
    const struct
    {
        int width;
        bool second, third;
    } cases[] = {{1206, false, false}, {1207, true, false}, {1687, true, false}, {1688, true, true}};
    for (const auto &c : cases) {
        window.resize(c.width + offset - (window.frameGeometry().width() - window.width()), 700);
        ASSERT_TRUE(TestWait::until([&] { return window.frameGeometry().width() == c.width + offset; })) << c.width;
        EXPECT_EQ(wells.well(1)->isVisible(), c.second) << c.width;
        EXPECT_EQ(wells.caption(1)->isVisible(), c.second) << c.width;
        EXPECT_EQ(wells.well(2)->isVisible(), c.third) << c.width;
    }

    // A new picture fades in and the old one moves on.
    pictures.showQslPicForCall(QStringLiteral("JA1XYZ"), QStringLiteral("JA1XYZ"), QStringLiteral("JA1XYZ - Japan"),
                               QString(), QStringLiteral("Japan"), true);
    EXPECT_LT(wells.well(0)->opacity(), 0.2);
    EXPECT_FALSE(wells.well(0)->scaled());
    EXPECT_EQ(wells.caption(0)->text(), QStringLiteral("JA1XYZ - Japan"));
    ASSERT_TRUE(TestWait::until([&] { return wells.well(0)->opacity() > 0.99; }));
    pictures.showQslPicForCall(QStringLiteral("JA2XYZ"), QStringLiteral("JA2XYZ"), QStringLiteral("JA2XYZ - Japan"),
                               QString(), QStringLiteral("Japan"), true);
    EXPECT_EQ(wells.caption(1)->text(), QStringLiteral("JA1XYZ - Japan"));
    EXPECT_FALSE(wells.well(1)->picture().isNull());
}
