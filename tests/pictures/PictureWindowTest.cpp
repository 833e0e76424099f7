/*
 * Checks the size, rotation and window behaviour of the picture panel. Pure geometry and rotation
 * functions are tested first with fixed numbers; then real windows are opened, turned by clicking
 * their button and compared with the same numbers. Changes that are animated are waited for, the
 * others are checked at once.
 */
#include "pictures/AspectFitRectInRect.h"
#include "pictures/ImageRotation.h"
#include "pictures/QSL_WindowController.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <gtest/gtest.h>

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace {

QImage pictureWindowTestImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    // A red top-left corner shows where a turn takes it.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            image.setPixelColor(x, y, Qt::red);
    return image;
}

} // namespace

TEST(PictureWindowTest, PicturesFitTheScreenAndGrowToThePanelsSmallestSize)
{
    // The picture is limited to 835, which is 40 less than the screen height of 875, even in
    // width. The height follows the aspect ratio: 835 * 2000 / 3000 = 556.67.
    const QSizeF fitted = QSL_WindowController::constrainedImageSize(QSize(3000, 2000), QRectF(0, 0, 1440, 875),
                                                                     QSizeF(200, 120));
    EXPECT_DOUBLE_EQ(fitted.width(), 835);
    EXPECT_NEAR(fitted.height(), 556.67, 0.01);
    const QSizeF grown =
        QSL_WindowController::constrainedImageSize(QSize(50, 50), QRectF(0, 0, 1440, 875), QSizeF(200, 120));
    // The smaller of the ratios 200 / 50 = 4 and 120 / 50 = 2.4 is used, so the square stays
    // square at 50 * 2.4 = 120.
    EXPECT_EQ(grown, QSizeF(120, 120));
    EXPECT_EQ(QSL_WindowController::constrainedImageSize(QSize(400, 300), QRectF(0, 0, 1440, 875), QSizeF(200, 120)),
              QSizeF(400, 300));
    // The rectangle already fills the width, so only the spare height is shared out: (100 - 50) /
    // 2 = 25.
    EXPECT_EQ(AspectFitRectInRect(QRectF(0, 0, 100, 50), QRectF(0, 0, 100, 100)), QRectF(0, 25, 100, 50));
}

TEST(PictureWindowTest, RotationTurnsByQuarterTurnsAndWarnsOtherwise)
{
    const QImage picture = pictureWindowTestImage(400, 300);
    const QImage left = ImageRotation::imageRotated(picture, 90);
    EXPECT_EQ(left.size(), QSize(300, 400));
    // Counter-clockwise: the top-left corner goes to the bottom-left.
    EXPECT_EQ(left.pixelColor(2, 397), QColor(Qt::red));
    const QImage right = ImageRotation::imageRotated(picture, -90);
    // Clockwise, the corner goes to the top right: columns 290 to 299 of the 300 wide result.
    EXPECT_EQ(right.pixelColor(297, 2), QColor(Qt::red));
    EXPECT_EQ(ImageRotation::imageRotated(picture, 180).size(), QSize(400, 300));
    // Equal cache keys mean that the same image data came back, not a redrawn copy with equal
    // pixels.
    EXPECT_EQ(ImageRotation::imageRotated(picture, 360).cacheKey(), picture.cacheKey());
    EXPECT_EQ(ImageRotation::imageRotated(picture, -360).cacheKey(), picture.cacheKey());

    LogCapture log;
    EXPECT_EQ(ImageRotation::imageRotated(picture, 45).size(), QSize(420, 420));
    EXPECT_TRUE(log.contains(QStringLiteral("This code has only been tested for multiples of 90 degrees")));

    const QImage huge(9000, 10, QImage::Format_ARGB32);
    // An image over the size limit comes back unturned, with only the log line to tell.
    EXPECT_EQ(ImageRotation::imageRotated(huge, 90).cacheKey(), huge.cacheKey());
    EXPECT_TRUE(log.contains(QStringLiteral("imageRotated: Too Large:width: 9000.000000, height: 10.000000")));

    // Exif orientation 6 needs a quarter turn, which swaps the sides; 1 is upright already.
    EXPECT_EQ(ImageRotation::imageRotatedByExifTag(picture, 6).size(), QSize(300, 400));
    EXPECT_EQ(ImageRotation::imageRotatedByExifTag(picture, 1).cacheKey(), picture.cacheKey());
    // Fractions are cut off, not rounded: 40.7 becomes 40.
    EXPECT_EQ(ImageRotation::resizedImage(picture, QSizeF(40.7, 30.2)).size(), QSize(40, 30));
    EXPECT_TRUE(ImageRotation::resizedImage(QImage(), QSizeF(40, 30)).isNull());
}

TEST(PictureWindowTest, TurningKeepsTheWindowsTopLeftCorner)
{
    // The frame is 20 wider and 37 higher than its 400 x 300 picture. The same margins around 300
    // x 400 give 320 x 437.
    EXPECT_EQ(QSL_WindowController::turnedFrame(QRect(100, 50, 420, 337), QSizeF(300, 400)), QRect(100, 50, 320, 437));

    // The Alt key selects the short fade and no frame animation, so the sizes below can be checked
    // without waiting.
    std::unique_ptr<QSL_WindowController> window = QSL_WindowController::initWithQslImage(
        pictureWindowTestImage(400, 300), QStringLiteral("K1ABC"), Qt::AltModifier);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->fadeMilliseconds(), 100);
    EXPECT_FALSE(window->animatesFrame());
    QWidget *panel = window->qslWindow();
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("K1ABC"));
    EXPECT_EQ(panel->size(), QSize(420, 337));
    const QPoint corner = panel->pos();
    panel->findChild<QPushButton *>(QStringLiteral("rotateRight"))->click();
    EXPECT_EQ(window->shownImage().size(), QSize(300, 400));
    EXPECT_EQ(window->qslImageView()->size(), QSize(300, 400));
    EXPECT_EQ(panel->size(), QSize(320, 437));
    EXPECT_EQ(panel->pos(), corner);
    auto *fade = qobject_cast<QGraphicsOpacityEffect *>(window->qslImageView()->graphicsEffect());
    ASSERT_TRUE(fade);
    EXPECT_TRUE(TestWait::until([&] { return fade->opacity() >= 1.0; }));

    std::unique_ptr<QSL_WindowController> slow =
        QSL_WindowController::initWithQslImage(pictureWindowTestImage(400, 300), QStringLiteral("G4AAA"), {});
    EXPECT_EQ(slow->fadeMilliseconds(), 750);
    EXPECT_TRUE(slow->animatesFrame());
    // This frame grows by animation, so its final size is only reached after some time.
    EXPECT_TRUE(TestWait::until([&] { return slow->qslWindow()->size() == QSize(420, 337); }));
}
