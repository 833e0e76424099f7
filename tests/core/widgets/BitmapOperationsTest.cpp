/*
 * Checks the routines that write straight into the pixel memory of a QImage: fill, channel shift,
 * run of pixels and scroll by one row. They change the image passed in, and expected values are
 * compared as raw 32-bit words or single bytes, not as colours. A null image has to pass through
 * them untouched and without a log line.
 */
#include "core/widgets/BitmapOperations.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Copies the four bytes as the machine orders them. Row and column count from 0 here, but from 1
// in scan32. Only for formats with 4 bytes per pixel.
quint32 wordAt(const QImage &image, int row, int column)
{
    quint32 word;
    std::memcpy(&word, image.constScanLine(row) + column * 4, 4);
    return word;
}

} // namespace

TEST(BitmapOperations, ClearTo32BitFillsEveryPixel)
{
    QImage image(5, 3, QImage::Format_ARGB32);
    BitmapOperations::clearTo32Bit(image, 0x11223344u);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 5; ++column)
            ASSERT_EQ(wordAt(image, row, column), 0x11223344u);
}

TEST(BitmapOperations, ClearTo24BitWritesLowBytesFirst)
{
    // Three pixels take 9 bytes, but QImage pads a row to a multiple of 4, here 12. That is why
    // rows are reached through constScanLine and not by one running offset.
    QImage image(3, 2, QImage::Format_RGB888);
    BitmapOperations::clearTo24Bit(image, 0x00CCBBAA);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column) {
            const uchar *pixel = image.constScanLine(row) + column * 3;
            EXPECT_EQ(pixel[0], 0xAA);
            EXPECT_EQ(pixel[1], 0xBB);
            EXPECT_EQ(pixel[2], 0xCC);
        }
}

TEST(BitmapOperations, TransposeShiftsAndSetsAlpha)
{
    QImage image(2, 2, QImage::Format_ARGB32);
    BitmapOperations::clearTo32Bit(image, 0x00AABBCCu);
    // The word moves up by 8 bits and the low byte becomes FF: 00AABBCC turns into AABBCCFF.
    BitmapOperations::transposeAndClampAlpha32(image);
    EXPECT_EQ(wordAt(image, 0, 0), 0xAABBCCFFu);
    EXPECT_EQ(wordAt(image, 1, 1), 0xAABBCCFFu);
}

TEST(BitmapOperations, Scan32FromTheFirstPixelAndNotPastTheEnd)
{
    QImage image(4, 2, QImage::Format_ARGB32);
    BitmapOperations::clearTo32Bit(image, 0);
    BitmapOperations::scan32(image, 1, 1, 2, 0xDEADBEEFu);
    EXPECT_EQ(wordAt(image, 0, 0), 0xDEADBEEFu);
    EXPECT_EQ(wordAt(image, 0, 1), 0xDEADBEEFu);
    EXPECT_EQ(wordAt(image, 0, 2), 0u);

    // From the last row's third pixel, far more pixels than are left.
    BitmapOperations::scan32(image, 2, 3, 1000, 0x01020304u);
    // Row 2, column 3 counted from 1 is (1, 2) here, so the pixel before it is untouched and the
    // run stops after the two that are left.
    EXPECT_EQ(wordAt(image, 1, 1), 0u);
    EXPECT_EQ(wordAt(image, 1, 2), 0x01020304u);
    EXPECT_EQ(wordAt(image, 1, 3), 0x01020304u);

    // Rows and columns count from 1; 0, a count of 0 or a start past the end write nothing.
    const QImage before = image.copy();
    BitmapOperations::scan32(image, 0, 1, 4, 0xFFFFFFFFu);
    BitmapOperations::scan32(image, 1, 0, 4, 0xFFFFFFFFu);
    BitmapOperations::scan32(image, 1, 1, 0, 0xFFFFFFFFu);
    BitmapOperations::scan32(image, 9, 1, 4, 0xFFFFFFFFu);
    EXPECT_EQ(image, before);
}

TEST(BitmapOperations, ScrollDownKeepsTheTopRow)
{
    QImage image(2, 3, QImage::Format_ARGB32);
    // Fills each pixel with its row number, so after the scroll a value tells which row it came
    // from.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 2; ++column)
            std::memcpy(image.scanLine(row) + column * 4, &row, 4);
    EXPECT_TRUE(BitmapOperations::scrollDown(image));
    // Rows 0, 1, 2 become 0, 0, 1: the top row stays and is also copied down, and the old last row
    // is lost.
    EXPECT_EQ(wordAt(image, 0, 0), 0u);
    EXPECT_EQ(wordAt(image, 1, 0), 0u);
    EXPECT_EQ(wordAt(image, 2, 1), 1u);
}

TEST(BitmapOperations, ImagesWithoutPixelsAreLeftAlone)
{
    LogCapture log;
    QImage none;
    BitmapOperations::clearTo32Bit(none, 1);
    BitmapOperations::clearTo24Bit(none, 1);
    BitmapOperations::transposeAndClampAlpha32(none);
    BitmapOperations::scan32(none, 1, 1, 5, 1);
    EXPECT_FALSE(BitmapOperations::scrollDown(none));
    BitmapOperations::log(none);
    EXPECT_TRUE(none.isNull());
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST(BitmapOperations, LogsTheLayout)
{
    LogCapture log;
    // 16 pixels of 32 bits make 16 * 32 / 8 = 64 bytes per row, with no padding.
    QImage image(16, 8, QImage::Format_RGBA8888);
    BitmapOperations::log(image);
    EXPECT_TRUE(log.contains(QStringLiteral("NSBitmapImageRep:planar:0 format:[%1] bitsPerSample:[8] bitsPerPixel:[32] "
                                            "rowbytes:[64] width:[16.00] height:[8.00]")
                                 .arg(int(QImage::Format_RGBA8888))))
        << log.lines().join(u'\n').toStdString();
}
