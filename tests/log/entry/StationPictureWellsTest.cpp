/*
 * Checks the panel of three picture wells in a real window, first its layout and then the
 * hand-over from one picture to the next. A StationPictures fed by a stub host is joined to a
 * StationPictureWells, whose panel is laid out inside a shown main window. The test drives the
 * pictures object and reads the result from the widgets, so it covers the link between the two.
 * The window has to be shown before any geometry is read, since the layout places the wells.
 */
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

// With no path, no cached picture and no text card, the flag is the one picture this host can
// give, so both stations below end up with the same 48 by 32 flag.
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

// The three wells live in their own panel: the current station's on top,
// the two before under it, side by side; none is drawn over the window's
// other views.
TEST(StationPictureWells, TheThreeWellsLiveInTheirOwnPanel)
{
    // The host and the pictures are passed on by address, so they are declared first and outlive
    // the objects that use them.
    FlagsOnlyHost host;
    StationPictures pictures(&host, DispatchQueue::createSerial(QStringLiteral("test_wells_download")));
    StationPictureWells wells(&pictures);
    QMainWindow window;
    window.setCentralWidget(new QWidget);
    window.centralWidget()->setLayout(new QVBoxLayout);
    window.centralWidget()->layout()->addWidget(wells.panel());
    window.resize(1100, 700);
    window.show();

    QWidget *panel = wells.panel();
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(wells.well(index)->parentWidget(), panel) << index;
        EXPECT_TRUE(wells.well(index)->isVisible()) << index;
        EXPECT_TRUE(panel->rect().contains(wells.well(index)->geometry())) << index;
        EXPECT_TRUE(panel->rect().contains(wells.caption(index)->geometry())) << index;
    }
    EXPECT_EQ(wells.well(0)->size(), QSize(StationPictureWells::wellWidth, StationPictureWells::wellHeight));
    EXPECT_GT(wells.well(1)->y(), wells.caption(0)->geometry().bottom());
    EXPECT_EQ(wells.well(1)->y(), wells.well(2)->y());
    EXPECT_GT(wells.well(2)->x(), wells.well(1)->geometry().right());
    EXPECT_EQ(pictures.firstWellBounds(), QRectF(0, 0, StationPictureWells::wellWidth, StationPictureWells::wellHeight));
    EXPECT_EQ(wells.well(0)->objectName(), QStringLiteral("imageView"));

    // A new picture fades in and the old one moves on.
    pictures.showQslPicForCall(QStringLiteral("JA1XYZ"), QStringLiteral("JA1XYZ"), QStringLiteral("JA1XYZ - Japan"),
                               QString(), QStringLiteral("Japan"), true);
    // Read straight after the call, before the event loop turns again, so the fade has hardly
    // begun. The wait below lets it end before the next picture arrives.
    EXPECT_LT(wells.well(0)->opacity(), 0.2);
    EXPECT_FALSE(wells.well(0)->scaled());
    EXPECT_EQ(wells.caption(0)->text(), QStringLiteral("JA1XYZ - Japan"));
    ASSERT_TRUE(TestWait::until([&] { return wells.well(0)->opacity() > 0.99; }));
    pictures.showQslPicForCall(QStringLiteral("JA2XYZ"), QStringLiteral("JA2XYZ"), QStringLiteral("JA2XYZ - Japan"),
                               QString(), QStringLiteral("Japan"), true);
    // The second call is for another station, so the first one's caption and flag move together to
    // the second well.
    EXPECT_EQ(wells.caption(1)->text(), QStringLiteral("JA1XYZ - Japan"));
    EXPECT_FALSE(wells.well(1)->picture().isNull());
}
